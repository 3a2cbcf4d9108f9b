// The knowledge statistics window: one row of figures per board size.

#include <algorithm>

#include "i18n.hpp"
#include "tk_layer.hpp"
#include "side_windows.hpp"
#include "styles.hpp"

namespace tolvane {

namespace {

constexpr int WIDTH = 820;
constexpr int HEIGHT = 420;
constexpr int INFO_WRAP = WIDTH - 2 * 25 - 20;
constexpr const char* HEADERS[] = {"Grille",    "Total",     "Certaines",
                                   "Gagnantes", "Perdantes", "Derni\u00e8re MAJ"};


}  // namespace

std::string stats_time_text(double timestamp) { return stats_date_text(timestamp).value_or("-"); }

std::vector<std::string> stats_row(int grid_size, const BoardStats& stats) {
    if (stats.total == 0) return {std::to_string(grid_size), "-", "-", "-", "-", "-"};
    return {std::to_string(grid_size),
            std::to_string(stats.total),
            std::to_string(stats.certain),
            std::to_string(stats.wins),
            std::to_string(stats.losses),
            stats.last_update ? stats_time_text(*stats.last_update) : std::string("-")};
}

std::string show_stats_window(TkApp& tk, const KnowledgeBase* kb, const std::string& w) {
    // One board at a time, each from its own copy: the analyser keeps writing meanwhile.
    std::vector<std::vector<std::string>> rows;
    bool any_entry = false;
    for (int grid : BOARD_SIZES) {
        BoardStats stats;
        if (kb != nullptr) stats = board_stats(kb->grid_snapshot(grid));
        any_entry = any_entry || stats.total > 0;
        rows.push_back(stats_row(grid, stats));
    }

    const std::string frame = w + ".frame";
    const std::string table = frame + ".table";
    tk.call({"toplevel", w});
    tk.call({"wm", "title", w, T("stats.title")});
    tk.call({"wm", "resizable", w, 1, 1});

    tk.call({"frame", frame, "-borderwidth", 0});
    tk.call({"pack", frame, "-fill", "both", "-expand", 1, "-padx", 25, "-pady", 25});
    tk.call({"label", frame + ".header", "-text", T_line("stats.header"), "-font",
             style::font(style::HEADING_FONT)});
    tk.call({"pack", frame + ".header", "-pady", Word::list({0, 20})});
    tk.call({"frame", table});
    tk.call({"pack", table, "-fill", "both", "-expand", 1, "-pady", Word::list({0, 15})});
    // Under the centred heading rather than in the left corner.
    tk.call({"grid", "anchor", table, "n"});

    for (int column = 0; column < 6; ++column) {
        const std::string cell = table + ".h" + std::to_string(column);
        tk.call({"label", cell, "-text", HEADERS[column], "-font",
                 style::font(style::TABLE_HEADER_FONT), "-justify", "center", "-padx", 15, "-pady", 4,
                 "-relief", "ridge", "-borderwidth", 1});
        tk.call({"grid", cell, "-row", 0, "-column", column, "-sticky", "ew", "-padx", 2, "-pady",
                 Word::list({0, 3})});
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int column = 0; column < 6; ++column) {
            const std::string cell =
                table + ".c" + std::to_string(r + 1) + "_" + std::to_string(column);
            tk.call({"label", cell, "-text", rows[r][static_cast<std::size_t>(column)], "-font",
                     style::font(style::TABLE_FONT), "-justify", "center", "-padx", 15, "-pady", 5,
                     "-relief", "flat", "-borderwidth", 1});
            tk.call({"grid", cell, "-row", static_cast<int>(r + 1), "-column", column, "-sticky",
                     "ew", "-padx", 2, "-pady", 2});
        }
    }

    if (!any_entry) {
        // Wrapped like the note below: a long text would widen the window past the screen.
        tk.call({"label", frame + ".no_data", "-text", T("stats.no_data"), "-font",
                 style::font(style::TEXT_FONT), "-wraplength", INFO_WRAP, "-justify", "center"});
        tk.call({"pack", frame + ".no_data", "-pady", 40});
    }
    // Wrapped: on one line the text runs past both edges of the window.
    // The folder itself: it differs between an installed game and a copy run from elsewhere.
    std::string info = T("stats.info");
    if (kb != nullptr) info += "\n" + kb->knowledge_dir.string();
    tk.call({"label", frame + ".info", "-text", info, "-font",
             style::font(style::NOTE_FONT), "-wraplength", INFO_WRAP, "-justify", "center"});
    tk.call({"pack", frame + ".info", "-pady", Word::list({10, 15})});
    tk.call({"button", frame + ".close", "-text", T_line("button.close"), "-font",
             style::font(style::TEXT_FONT), "-padx", 20, "-pady", 8, "-cursor", "hand2", "-command",
             Word::list({"destroy", w})});
    tk.call({"pack", frame + ".close", "-pady", 10});

    // 820x420, unless the contents need more: the close button must stay in sight.
    tk.call({"update", "idletasks"});
    const int width = std::max(WIDTH, std::stoi(tk.call({"winfo", "reqwidth", w})));
    const int height = std::max(HEIGHT, std::stoi(tk.call({"winfo", "reqheight", w})));
    tk.call({"wm", "geometry", w, std::to_string(width) + "x" + std::to_string(height)});
    return w;
}

void SideWindows::show_stats() {
    const std::string path = ".stats" + std::to_string(++stats_windows_);
    show_stats_window(tk(), game_->knowledge(), path);
}

}  // namespace tolvane
