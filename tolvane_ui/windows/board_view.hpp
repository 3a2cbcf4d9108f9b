#pragma once

// The number board of the main window: one button per number, laid out for the board size,
// styled from the position and squeezed when the window must shrink. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_mode.hpp"
#include "game.hpp"

namespace tolvane {

class TkApp;

// Board layout for a board size: columns, font size, button width in characters.
struct BoardLayout {
    int columns;
    int font_size;
    int button_width;
};
BoardLayout board_layout(int grid_size);

// How the board's buttons look: a font size and how far their paddings are squeezed (0: the
// usual ones, 1: tight, 2: tightest, with 1-pixel gaps between the buttons, 3: the same and the
// gaps of the whole window cut to a third).
struct BoardLook {
    int font_size = 10;
    int squeeze = 0;
    bool operator==(const BoardLook&) const = default;
};
inline constexpr int MAX_SQUEEZE = 3;
// The looks to try for a board size, largest first: the layout's own look, the same font with
// ever tighter paddings, then smaller fonts with the tightest paddings down to size 6.
std::vector<BoardLook> board_looks(int grid_size);

class BoardView {
public:
    // `on_press` gets the number of a pressed button.
    BoardView(TkApp& tk, std::function<void(int)> on_press);

    // A new board of `grid_size` buttons in a frame made inside `container` (which must be
    // empty), at its layout's own look. Pixel sizes are multiplied by `pixel_scale`.
    void create(const std::string& container, int grid_size, int pixel_scale);
    // "Number8.TButton", "Tight.Number8.TButton", "Tightest.Number7.TButton"...: a board
    // style of the current look.
    std::string style(const std::string& kind) const;
    // Restyles every button for `look`, and sets the gaps between them again when they change.
    // False when the board has that look already.
    bool set_look(const BoardLook& look, int pixel_scale);
    // Every button of the first `grid_size` pressable and unstyled, for a game about to start.
    void reset(int grid_size);
    // Styles and enables each button from the position: played, playable (lit up in beginner
    // mode) or not playable now.
    void show(const GameFields& game, bool beginner);
    // Styles `numbers` as the hint, not pressable: the winning moves of a puzzle shown. Call
    // after show().
    void light(const std::vector<int>& numbers);
    // Styles the buttons from a board mode's picture: played, framed, lit in the hint's green,
    // or plain. Every number not played stays pressable, whether the mode takes it or not,
    // so that the board gives no answer away by what it lets the player press.
    void show_picture(const BoardPicture& picture);
    // Forgets the board once its widgets are gone.
    void forget();

    std::vector<std::string> buttons;  // buttons[k - 1] is the button of number k
    int font_size = 10;
    // How far the paddings are squeezed (BoardLook): the window would not fit on the screen
    // otherwise.
    int squeeze = 0;
    std::optional<std::string> frame;  // the board's frame, while there is one

private:
    TkApp& tk_;
    std::function<void(int)> on_press_;
    // Gives button `k` style `kind` of the current look and its state, unless it has them.
    void set_button(int k, const std::string& kind, bool on);

    // Style and state last given to each button, "" when unknown.
    std::vector<std::string> looks_;
};

}  // namespace tolvane
