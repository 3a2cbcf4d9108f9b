#pragma once

// The main window: settings panel, action buttons, information/turn/score lines, the number
// board (board_view.hpp), its place on the screen and the keyboard. It draws and forwards
// events: the flow of a game is the TurnFlow's (turn_flow.hpp), the side windows are
// SideWindows' (side_windows.hpp), the styles styles.hpp's. UI thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_mode.hpp"
#include "board_view.hpp"
#include "game.hpp"
#include "main_window_fit.hpp"
#include "main_window_keys.hpp"
#include "plan_follower.hpp"
#include "practice_window.hpp"
#include "preferences.hpp"
#include "settings.hpp"
#include "side_windows.hpp"
#include "speech.hpp"
#include "tk_layer.hpp"
#include "turn_flow.hpp"

namespace tolvane {

// "+{x}+{y}" that centres a window of the requested size on the screen (rounding down, so a
// window wider than the screen gets a negative x).
std::string centred_geometry(int screen_width, int screen_height, int width, int height);

class TolvaneUI : private TurnView, private SideWindowHost, private BoardModeHost {
public:
    // Builds the main window on the root window "." of `root` and draws the first display.
    // Tests may wrap the turn flow's drivers (to hold a worker back, to count answers).
    explicit TolvaneUI(TkApp& root, std::function<void(TurnDrivers&)> wrap_turn_drivers = {});
    ~TolvaneUI();
    TolvaneUI(const TolvaneUI&) = delete;
    TolvaneUI& operator=(const TolvaneUI&) = delete;

    TkApp& root;
    Preferences prefs;
    // Shared with the computer-turn workers, which may outlive the window.
    std::shared_ptr<TolvaneGame> game;
    // Pixel sizes are multiplied by this on dense screens (2 at 192 dpi).
    int pixel_scale = 1;

    // Names of the Tcl variables of the settings panel.
    const std::string lang_var = "::tolvane::lang_var";
    const std::string player_name_var = "::tolvane::player_name_var";
    const std::string grid_size_var = "::tolvane::grid_size_var";
    const std::string time_budget_var = "::tolvane::time_budget_var";
    const std::string beginner_mode_var = "::tolvane::beginner_mode_var";
    const std::string level_var = "::tolvane::level_var";
    const std::string speak_var = "::tolvane::speak_var";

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
    const std::string level_label = ".main.config.level.label";
    const std::string level_combo = ".main.config.level.combo";
    const std::string speak_check = ".main.config.beginner.speak";
    const std::string hint_button = ".main.actions.hint";
    const std::string take_back_button = ".main.actions.take_back";
    const std::string review_button = ".main.actions.review";
    // The row under the game's buttons (analysis_view.cpp): the analysis board and learning
    // from one's mistakes.
    const std::string study_frame = ".main.study";
    const std::string analysis_button = ".main.study.analysis";
    const std::string learn_button = ".main.study.learn";
    // "Show the plan" (plan_view.cpp), its variable, and the pairs' line under the board.
    const std::string plan_button = ".main.study.plan";
    const std::string plan_var = "::tolvane::plan_var";
    const std::string plan_label = ".main.plan";
    std::string menu_bar;  // rebuilt at every language change

    BoardView board;
    // The spoken game (speech.hpp): off until the setting is on; the speaker is made, and the
    // speech service asked, only then.
    GameSpeech speech;
    bool speech_unavailable = false;
    // Makes the speaker when the setting is first turned on; tests give a recording one. The
    // state function runs on the speaker's thread.
    static std::function<std::shared_ptr<Speaker>(DispatcherSpeaker::StateFn,
                                                  std::function<void()> on_thread_end)>&
    speaker_factory();
    void _on_speak_changed();
    // Says the numbers the player may play now (a key of the main window).
    void _speak_playable();
    std::unique_ptr<SideWindows> side_windows;
    std::unique_ptr<TurnFlow> turns;

    // Construction steps.
    void _setup_window();
    void _create_menu();
    void _create_widgets();

