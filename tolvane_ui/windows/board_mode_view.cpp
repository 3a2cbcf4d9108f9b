// The board modes on the main window (board_mode.hpp): the mode's picture on the board, its
// bar of buttons in place of the game's, its lines under the board, its keys; and the game
// shown again as it was when the mode closes.

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "i18n.hpp"
#include "main_window.hpp"
#include "styles.hpp"

namespace tolvane {

namespace {

// The framed number: the move played from the position shown. Defined here once per
// interpreter, beside the board's styles, for every font size and squeezed look, shaped as
// the playable numbers are so that the board's rows keep their height.
constexpr const char* FRAME_COLOUR = "#E67E22";
constexpr const char* FRAMED_TEXT = "#A04000";

// Works once per interpreter: the Tcl variable set at the end is the mark, and a later call
// returns at once, whatever its scale.
void define_mode_styles(TkApp& tk, int scale) {
    if (tk.get_var("::tolvane::mode_styles") == "1") return;
    for (int f = style::MIN_BOARD_FONT; f <= style::MAX_BOARD_FONT; ++f) {
        // Font 6 takes a padding of 3, font 9 takes 4, the other sizes 6, times the scale: at
        // scale 2, font 9 has 8 pixels.
        const int p = f == 6 ? 3 : f == 9 ? 4 : 6;
        const Word padding = Word::list({p * scale, p * scale});
        const std::string size = std::to_string(f);
        for (const auto& [name, background, foreground] :
             {std::tuple{"Framed", "white", FRAMED_TEXT},
              std::tuple{"FramedHint", style::GREEN, "white"}}) {
            const std::string s = std::string(name) + size + ".TButton";
            tk.call({"ttk::style", "configure", s, "-font", Word::list({"Arial", f, "bold"}),
                     "-padding", padding, "-relief", "solid", "-borderwidth", 3 * scale,
                     "-background", background, "-foreground", foreground, "-bordercolor",
                     FRAME_COLOUR, "-lightcolor", FRAME_COLOUR, "-darkcolor", FRAME_COLOUR});
            // A state map wins over configured colours, so both states get the style's own pair;
            // otherwise the theme's colours could show under the pointer.
            tk.call({"ttk::style", "map", s, "-background",
                     Word::list({"active", background, "pressed", background}), "-foreground",
                     Word::list({"active", foreground, "pressed", foreground}), "-relief",
                     Word::list({"!disabled", "solid"})});
            // ttk takes what a dotted name leaves unset from the part after its first dot, so
            // Tight.Framed8.TButton needs its padding alone. The names must match what
            // BoardView::style() builds.
            for (const auto& [prefix, x, y] : {std::tuple{"Tight.", 1, 1}, {"Tightest.", 1, 0}}) {
                const Word squeezed = Word::list({x * scale, y * scale});
                tk.call({"ttk::style", "configure", std::string(prefix) + s, "-padding", squeezed});
            }
        }
    }
    tk.set_var("::tolvane::mode_styles", "1");
}

const char* tone_colour(Tone tone) {
    switch (tone) {
        case Tone::good:
            return style::GREEN_ACTIVE;
        case Tone::bad:
            return style::RED;
        case Tone::muted:
            return style::MUTED;
        case Tone::plain:
            break;
    }
    return style::LIGHT;
}

}  // namespace

// Opens a mode over the game, or replaces the one open. Returns false, with nothing changed and
// make not called, while the computer is to move in a running game.
bool TolvaneUI::open_board_mode(const ModeMaker& make) {
    {
        auto f = game->locked();
        if (f->game_in_progress && f->state && f->state->current_player() == Player::IA) {
            return false;
        }
    }
    // Skipped when one mode follows another: the game's frames are hidden already, and
    // board_before_mode_ must keep the size of the game's board, not of a mode's.
    if (!mode_) {
        board_before_mode_ = static_cast<int>(board.buttons.size());
        _clear_typed_number();
        define_mode_styles(root, pixel_scale);
        // The game's controls give way to the mode's; their shortcuts find them disabled.
        for (const std::string& b : {new_game_button, resign_button, history_button, hint_button,
                                     take_back_button, review_button, analysis_button,
                                     learn_button, plan_button}) {
            root.call({b, "state", "disabled"});
        }
        const std::string focus = root.call({"focus"});
        // A Tk path begins with its parents' paths, so a prefix match means the focus is inside
        // that frame. It moves out before the frames are hidden, or keys would still reach an
        // unseen widget.
        if (focus.rfind(config_frame, 0) == 0 || focus.rfind(actions_frame, 0) == 0 ||
            focus.rfind(study_frame, 0) == 0) {
            root.call({"focus", main_frame});
        }
        for (const std::string& f : {config_frame, actions_frame, study_frame, plan_label}) {
            root.call({"pack", "forget", f});
        }
        root.call({"ttk::frame", mode_bar, "-style", "Game.TFrame"});
        root.call({"pack", mode_bar, "-before", info_label, "-fill", "x", "-pady",
                   Word::list({0, gap(15)})});
        root.call({"ttk::label", mode_status, "-text", "", "-style", "Title.TLabel", "-justify",
                   "center"});
        root.call({"ttk::label", mode_note, "-text", "", "-style", "Info.TLabel", "-foreground",
                   style::LIGHT, "-justify", "left"});
    }
    mode_ = make(static_cast<BoardModeHost&>(*this));
    // With its record empty, the bar is rebuilt for a new mode that has buttons, even when they
    // read the same as the last mode's.
    mode_actions_drawn_.clear();
    mode_note_drawn_.clear();
    _show_mode();
    _keep_on_screen();
    return true;
}

// Redraws the mode from what picture() and actions() say now, so it can follow any change in the
// mode. A picture with grid 0 leaves the board as it stands.
void TolvaneUI::_show_mode() {
    if (!mode_) return;
    const BoardPicture p = mode_->picture();

    // The board: the mode's size, its picture.
    if (p.grid > 0) {
        if (static_cast<int>(board.buttons.size()) != p.grid) _create_game_grid(p.grid);
        board.show_picture(p);
    }

    root.call({info_label, "configure", "-text", line_text(p.heading)});
    root.call({turn_label, "configure", "-text", turn_line_text(line_text(p.prompt))});
    const int width = parse_int(root.call({"winfo", "reqwidth", grid_container})).value_or(0);
    const int wrap = std::max(px(300), width);
    root.call({mode_status, "configure", "-text", p.status, "-foreground",
               tone_colour(p.status_tone), "-wraplength", wrap});
    // The lines come right under the board (wherever the game packs it), the note last.
    auto below_board = [this](const std::string& path, bool shown) {
        // Unpacked, then packed after the first packed widget found: the note goes under the
        // status, or under the board when there is no status. The status must therefore be placed
        // before the note.
        root.call({"pack", "forget", path});
        if (!shown) return;
        std::vector<Word> words{"pack", path, "-pady", Word::list({0, gap(5)})};
        for (const std::string& above : {mode_status, grid_container}) {
            if (above != path && root.call({"winfo", "manager", above}) == "pack") {
                words.insert(words.end(), {"-after", above});
                break;
            }
        }
        root.call(words);
    };
    below_board(mode_status, !p.status.empty());
    root.call({mode_note, "configure", "-text", p.note, "-wraplength", wrap});
    below_board(mode_note, !p.note.empty());

    // The bar: rebuilt when its buttons change, else only their states (the focus stays).
    const std::vector<ModeAction> actions = mode_->actions();
    std::string drawn;
    for (const ModeAction& a : actions) drawn += a.id + "\n" + a.label + "\n" + a.shortcut + "\n";
    if (drawn != mode_actions_drawn_) {
        // The old buttons go first: a new one may reuse an id, and Tk refuses a second widget with
        // the same path.
        for (const std::string& child : root.call_list({"winfo", "children", mode_bar})) {
            root.call({"destroy", child});
        }
        for (const std::string& sequence : mode_shortcuts_) root.call({"bind", ".", sequence, ""});
        mode_shortcuts_.clear();
        for (const ModeAction& a : actions) {
            const std::string path = TkApp::child_path(mode_bar, a.id);
            if (a.checked) {
                root.call({"ttk::checkbutton", path, "-text", a.label, "-variable",
                           "::tolvane::mode_" + a.id, "-onvalue", 1, "-offvalue", 0});
            } else {
                root.call({"ttk::button", path, "-text", a.label});
            }
            // The handler looks up mode_ when pressed, not when made. A close or switch asked for
            // inside act() waits for _after_mode_call(), when the mode's own method has returned.
            const std::string command = root.command(path, [this, id = a.id] {
                if (!mode_) return;
                mode_->act(id);
                _after_mode_call();
            });
            root.call({path, "configure", "-command", Word::list({command})});
            root.call({"pack", path, "-side", "left", "-padx", px(5)});
            _bind_shortcut(path, a.label, a.shortcut, mode_shortcuts_);
        }
        mode_actions_drawn_ = drawn;
    }
    for (const ModeAction& a : actions) {
        const std::string path = TkApp::child_path(mode_bar, a.id);
        root.call({path, "state", a.enabled ? "!disabled" : "disabled"});
        // Tk flips a check button's variable by itself on a press; writing the mode's value back
        // keeps the two in step.
        if (a.checked) root.set_var("::tolvane::mode_" + a.id, *a.checked ? "1" : "0");
    }
    // A note that comes or goes changes the window's height.
    if (p.note.empty() != mode_note_drawn_.empty()) {
        mode_note_drawn_ = p.note.empty() ? "" : "1";
        _keep_on_screen();
    }
}

void TolvaneUI::_on_board_press(int number) {
    if (!mode_) {
        turns->human_move(number);
        return;
    }
    // The board leaves the unplayed numbers enabled, so a number the mode does not take now is
    // dropped here, without a sign to the player.
    const std::vector<int> takes = mode_->picture().pressable;
    if (std::find(takes.begin(), takes.end(), number) == takes.end()) return;
    mode_->press(number);
    _after_mode_call();
}

void TolvaneUI::_on_mode_key(ModeKey key) {
    if (key == ModeKey::escape) {
        // Read before the clearing below. Escape first drops a number being typed and is used up
        // by that; the next Escape reaches the mode, which closes if it does not handle the key.
        const bool typed = !typed_number.text(TypedNumber::Clock::now()).empty();
        _clear_typed_number();
        if (typed || !mode_) return;
    }
    if (!mode_) return;
    // Keys typed into a field of the mode's own (none yet) would belong to it.
    if (!mode_->key(key) && key == ModeKey::escape) mode_close_asked_ = true;
    _after_mode_call();
}

void TolvaneUI::redraw_mode() {
    if (mode_) _show_mode();
}

// Just leaves a request: the caller may be the mode itself, and destroying it here would pull the
// object from under its running method.
void TolvaneUI::close_mode() { mode_close_asked_ = true; }

void TolvaneUI::switch_mode(std::unique_ptr<BoardMode> next) { mode_next_ = std::move(next); }

// Carries out what the mode asked for during the call just made. A switch wins over a close and
// cancels it; with neither, the mode is redrawn.
void TolvaneUI::_after_mode_call() {
    if (mode_next_) {
        std::unique_ptr<BoardMode> next = std::move(mode_next_);
        mode_close_asked_ = false;
        open_board_mode([&next](BoardModeHost&) { return std::move(next); });
        return;
    }
    if (mode_close_asked_) {
        mode_close_asked_ = false;
        _end_mode();
        if (mode_then_) {
            // Moved out and emptied before it runs, so the continuation runs once and may itself
            // leave a new one.
            std::function<void()> then = std::move(mode_then_);
            mode_then_ = nullptr;
            then();
        }
        return;
    }
    if (mode_) _show_mode();
}

void TolvaneUI::_end_mode() {
    if (!mode_) return;
    // First of all, because remove_board() and _update_display() below test mode_ and would
    // otherwise still act for the mode.
    mode_.reset();
    for (const std::string& sequence : mode_shortcuts_) root.call({"bind", ".", sequence, ""});
    mode_shortcuts_.clear();
    mode_actions_drawn_.clear();
    mode_note_drawn_.clear();
    for (const std::string& w : {mode_bar, mode_status, mode_note}) {
        if (root.window_exists(w)) root.call({"destroy", w});
    }
    // Both go before the information line, in this order. They must be back before
    // _update_display(), which packs the settings panel in front of actions_frame.
    for (const std::string& f : {actions_frame, study_frame}) {
        root.call({"pack", f, "-before", info_label, "-fill", "x", "-pady",
                   Word::list({0, gap(15)})});
    }
    // The game's board as it was: the running game's, the finished game's while it shows,
    // or none.
    const GameFields g = game->snapshot();
    // A running game on 30 numbers gets 30 back whatever the mode showed. Otherwise the size noted
    // at opening counts, which remove_board() sets to 0 if the game dropped its board meanwhile.
    const int wanted = g.game_in_progress && g.state ? g.state->max_n() : board_before_mode_;
    if (wanted == 0) {
        remove_board();
    } else if (static_cast<int>(board.buttons.size()) != wanted) {
        _create_game_grid(wanted);
    }
    _apply_shortcuts();
    _update_display();
    _keep_on_screen();
}

// Asks for the close and leaves the start of the game for after it, when the game's own controls
// are back. The moves are captured by copy, since the caller's list may be gone with the mode by
// then.
void TolvaneUI::play_on(int grid, const std::vector<int>& moves, int human_side) {
    mode_close_asked_ = true;
    mode_then_ = [this, grid, moves, human_side] {
        side_windows->close_history();
        _save_preferences();
        game->configure(grid, time_budget_from_box(), root.get_var(player_name_var),
                        level_from_box());
        if (static_cast<int>(board.buttons.size()) != grid) _create_game_grid(grid);
        board.reset(grid);
        turns->start_game_from(moves, human_side == 0 ? Player::HUMAN : Player::IA);
    };
}

}  // namespace tolvane
