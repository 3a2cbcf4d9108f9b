#pragma once

// A board mode: something other than the running game holds the main window's board for a
// while (the analysis board, learning from one's mistakes, a puzzle). While a mode is open
//  - the board shows the mode's picture (BoardPicture) instead of the game's position;
//  - a press on a number, or a number typed and Enter, goes to the mode's press();
//  - Left, Right, Home, End and Escape go to the mode's key() (Escape closes it unless the
//    mode keeps it);
//  - the window's game buttons and settings give way to the mode's own buttons (actions()),
//    each with its text, its shortcut letter and its state;
//  - the game itself is left as it was: a running game waits on the human's turn, and when
//    the mode closes the window shows it again exactly as before.
// No Tk here: the window draws the picture and the actions (TolvaneUI::open_board_mode in
// tolvane_ui/windows/board_mode_view.cpp) and calls back; a mode reaches the window only
// through its BoardModeHost. UI thread only.
//
// To add a mode: derive from BoardMode, return what the board shows from picture() and the
// buttons from actions(), act in press()/act()/key(), call host.redraw() after a change
// that came from elsewhere (a timer), host.close_mode() to leave. For "find a winning move
// in this position" exercises, use ExerciseMode (exercise.hpp) instead of writing one.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules.hpp"

namespace tolvane {

// How a line of the mode is coloured; the colour always comes with words saying the same.
enum class Tone {
    plain,    // the window's usual text
    good,     // green: kept a win, well found
    bad,      // red: gave a win away, not this one
    muted,    // grey: played in a lost position, nothing to say
};

// What the board shows while a mode holds it.
struct BoardPicture {
    // The board's size; 0 leaves the board as last drawn (a summary with no position).
    int grid = 0;
    // The numbers played so far, in order: drawn as played.
    std::vector<int> played;
    // A number drawn framed (the move played from this position, on the analysis board).
    std::optional<int> framed;
    // Numbers lit in the hint's green (the winning moves, the answer of an exercise).
    std::vector<int> lit;
    // Numbers that may be pressed; every other one is shown but not pressable.
    std::vector<int> pressable;
    // The line above the board (where the game's last move is shown) and the one below it
    // (where the game's turn is shown).
    std::string heading;
    std::string prompt;
    // The line under the board: the move and its mark, the answer to a try.
    std::string status;
    Tone status_tone = Tone::plain;
    // A second line under the board, in the plain colour, wrapped to the board's width (the
    // plan's pairs, a summary).
    std::string note;
};

// A button of the mode, drawn left to right in the mode's bar.
struct ModeAction {
    std::string id;        // given back to act()
    std::string label;     // its text, already in the current language
    std::string shortcut;  // its letter (Alt+letter), from the language's "shortcut." texts
    bool enabled = true;
    // A toggle (a check button) when set: whether it is on.
    std::optional<bool> checked;
};

enum class ModeKey { left, right, home, end, escape };

// What a mode may ask of the window.
class BoardModeHost {
public:
    virtual ~BoardModeHost() = default;
    // Draws the mode's picture and actions again.
    virtual void redraw_mode() = 0;
    // Closes the open mode (after the call that asks it returns): the game comes back.
    virtual void close_mode() = 0;
    // Replaces the open mode by `next`, as soon as the current call returns.
    virtual void switch_mode(std::unique_ptr<class BoardMode> next) = 0;
    // Closes the mode and starts a new game against the computer from the position after
    // `moves` on board `grid`, the human playing `human_side` as in the game it came from:
    // 0 when the human played the first move of `moves`' game, 1 otherwise.
    virtual void play_on(int grid, const std::vector<int>& moves, int human_side) = 0;
};

class BoardMode {
public:
    explicit BoardMode(BoardModeHost& host) : host(host) {}
    virtual ~BoardMode() = default;
    BoardMode(const BoardMode&) = delete;
    BoardMode& operator=(const BoardMode&) = delete;

    virtual BoardPicture picture() const = 0;
    virtual std::vector<ModeAction> actions() const = 0;
    // A number pressed among picture().pressable.
    virtual void press(int /*number*/) {}
    // A button of actions() pressed (or its shortcut).
    virtual void act(const std::string& /*id*/) {}
    // True when the mode used the key; Escape not used closes the mode.
    virtual bool key(ModeKey /*key*/) { return false; }

protected:
    BoardModeHost& host;
};

}  // namespace tolvane
