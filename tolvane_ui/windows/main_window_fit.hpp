#pragma once

// Tk-free pieces of the main window: keeping the window on the screen, the number typed on the
// keyboard, the letters of the shortcuts and the scale of pixel sizes on dense screens.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// A rectangle of the screen, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowPosition {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPosition&) const = default;
};

// Where a window of `width` x `height` (its frame included) goes so that it lies inside `area`:
// where it is when it fits there, moved up / left just enough when it sticks out, and against
// the area's top / left edge along a side where it is larger than the area.
WindowPosition keep_inside(const ScreenRect& area, int width, int height, WindowPosition now);
// Centred in `area` (rounding down), then kept inside.
WindowPosition centred_inside(const ScreenRect& area, int width, int height);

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

struct PixelSize {
    int width = 0;
    int height = 0;
};
// The first look whose window (as `measure` gives it) fits into `area`; the last look when none
// does. `looks` must not be empty.
std::size_t first_fitting_look(const std::vector<BoardLook>& looks, const ScreenRect& area,
                               const std::function<PixelSize(const BoardLook&)>& measure);

// Pixel sizes are drawn for 96 dots per inch; a denser screen multiplies them by a whole factor
// (2 at 192 dpi), as fonts given in points grow on their own. `tk_scaling` is Tk's pixels per
// point.
int pixel_scale(double tk_scaling);

// The number the player types on the keyboard. Digits older than the pause are dropped, so a
// number is typed in one go; a leading 0 is ignored and a digit past `max_digits` starts a new
// number.
inline constexpr int TYPED_NUMBER_PAUSE_MS = 2000;
class TypedNumber {
public:
    using Clock = std::chrono::steady_clock;
    explicit TypedNumber(int max_digits = 3, std::chrono::milliseconds pause =
                                                 std::chrono::milliseconds(TYPED_NUMBER_PAUSE_MS))
        : max_digits_(max_digits), pause_(pause) {}

    void add(int digit, Clock::time_point now);
    void clear() { digits_.clear(); }
    // The digits still standing at `now`, "" when none.
    std::string text(Clock::time_point now) const;
    // The number typed, if any still stands; the digits are cleared either way.
    std::optional<int> take(Clock::time_point now);

private:
    bool expired(Clock::time_point now) const;

    int max_digits_;
    std::chrono::milliseconds pause_;
    std::string digits_;
    Clock::time_point last_{};
};

// The text read as an int: decimal digits with an optional leading '-', nothing around them;
// none otherwise.
std::optional<int> parse_int(const std::string& text);

// The character index (counted in characters, not bytes) of the first occurrence of `letter`
// in a UTF-8 label, ignoring ASCII case; -1 when it does not occur or is not one ASCII letter.
int underline_index(const std::string& label, const std::string& letter);

}  // namespace tolvane
