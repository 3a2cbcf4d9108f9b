#pragma once

// Side windows of the main window: move history, export dialog, statistics, help.
// Everything here runs on the UI thread. The texts they show are built by the free functions
// below, which hold no Tk state.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game.hpp"
#include "board_stats.hpp"
#include "knowledge_base.hpp"

namespace tolvane {

class TkApp;
class SideWindows;

// What the side windows need from the main window.
class SideWindowHost {
public:
    virtual ~SideWindowHost() = default;
    // The interpreter of the main window, whose root is the side windows' parent.
    virtual TkApp& tk() = 0;
    // The player's name as typed in the settings: the export dialog starts from it.
    virtual std::string player_name() = 0;
    // Pixel sizes are multiplied by this on dense screens (2 at 192 dpi).
    virtual int screen_scale() = 0;
    // The current (or last) game on the main window's analysis board, and the exercise on
    // its mistakes.
    virtual void open_analysis() {}
    virtual void open_learning() {}
};

class HistoryWindow {
public:
    HistoryWindow(SideWindows& side, std::shared_ptr<TolvaneGame> game);
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    std::shared_ptr<TolvaneGame> game;
    std::string window;        // path of its top-level window
    std::string history_text;  // path of the moves label

    void update_history();
    void copy_history();
    void export_game();
    void review();
    // The game on the main window's analysis board.
    void analysis();
    void on_close();

private:
    SideWindows* side_;
    // Callbacks of the window hold a weak reference: they do nothing once this object is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The side windows of one main window, and what they remember between openings.
class SideWindows {
public:
    SideWindows(SideWindowHost& host, std::shared_ptr<TolvaneGame> game);
    SideWindows(const SideWindows&) = delete;
    SideWindows& operator=(const SideWindows&) = delete;

    // Opens the history window, or raises the open one; nothing before the first game.
    void open_history();
    // Redraws the open history window; one that fails is forgotten.
    void refresh_history();
    // The open history window in the current language.
    void relabel_history();
    void close_history();
    void open_export_dialog();
    void show_stats();
    // The review of the current (or last) game, in a window of its own.
    void open_review();
    // The player's record: the counts by board and level, and for one board at a time its
    // last games, its win rate over time and its puzzles. Returns its path.
    std::string show_record();
    // The help page of the current language (show_help below).
    void show_help();

    TkApp& tk() { return host_.tk(); }

    // The open history window, or none.
    std::shared_ptr<HistoryWindow> history_window;

private:
    friend class HistoryWindow;

    SideWindowHost& host_;
    std::shared_ptr<TolvaneGame> game_;
    // Counters for unique window paths: a window that is gone never shares a path with a new
    // one, so a late call on an old path fails instead of touching the wrong window.
    int history_windows_ = 0;
    int export_dialogs_ = 0;
    int stats_windows_ = 0;
    int review_windows_ = 0;
    int record_windows_ = 0;
    // Export dialogs still open, oldest first. Two can be open at once (the end of a game offers
    // the export while one is up); when the newer closes, the older takes the grab back.
    std::shared_ptr<std::vector<std::string>> open_export_dialogs_ =
        std::make_shared<std::vector<std::string>>();
};

// --- Move history texts ---

// "🟢  2  →  🔴  4 ..." four items a line, an empty line between lines, "  ◄" at the end.
// Numbers take two characters, three on a board of 100 so that its lines stay aligned.
// Empty for no moves.
std::string history_moves_text(const std::vector<int>& moves, Player first_player,
                               int grid_size = 0);
// "{button.history} (5 {history.moves})", or "{button.history} (0)" for no moves.
std::string history_title(std::size_t move_count);
// The plain-text game put on the clipboard; the level, the hints and the take-backs are named
// when they are not the defaults.
std::string history_copy_text(int grid_size, double time_budget, Player first_player,
                              const std::vector<int>& moves, int level = DEFAULT_LEVEL,
                              int hints_used = 0, int take_backs = 0, int start_moves = 0);

// --- Export dialog ---

// The name written into the export: trimmed, "Joueur" when nothing is left.
std::string export_player_name(const std::string& field_text);
// "tolvane_%Y%m%d_%H%M%S.txt" in local time.
std::string export_initial_file(std::time_t now);

// --- The one table window, of the statistics and of the record ---

// A side window of figures: a heading, a table, what its caller adds, a row of buttons ending
// with Close (Escape closes it too). The table is one read-only text in the table font, every
// line of it there to scroll to, each column as wide as its widest cell.
class FigureWindow {
public:
    // The window `path` (".frame" inside), its heading ".frame.header".
    FigureWindow(TkApp& tk, std::string path, const std::string& title, const std::string& heading,
                 int scale);
    // ".frame.table": the rows (the first one the header), `visible` lines high at most, with a
    // scroll bar when it holds more.
    void table(const std::vector<std::vector<std::string>>& rows, int visible);
    // A wrapped line of text ".frame.<name>" in the style given.
    void note(const std::string& name, const std::string& text, const char* style, int wrap);
    // ".frame.buttons" with ".frame.buttons.close" last.
    std::string buttons();
    // At least `width` x `height` (unscaled), more when the contents need it.
    void fit(int width, int height);

    TkApp& tk;
    const std::string window;
    const std::string frame;
    const int scale;
};

// The table's lines: each cell padded to its column's width (in characters), two blanks between
// columns.
std::vector<std::string> table_lines(const std::vector<std::vector<std::string>>& rows);

// --- Knowledge statistics ---

// The six cells of a row: the board size, then the figures or five dashes for an empty board.
std::vector<std::string> stats_row(int grid_size, const BoardStats& stats);
// "%d/%m/%Y %H:%M" in local time; "-" for a time that cannot be shown.
std::string stats_time_text(double timestamp);
// Builds one statistics window over `kb` (none: every board empty). Returns its path.
std::string show_stats_window(TkApp& tk, const KnowledgeBase* kb, const std::string& path);

// --- Help ---

// Shows the help page of the current language, or the help message box when it has none. The
// page goes to ::tolvane::open_external; a browser gets its "file://" address when that fails.
void show_help(TkApp& tk);

}  // namespace tolvane
