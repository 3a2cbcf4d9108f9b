/*
 * Builds a table of ttk styles and applies it to the interpreter as Tcl commands. define_styles
 * selects the theme, asks style_table for the entries at the given pixel scale, and sends one
 * configure command per entry, plus a map command where the look depends on the widget's state.
 * Paddings and border widths are scaled, while font sizes are passed on unchanged. The board
 * button styles are generated for each size from MIN_BOARD_FONT to MAX_BOARD_FONT, so widgets must
 * ask for a size within that range.
 */
#include "styles.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tk_layer.hpp"

namespace tolvane::style {

// An empty style yields a list of two words, such as Arial 11; otherwise there are three, such as
// Arial 16 bold. The style pointer is read at once, so it must not be null.
Word font(const FontSpec& spec) {
    if (*spec.style == '\0') return Word::list({spec.family, spec.size});
    return Word::list({spec.family, spec.size, spec.style});
}

namespace {

// The inner call reaches the FontSpec overload through the namespace of its argument, since this
// overload hides it from ordinary lookup. The FontSpec only borrows the family's characters, which
// last for the call.
Word font(const std::string& family, int size, bool bold) {
    return font(FontSpec{family.c_str(), size, bold ? "bold" : ""});
}

// One ttk style: its options, and the options that depend on the widget's state.
struct StyleSpec {
    // ttk reads the dots as inheritance: options missing from Title.TLabel are looked up in
    // TLabel.
    std::string name;
    // Options and values in turn, in one flat list.
    std::vector<Word> configure;
    // Options in turn with lists of state and value pairs. Where a state matches, the mapped value
    // wins over the configured one. Empty when nothing depends on the state.
    std::vector<Word> map;
};

// At scale 2, px(10) gives 20 and pad(3, 3) gives the list 6 6.
std::vector<StyleSpec> style_table(int scale) {
    auto px = [scale](int pixels) { return pixels * scale; };
    auto pad = [&px](int x, int y) { return Word::list({px(x), px(y)}); };
    std::vector<StyleSpec> table = {
        {"Game.TFrame", {"-background", DARK}, {}},
        {"Title.TLabel",
         {"-background", DARK, "-foreground", LIGHT, "-font", font("Arial", 12, true)},
         {}},
        {"Info.TLabel",
         {"-background", DARK, "-foreground", MUTED, "-font", font("Arial", 10, false)},
         {}},
        {"Score.TLabel",
         {"-background", PANEL, "-foreground", LIGHT, "-font", font("Arial", 11, false),
          "-padding", px(10)},
         {}},
        {"History.TLabel",
         {"-background", PANEL, "-foreground", LIGHT, "-font", font("Courier", 10, false),
          "-padding", px(10)},
         {}},
    };
    // Both bounds are included: sizes 6 to 12 make seven styles. The disabled state repeats the
    // configured look, so the theme's own disabled colours do not show.
    for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
        const Word padding = f == 6 ? pad(2, 2) : pad(3, 3);
        table.push_back({"Played" + std::to_string(f) + ".TButton",
                         {"-font", font("Arial", f, false), "-padding", padding, "-background",
                          MUTED, "-foreground", DARK},
                         {"-background", Word::list({"disabled", MUTED}), "-foreground",
                          Word::list({"disabled", DARK}), "-relief",
                          Word::list({"disabled", "flat"}), "-padding",
                          Word::list({"disabled", padding})}});
    }
    // The hover and pressed colours equal the resting ones, so a Number button does not change
    // colour under the pointer.
    for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
        table.push_back({"Number" + std::to_string(f) + ".TButton",
                         {"-font", font("Arial", f, true), "-padding", pad(8, 8), "-relief",
                          "flat", "-borderwidth", px(1), "-background", "white", "-foreground",
                          "black"},
                         {"-background", Word::list({"active", "white", "pressed", "white"}),
                          "-foreground", Word::list({"active", "black", "pressed", "black"}),
                          "-relief", Word::list({"!disabled", "flat"}), "-borderwidth",
                          Word::list({"!disabled", px(1)})}});
        // Padding 3 at size 6, 4 at size 9 and 6 at the other sizes. The Hint style below uses the
        // same value, so marking a number as the hint does not change its button's size.
        const Word padding = f == 6 ? pad(3, 3) : f == 9 ? pad(4, 4) : pad(6, 6);
        table.push_back(
            {"Playable" + std::to_string(f) + ".TButton",
             {"-font", font("Arial", f, true), "-padding", padding, "-relief", "flat",
              "-borderwidth", px(3), "-background", ORANGE, "-foreground", "white"},
             {"-background", Word::list({"active", ORANGE_ACTIVE, "pressed", ORANGE_ACTIVE}),
              "-foreground", Word::list({"active", "white", "pressed", "white"}), "-relief",
              Word::list({"!disabled", "flat"}), "-borderwidth",
              Word::list({"!disabled", px(3)})}});
        // The hinted number: shaped as a playable one, in a colour of its own.
        table.push_back(
            {"Hint" + std::to_string(f) + ".TButton",
             {"-font", font("Arial", f, true), "-padding", padding, "-relief", "flat",
              "-borderwidth", px(3), "-background", GREEN, "-foreground", "white"},
             {"-background", Word::list({"active", GREEN_ACTIVE, "pressed", GREEN_ACTIVE}),
              "-foreground", Word::list({"active", "white", "pressed", "white"}), "-relief",
              Word::list({"!disabled", "flat"}), "-borderwidth",
              Word::list({"!disabled", px(3)})}});
    }
    // Tighter paddings for a board that would not fit on the screen otherwise. Each inherits
    // the rest from its style; the padding is mapped too, as the parents map it. The
    // paddings keep the three kinds of button equally high.
    struct Squeezed {
        const char* prefix;
        Word played, number, playable;
    };
    // The prefix goes in front of the whole name: Tight.Number8.TButton falls back to
    // Number8.TButton for its font and colours.
    for (const Squeezed& s : {Squeezed{"Tight.", pad(2, 2), pad(3, 3), pad(1, 1)},
                              Squeezed{"Tightest.", pad(1, 1), pad(2, 2), pad(1, 0)}}) {
        for (int f = MIN_BOARD_FONT; f <= MAX_BOARD_FONT; ++f) {
            const std::string size = std::to_string(f);
            for (const auto& [kind, padding] : {std::pair<const char*, Word>{"Played", s.played},
                                                {"Number", s.number},
                                                {"Playable", s.playable}}) {
                // The two states cover every case. A configured padding alone would lose to the
                // one Played maps for its disabled state, because an inherited map entry is
                // consulted before the configured value.
                table.push_back({s.prefix + std::string(kind) + size + ".TButton",
                                 {"-padding", padding},
                                 {"-padding", Word::list({"disabled", padding, "!disabled",
                                                          padding})}});
            }
        }
    }
    return table;
}

}  // namespace

// The theme comes first because ttk keeps styles per theme: definitions made before the switch
// would stay with the previous one.
void define_styles(TkApp& tk, int pixel_scale) {
    tk.call({"ttk::style", "theme", "use", "clam"});
    for (const StyleSpec& s : style_table(pixel_scale)) {
        std::vector<Word> words{"ttk::style", "configure", s.name};
        words.insert(words.end(), s.configure.begin(), s.configure.end());
        tk.call(words);
        // Entries such as Game.TFrame have no state options and need only the configure command.
        if (s.map.empty()) continue;
        words = {"ttk::style", "map", s.name};
        words.insert(words.end(), s.map.begin(), s.map.end());
        tk.call(words);
    }
}

}  // namespace tolvane::style