    // Settings and texts.
    void _on_language_changed();
    void _refresh_ui();
    void _save_preferences();

    // Board and display.
    // A board of `grid_size` numbers, 0 for the settings' board size.
    void _create_game_grid(int grid_size = 0);
    void _on_grid_changed();
    void _update_display();

    // Game buttons; the turn flow does the rest.
    void _new_game();
    void _start_new_game();
    void _resign_game();

    // Close request of the window manager: stops the analyser, then destroys the window.
    void on_closing();
    // The closing path's first half, without Tk (the display may be gone): stops the analyser,
    // which saves what it learned. Runs once; from then on the watched signals are ignored.
    void stop_and_save();
    // The menu's quit command: stops the analyser, which saves what it learned, and closes
    // the window, as closing the window does.
    void quit();

    // Side windows.
    void _open_history() { side_windows->open_history(); }
    void _export_game_dialog() { side_windows->open_export_dialog(); }
    void _show_ai_stats() { side_windows->show_stats(); }
    void _show_help() { side_windows->show_help(); }
    void _open_review() { side_windows->open_review(); }
    void _show_record() { side_windows->show_record(); }
    // Puzzles, or the player's mistakes, in the practice window (main_window_practice.cpp);
    // an open one of the other kind gives way.
    void _open_practice(PracticeFlow::Kind kind);
    std::unique_ptr<PracticeWindow> practice_window;
    // The turn flow's drivers, which the practice window's workers use too.
    TurnDrivers worker_drivers;

    // Level, hint and take-back.
    // The level chosen in the settings panel.
    int level_from_box();
    void _hint();
    void _take_back();

    // Screen (main_window_fit.cpp) and keyboard (main_window_keys.cpp).
    // Keeps the whole window inside the work area, shrinking the board's buttons when even
    // that cannot fit.
    void _keep_on_screen();
    void _install_keys();
    // The shortcut letters of the current language: underlines and Alt bindings.
    void _apply_shortcuts();
    // Underlines `letter` in `button`'s `label` and binds Alt with it on the main window to
    // the button; the sequences bound are added to `sequences`.
    void _bind_shortcut(const std::string& button, const std::string& label,
                        const std::string& letter, std::vector<std::string>& sequences);
    void _on_digit(const std::string& widget, int digit);
    void _on_return(const std::string& widget, const std::string& sequence);
    void _clear_typed_number();
    // Plays the number typed, through its button as a click would; false when none is typed.
    bool _play_typed_number();
    // The turn line: whose turn it is, and the digits typed so far.
    std::string turn_line_text(const std::string& turn);
    int px(int pixels) const { return pixels * pixel_scale; }

    // Board modes (board_mode.hpp; board_mode_view.cpp): the board shows something other
    // than the game until the mode closes, and the game comes back as it was.
    using ModeMaker = std::function<std::unique_ptr<BoardMode>(BoardModeHost&)>;
    // Opens the mode that `make` builds, closing one already open. Nothing while the computer
    // is thinking: its answer would come to a board that is not the game's.
    bool open_board_mode(const ModeMaker& make);
    BoardMode* board_mode() { return mode_.get(); }
    // The mode's widgets: its bar of buttons (in place of the game's buttons), its line
    // under the board and its note below that.
    const std::string mode_bar = ".main.mode";
    const std::string mode_status = ".main.mode_status";
    const std::string mode_note = ".main.mode_note";
    // A press on the board: the mode's while one is open, else the game's.
    void _on_board_press(int number);
    // Left, Right, Home, End for the open mode; Escape clears a typed number, or goes to the
    // mode (which closes unless it keeps it).
    void _on_mode_key(ModeKey key);
    void _show_mode();
    void _create_study_buttons();
    void _relabel_study_buttons();
    void _update_study_buttons(const GameFields& g);
    void _create_plan_widgets();
    // While the plan is shown, on the human's turn: the plan's step for the position, its
    // move as the hint, its pairs under the board.
    void _update_plan();
    // Why the hint is the plan's move, for the turn line; empty when no plan is shown.
    std::string plan_sentence();
    // A gap of the window's layout: a third of it while the window is compact.
    int gap(int pixels) const { return px(window_compact ? std::max(1, pixels / 3) : pixels); }
    // The window's gaps are cut down: nothing else made it fit on the screen.
    bool window_compact = false;
    // The number being typed, and how long a pause clears it (tests shorten it).
    TypedNumber typed_number;
    int typed_number_pause_ms = TYPED_NUMBER_PAUSE_MS;

private:
    // What the turn flow asks of the window.
    void show_position() override { _update_display(); }
    void show_computer_thinking() override;
    bool ask_yes_no(const std::string& title, const std::string& message) override;
    void open_export_dialog() override { side_windows->open_export_dialog(); }
    void remove_board() override;
    void close_history() override { side_windows->close_history(); }
    // What the side windows ask of it.
    TkApp& tk() override { return root; }
    std::string player_name() override;
    int screen_scale() override { return pixel_scale; }
    void open_analysis() override;
    void open_learning() override;

