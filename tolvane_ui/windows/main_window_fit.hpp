#pragma once

// Tk-free pieces of the main window's fitting on the screen: where the window goes, which
// board look lets it fit, and the scale of pixel sizes on dense screens.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_view.hpp"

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

}  // namespace tolvane
