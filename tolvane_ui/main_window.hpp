#pragma once

// The main window: settings panel, action buttons, information/turn/score lines, the number
// board and the flow of a game. Everything here runs on the UI thread except the body of the
// computer-turn worker, which only calls ai_move and posts its answer back.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game.hpp"
#include "main_window_fit.hpp"
#include "preferences.hpp"
#include "tk_layer.hpp"

namespace tolvane {

class HistoryWindow;
struct SideWindows;

// Delays of the turn flow, in milliseconds.
inline constexpr int AI_OPENING_DELAY_MS = 500;
inline constexpr int AFTER_HUMAN_MOVE_DELAY_MS = 500;
inline constexpr int AFTER_AI_MOVE_DELAY_MS = 500;
inline constexpr int RESULT_PAUSE_MS = 1500;

// Board layout for a board size: columns, font size, button width in characters.
struct BoardLayout {
    int columns;
    int font_size;
    int button_width;
};
BoardLayout board_layout(int grid_size);

// "+{x}+{y}" that centres a window of the requested size on the screen (rounding down, so a
// window wider than the screen gets a negative x).
std::string centred_geometry(int screen_width, int screen_height, int width, int height);

// Thinking-time text of the box: every "s" removed, the rest read as a number. None when it
// does not read as a finite number.
std::optional<double> parse_time_budget(const std::string& text);
// A stored number written the way the preferences file writes it, followed by "s".
std::string time_budget_text(const Preferences& value);

class TolvaneUI {
public:
    // Builds the main window on the root window "." of `root` and draws the first display.
    explicit TolvaneUI(TkApp& root);
    ~TolvaneUI();
    TolvaneUI(const TolvaneUI&) = delete;
    TolvaneUI& operator=(const TolvaneUI&) = delete;

    TkApp& root;
    Preferences prefs;
    // Shared with the computer-turn workers, which may outlive the window.
    std::shared_ptr<TolvaneGame> game;
    std::shared_ptr<HistoryWindow> history_window;  // the open history window, or none
    std::vector<std::string> buttons;  // board buttons: buttons[k - 1] is the button of number k
    int current_font_size = 10;
    // How far the board's paddings are squeezed (BoardLook): the window would not fit on the
    // screen otherwise.
    int board_squeeze = 0;
    // Pixel sizes are multiplied by this on dense screens (2 at 192 dpi).
    int pixel_scale = 1;
    std::optional<std::string> game_frame;

    // Names of the Tcl variables of the settings panel.
    const std::string lang_var = "::tolvane::lang_var";
    const std::string player_name_var = "::tolvane::player_name_var";
    const std::string grid_size_var = "::tolvane::grid_size_var";
    const std::string time_budget_var = "::tolvane::time_budget_var";
    const std::string beginner_mode_var = "::tolvane::beginner_mode_var";

    // Widget paths.
    const std::string main_frame = ".main";
    const std::string config_frame = ".main.config";
    const std::string actions_frame = ".main.actions";
    const std::string info_label = ".main.info";
    const std::string turn_label = ".main.turn";
    const std::string grid_container = ".main.grid";
    const std::string score_label = ".main.score";
    const std::string lang_label = ".main.config.lang.label";
    const std::string lang_combo = ".main.config.lang.combo";
    const std::string player_label = ".main.config.player.label";
    const std::string player_entry = ".main.config.player.entry";
    const std::string grid_label = ".main.config.grid.label";
    const std::string grid_combo = ".main.config.grid.combo";
    const std::string time_label = ".main.config.time.label";
    const std::string time_combo = ".main.config.time.combo";
    const std::string beginner_check = ".main.config.beginner.check";
    const std::string beginner_info = ".main.config.beginner.info";
    const std::string new_game_button = ".main.actions.new_game";
    const std::string resign_button = ".main.actions.resign";
    const std::string history_button = ".main.actions.history";
    std::string menu_bar;  // rebuilt at every language change

    // State for the side windows (history, export, statistics, help); owned by their code.
    std::unique_ptr<SideWindows> side_windows;

