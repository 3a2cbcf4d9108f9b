// The knowledge statistics window: one row of figures per board size, in the table window.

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
    std::vector<std::vector<std::string>> rows{
        std::vector<std::string>(std::begin(HEADERS), std::end(HEADERS))};
    bool any_entry = false;
    for (int grid : BOARD_SIZES) {
        BoardStats stats;
        if (kb != nullptr) stats = board_stats(kb->grid_snapshot(grid));
        any_entry = any_entry || stats.total > 0;
        rows.push_back(stats_row(grid, stats));
    }

    FigureWindow window(tk, w, T("stats.title"), T("stats.header"), 1);
    window.table(rows, static_cast<int>(rows.size()));
    if (!any_entry) {
        // Wrapped like the note below: a long text would widen the window past the screen.
        window.note("no_data", T("stats.no_data"), "Title.TLabel", INFO_WRAP);
    }
    // Wrapped: on one line the text runs past both edges of the window.
    // The folder itself: it differs between an installed game and a copy run from elsewhere.
    std::string info = T("stats.info");
    if (kb != nullptr) info += "\n" + kb->knowledge_dir.string();
    window.note("info", info, "Info.TLabel", INFO_WRAP);
    window.buttons();
    // 820x420, unless the contents need more.
    window.fit(WIDTH, HEIGHT);
    return w;
}

void SideWindows::show_stats() {
    const std::string path = ".stats" + std::to_string(++stats_windows_);
    show_stats_window(tk(), game_->knowledge(), path);
}

}  // namespace tolvane
