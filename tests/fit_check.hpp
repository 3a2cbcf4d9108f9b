#pragma once

// Whether every text of a window has the room it asks for, as Tk itself measures it: each
// mapped widget given at least its requested width and height, each text no wider than its
// widget, each widget inside its window and each window inside the screen. Scrolled content
// (what lies inside a canvas or a text) may lie outside its viewport and is not judged on that.

#include <algorithm>
#include <string>
#include <vector>

#include "tk_layer.hpp"

namespace tolvane::testing {

struct FitFault {
    std::string path;
    std::string what;
};

class FitCheck {
public:
    explicit FitCheck(TkApp& tk) : tk_(tk) {}

    // The faults of the top-level window `top` and everything in it.
    std::vector<FitFault> faults(const std::string& top) {
        std::vector<FitFault> out;
        tk_.update();
        if (!tk_.window_exists(top) || !mapped(top)) {
            out.push_back({top, "not on the screen"});
            return out;
        }
        const Rect screen{0, 0, num({"winfo", "screenwidth", top}),
                          num({"winfo", "screenheight", top})};
        const Rect window = rect(top);
        if (!screen.holds(window)) out.push_back({top, "outside the screen: " + window.text()});
        walk(top, top, window, false, out);
        return out;
    }

    static std::string describe(const std::vector<FitFault>& faults) {
        std::string text;
        for (const FitFault& f : faults) text += "\n  " + f.path + ": " + f.what;
        return text;
    }

private:
    struct Rect {
        int x, y, w, h;
        bool holds(const Rect& r) const {
            return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h;
        }
        std::string text() const {
            return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                   std::to_string(y);
        }
    };

    int num(std::initializer_list<Word> words) { return std::stoi(tk_.call(words)); }
    bool mapped(const std::string& path) { return tk_.call({"winfo", "ismapped", path}) == "1"; }
    Rect rect(const std::string& path) {
        return {num({"winfo", "rootx", path}), num({"winfo", "rooty", path}),
                num({"winfo", "width", path}), num({"winfo", "height", path})};
    }
    // An option's value, or "" when the widget has no such option.
    std::string option(const std::string& path, const char* name) {
        const CallResult r = tk_.try_call({path, "cget", name});
        return r.ok ? r.value : std::string();
    }

    // The font a widget draws its text in: its own, else its ttk style's, else Tk's default.
    std::string font_of(const std::string& path, const std::string& cls) {
        std::string font = option(path, "-font");
        if (!font.empty()) return font;
        std::string style = option(path, "-style");
        if (style.empty() && !cls.empty() && cls[0] == 'T') style = cls;
        if (!style.empty()) {
            font = tk_.call({"ttk::style", "lookup", style, "-font"});
            if (font.empty()) font = tk_.call({"ttk::style", "lookup", ".", "-font"});
        }
        return font.empty() ? std::string("TkDefaultFont") : font;
    }

    // The widest line of `text` in `font`, in pixels.
    int text_width(const std::string& text, const std::string& font) {
        int widest = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            if (!line.empty()) widest = std::max(widest, num({"font", "measure", font, line}));
            start = end + 1;
        }
        return widest;
    }

    void judge_text(const std::string& path, const std::string& cls, int width,
                    std::vector<FitFault>& out) {
        static const char* const WITH_TEXT[] = {"TLabel", "TButton", "TCheckbutton",
                                                "TRadiobutton", "Label", "Button",
                                                "Checkbutton", "TLabelframe", "Labelframe"};
        if (std::find(std::begin(WITH_TEXT), std::end(WITH_TEXT), cls) == std::end(WITH_TEXT))
            return;
        const std::string wrap = option(path, "-wraplength");
        if (!wrap.empty() && wrap != "0" && wrap != "-1") return;  // wrapped to fit
        const std::string text = option(path, "-text");
        if (text.empty()) return;
        const int needed = text_width(text, font_of(path, cls));
        if (needed > width) {
            out.push_back({path, "text \"" + text.substr(0, 40) + "\" needs " +
                                     std::to_string(needed) + " px, has " +
                                     std::to_string(width)});
        }
    }

    void judge_combobox(const std::string& path, int width, std::vector<FitFault>& out) {
        // The shown value beside the arrow: the field's width less the arrow's.
        const std::string value = tk_.call({path, "get"});
        if (value.empty()) return;
        const int needed = text_width(value, font_of(path, "TCombobox"));
        const int arrow = 16;
        if (needed > width - arrow) {
            out.push_back({path, "value \"" + value.substr(0, 40) + "\" needs " +
                                     std::to_string(needed) + " px beside the arrow, has " +
                                     std::to_string(width - arrow)});
        }
    }

    void walk(const std::string& path, const std::string& top, const Rect& window,
              bool scrolled, std::vector<FitFault>& out) {
        for (const std::string& child : tk_.call_list({"winfo", "children", path})) {
            const std::string cls = tk_.call({"winfo", "class", child});
            if (cls == "Menu" || cls == "Toplevel") continue;
            if (tk_.call({"winfo", "toplevel", child}) != top) continue;
            if (!mapped(child)) continue;
            const Rect r = rect(child);
            const int rw = num({"winfo", "reqwidth", child});
            const int rh = num({"winfo", "reqheight", child});
            if (r.w < rw || r.h < rh) {
                out.push_back({child, "given " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                                          ", asks " + std::to_string(rw) + "x" +
                                          std::to_string(rh)});
            }
            if (!scrolled && !window.holds(r)) {
                out.push_back({child, "outside its window: " + r.text() + " in " + window.text()});
            }
            if (cls == "TCombobox") {
                judge_combobox(child, r.w, out);
            } else {
                judge_text(child, cls, r.w, out);
            }
            walk(child, top, window, scrolled || cls == "Canvas" || cls == "Text", out);
        }
    }

    TkApp& tk_;
};

}  // namespace tolvane::testing