    // Construction steps.
    void _setup_window();
    void _create_menu();
    void _create_widgets();

    // Settings and texts.
    void _on_language_changed();
    void _refresh_ui();
    void _save_preferences();

    // Board and display.
    void _create_game_grid();
    void _on_grid_changed();
    void _update_display();

    // Turn flow. Every timer and answer carries the number of the game it was made for.
    void _new_game();
    void _start_new_game();
    void _human_move(int move);
    void _ai_turn(std::uint64_t game_number);
    // The worker's body: asks for the computer's move of game `game_number`, unless that game
    // is over or replaced by the time the thread runs, and posts the answer.
    static void compute_in_background(
        std::shared_ptr<TolvaneGame> game, std::uint64_t game_number, Poster poster,
        std::function<void(std::optional<int>, std::optional<Player>)> done);
    void _ai_move_done(std::optional<int> move, std::optional<Player> winner,
                       std::uint64_t game_number);
    void _game_over(std::optional<Player> winner, std::uint64_t game_number);
    void _show_game_over_dialog(const std::string& title, const std::string& msg,
                                std::uint64_t game_number);
    void _resign_game();

    // Close request of the window manager: stops the analyser, then destroys the window.
    void on_closing();
    // The menu's quit command: ends the event loop only.
    void quit();

    // Side windows (implemented with them).
    void _open_history();
    void _export_game_dialog();
    void _show_ai_stats();
    void _show_help();

    // Screen and keyboard (main_window_keys.cpp).
    // Keeps the whole window inside the work area, shrinking the board's buttons when even
    // that cannot fit.
    void _keep_on_screen();
    // "Number8.TButton", "Tight.Number8.TButton", "Tightest.Number7.TButton"...: a board
    // style of the current look.
    std::string board_style(const std::string& kind) const;
    void _install_keys();
    // The shortcut letters of the current language: underlines and Alt bindings.
    void _apply_shortcuts();
    void _on_digit(const std::string& widget, int digit);
    void _on_return(const std::string& widget, const std::string& sequence);
    void _clear_typed_number();
    // Plays the number typed, through its button as a click would; false when none is typed.
    bool _play_typed_number();
    // The turn line: whose turn it is, and the digits typed so far.
    std::string turn_line_text(const std::string& turn);
    int px(int pixels) const { return pixels * pixel_scale; }
    // A gap of the window's layout: a third of it while the window is compact.
    int gap(int pixels) const { return px(window_compact ? std::max(1, pixels / 3) : pixels); }
    // The window's gaps are cut down: nothing else made it fit on the screen.
    bool window_compact = false;
    // The number being typed, and how long a pause clears it (tests shorten it).
    TypedNumber typed_number;
    int typed_number_pause_ms = TYPED_NUMBER_PAUSE_MS;

    // Tests: runs on the worker thread right before ai_move.
    std::function<void()> before_ai_move_for_testing;
    // Answers of computer-turn workers handled on the UI thread so far, stale ones included.
    std::uint64_t ai_answers_received = 0;

private:
    // A timer that does nothing once this window is gone. Returns its id.
    std::string later(int ms, std::function<void()> fn);
    void _apply_board_look(const BoardLook& look);
    void _apply_window_gaps();
    // Runs _keep_on_screen when the board or the settings panel changed since the last time.
    void _keep_on_screen_if_changed();
    void close_history_window();
    std::uint64_t current_game_number();
    int grid_size_from_box();
    std::string language_code_for(const std::string& display_name);

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Style and state last given to each board button, "" when unknown.
    std::vector<std::string> button_looks_;
    int menu_serial_ = 0;
    std::string typed_timer_;
    std::vector<std::string> shortcut_sequences_;  // Alt bindings of the current language
    std::string fitted_for_;  // board and panel when the window was last kept on screen
    bool fitting_ = false;
};

// Hides the root window, lets Tk compute its size, places it in the middle of the work area
// (inside it when larger) and shows it again.
void centre_window(TkApp& tk);

}  // namespace tolvane