    // What the board modes ask of it (board_mode_view.cpp).
    void redraw_mode() override;
    void close_mode() override;
    void switch_mode(std::unique_ptr<BoardMode> next) override;
    void play_on(int grid, const std::vector<int>& moves, int human_side) override;

    // A timer that does nothing once this window is gone. Returns its id.
    std::string later(int ms, std::function<void()> fn);
    // The board's look and the window's gaps, while it is fitted (main_window_fit.cpp).
    void _apply_board_look(const BoardLook& look);
    void _apply_window_gaps();
    // Runs _keep_on_screen when the board or the settings panel changed since the last time.
    void _keep_on_screen_if_changed();
    // The board's size and whether the settings panel shows: what the fit depends on.
    std::string _fit_key();
    int grid_size_from_box();
    // The thinking-time box read as seconds; the default when it does not read as a number.
    double time_budget_from_box();
    std::string language_code_for(const std::string& display_name);

    // After a mode's call: a close or a switch it asked for.
    void _after_mode_call();
    void _end_mode();

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<BoardMode> mode_;
    // Asked by the mode during one of its calls, done once the call returns.
    bool mode_close_asked_ = false;
    std::unique_ptr<BoardMode> mode_next_;
    std::function<void()> mode_then_;
    // The board before the mode opened: its size (0: none) and whether the game's board
    // was removed meanwhile (a finished game's result answered).
    int board_before_mode_ = 0;
    std::string mode_actions_drawn_;  // the bar's buttons as last drawn
    std::vector<std::string> mode_shortcuts_;  // the bar's Alt bindings
    std::string mode_note_drawn_;
    PlanFollower plan_follower_;
    std::optional<PlanStep> plan_step_;  // the step shown, for position plan_position_
    std::uint64_t plan_game_ = 0;
    std::uint64_t plan_position_ = 0;
    // Whether the finished game shown (game number and moves, as a key) has a mistake to learn
    // from.
    std::string mistakes_for_;
    bool has_mistakes_ = false;
    int level_choice_ = DEFAULT_LEVEL;
    // What was last told aloud of the game: a move or result is said once.
    std::size_t spoken_moves_ = 0;
    bool spoken_in_progress_ = false;
    std::optional<int> spoken_hint_;
    void _speak_changes(const GameFields& g, const std::string& turn);
    void _speak_focus(int number);  // the level box's choice, whatever the language
    int menu_serial_ = 0;
    int practice_windows_ = 0;
    std::string typed_timer_;
    std::vector<std::string> shortcut_sequences_;  // Alt bindings of the current language
    std::string fitted_for_;  // board and panel when the window was last kept on screen
    bool fitting_ = false;
    bool closing_ = false;
};

// Hides the root window, lets Tk compute its size, places it in the middle of the work area
// (inside it when larger) and shows it again.
void centre_window(TkApp& tk);

}  // namespace tolvane
