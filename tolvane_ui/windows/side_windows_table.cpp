// The one table window of figures, which the statistics and the record are built on.

#include <algorithm>

#include "i18n.hpp"
#include "side_windows.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

// Characters, not bytes: the table font is fixed-width, and the headers hold accented letters.
std::size_t chars(const std::string& s) {
    // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, and they are the
    // ones left out. "è" is C3 A8: C3 counts, A8 does not, so "Dernière" is 9 bytes but 8
    // characters.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// Works in two passes, since a column's width is known only after every row has been seen. Rows
// may differ in length, and no rows give no lines.
std::vector<std::string> table_lines(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Grows to the longest row met so far and never shrinks, so widths[c] exists for each cell
        // of every row in both passes.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], chars(row[c]));
    }
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The width is the column's maximum, so the unsigned subtraction cannot wrap. In a
            // column 9 wide, "12" is followed by 9 - 2 + 2 = 9 spaces. The last cell of a row gets
            // none, which keeps trailing blanks out of the measured line width.
            if (c + 1 < row.size()) line.append(widths[c] - chars(row[c]) + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Creates the window with its heading; table, note and buttons then add to the frame from the top
// down, and fit comes last because it measures them. `path` is moved from, so `frame` is built
// from `window`, which must therefore be declared before it in the class.
FigureWindow::FigureWindow(TkApp& t, std::string path, const std::string& title,
                           const std::string& heading, int px)
    : tk(t), window(std::move(path)), frame(window + ".frame"), scale(px) {
    tk.call({"toplevel", window, "-background", style::DARK});
    tk.call({"wm", "title", window, title});
    tk.call({"wm", "resizable", window, 1, 1});
    tk.call({"ttk::frame", frame, "-style", "Game.TFrame", "-padding", 20 * scale});
    tk.call({"pack", frame, "-fill", "both", "-expand", 1});
    tk.call({"ttk::label", frame + ".header", "-text", line_text(heading), "-style",
             "Title.TLabel"});
    tk.call({"pack", frame + ".header", "-pady", Word::list({0, 12 * scale})});
    // Bound on the toplevel, which also receives the keys pressed in its children. The callback
    // copies the path and the interpreter's address rather than `this`, because the window
    // outlives this object: show_stats_window keeps it as a local.
    tk.call({"bind", window, "<KeyPress-Escape>",
             Word::list({tk.command(window, [this_tk = &tk, w = window] {
                 this_tk->try_call({"destroy", w});
             })})});
}

// `visible` is the number of lines to show at once, the header line included.
void FigureWindow::table(const std::vector<std::vector<std::string>>& rows, int visible) {
    const std::string box = frame + ".table";
    const std::string text = box + ".text";
    const std::vector<std::string> lines = table_lines(rows);
    std::size_t width = 0;
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        width = std::max(width, chars(lines[i]));
        // Newlines go between the lines only: one at the end would add an empty line that the
        // height does not count.
        if (i > 0) all += '\n';
        all += lines[i];
    }
    // With 40 lines and `visible` at 15, 15 are shown and the table scrolls. With 7 and 7 it is
    // shown whole, without a scrollbar.
    const int shown = std::min<int>(visible, static_cast<int>(lines.size()));
    // A table that scrolls grows with the window; one shown whole keeps its height.
    const bool scrolls = static_cast<int>(lines.size()) > shown;
    tk.call({"ttk::frame", box, "-style", "Game.TFrame"});
    tk.call({"pack", box, "-fill", scrolls ? "both" : "x", "-expand", scrolls ? 1 : 0});
    // At most the width of a screen's worth of characters: a longer line scrolls sideways.
    tk.call({"text", text, "-background", style::PANEL, "-foreground", style::LIGHT, "-font",
             style::font(style::TABLE_FONT), "-relief", "flat", "-highlightthickness", 0,
             "-wrap", "none", "-padx", 10 * scale, "-pady", 6 * scale, "-width",
             static_cast<int>(std::min<std::size_t>(width, 110)) + 1, "-height", shown,
             "-cursor", "arrow", "-insertwidth", 0, "-takefocus", 1});
    tk.call({text, "tag", "configure", "header", "-font", style::font(style::TABLE_HEADER_FONT),
             "-foreground", style::LIGHT});
    // One insertion for the whole table: a window of ten thousand lines opens at once.
    tk.call({text, "insert", "end", all});
    // Text indices count lines from 1 and columns from 0, so this covers exactly the first line,
    // the header.
    if (!lines.empty()) tk.call({text, "tag", "add", "header", "1.0", "1.end"});
    tk.call({text, "configure", "-state", "disabled"});
    if (scrolls) {
        const std::string bar = box + ".scroll";
        tk.call({"ttk::scrollbar", bar, "-orient", "vertical", "-command",
                 Word::list({text, "yview"})});
        tk.call({text, "configure", "-yscrollcommand", Word::list({bar, "set"})});
        // Packed before the text, so it keeps its width when the window is narrowed.
        tk.call({"pack", bar, "-side", "right", "-fill", "y"});
    }
    tk.call({"pack", text, "-side", "left", "-fill", "both", "-expand", 1});
}

void FigureWindow::note(const std::string& name, const std::string& text, const char* style,
                        int wrap) {
    // The name becomes part of the widget path, so it must differ from the other notes of the
    // window and from "header", "table" and "buttons".
    const std::string label = frame + "." + name;
    tk.call({"ttk::label", label, "-text", text, "-style", style, "-wraplength", wrap * scale,
             "-justify", "center"});
    tk.call({"pack", label, "-pady", Word::list({10 * scale, 0})});
}

// Returns the row's path so that a caller can add buttons of its own beside the close button,
// which holds the right edge.
std::string FigureWindow::buttons() {
    const std::string row = frame + ".buttons";
    const std::string close = row + ".close";
    tk.call({"ttk::frame", row, "-style", "Game.TFrame"});
    tk.call({"pack", row, "-side", "bottom", "-pady", Word::list({15 * scale, 0})});
    tk.call({"ttk::button", close, "-text", T_line("button.close")});
    tk.call({close, "configure", "-command",
             Word::list({tk.command(close, [this_tk = &tk, w = window] {
                 this_tk->try_call({"destroy", w});
             })})});
    tk.call({"pack", close, "-side", "right", "-padx", 5 * scale});
    return row;
}

void FigureWindow::fit(int width, int height) {
    // The contents' size unless smaller than asked: the close button stays in sight.
    tk.call({"update", "idletasks"});
    // Width and height are judged separately. With 820x420 asked at scale 1, contents that need
    // 700x500 give 820x500. The size is fixed from then on, so anything added later does not
    // enlarge the window.
    const int w = std::max(width * scale, std::stoi(tk.call({"winfo", "reqwidth", window})));
    const int h = std::max(height * scale, std::stoi(tk.call({"winfo", "reqheight", window})));
    tk.call({"wm", "geometry", window, std::to_string(w) + "x" + std::to_string(h)});
}

}  // namespace tolvane
