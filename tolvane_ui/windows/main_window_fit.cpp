/*
 * Does the arithmetic for fitting a window on the screen and keeps no state: the caller measures
 * and applies the results. Centring ends in keep_inside, which treats each axis separately. The
 * look search depends on the caller's measure callback.
 */
#include "main_window_fit.hpp"

#include <algorithm>
#include <cmath>


namespace tolvane {

namespace {

// floor(a / 2), also for negative a.
int half_down(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }

int inside(int start, int size, int area_start, int area_size) {
    // Must come first: std::clamp needs low <= high, and size 1200 in an area of 1000 would put
    // last 200 below area_start.
    if (size >= area_size) return area_start;
    const int last = area_start + area_size - size;
    return std::clamp(start, area_start, last);
}

}  // namespace

WindowPosition keep_inside(const ScreenRect& area, int width, int height, WindowPosition now) {
    return {inside(now.x, width, area.x, area.width), inside(now.y, height, area.y, area.height)};
}

WindowPosition centred_inside(const ScreenRect& area, int width, int height) {
    const WindowPosition centred{area.x + half_down(area.width - width),
                                 area.y + half_down(area.height - height)};
    return keep_inside(area, width, height, centred);
}

std::size_t first_fitting_look(const std::vector<BoardLook>& looks, const ScreenRect& area,
                               const std::function<PixelSize(const BoardLook&)>& measure) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
        // The main window's callback applies the look to measure it, so looks after the first fit
        // are never applied.
        const PixelSize size = measure(looks[i]);
        if (size.width <= area.width && size.height <= area.height) return i;
    }
    return looks.size() - 1;
}

int pixel_scale(double tk_scaling) {
    // 96 dpi is 4/3 pixels per point; round half up, so 144 dpi gets 2 as well.
    if (!std::isfinite(tk_scaling) || tk_scaling <= 0) return 1;
    const double factor = tk_scaling * 72.0 / 96.0;
    // At 120 dpi the factor 1.25 gives 1; the max stops factors below 0.5 from giving 0.
    return std::max(1, static_cast<int>(std::floor(factor + 0.5)));
}

}  // namespace tolvane
