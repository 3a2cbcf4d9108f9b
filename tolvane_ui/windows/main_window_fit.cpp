// The main window on the screen: where it goes and which board look lets it fit, worked out
// without Tk (main_window_fit.hpp), then the window's own steps that measure and apply them.

#include "main_window_fit.hpp"

#include <algorithm>
#include <cmath>

#include "main_window.hpp"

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

void TolvaneUI::_apply_board_look(const BoardLook& look) {
    if (look.font_size == board.font_size && look.squeeze == board.squeeze) return;
    const bool compact = look.squeeze >= 3;
    if (compact != window_compact) {
        window_compact = compact;
        _apply_window_gaps();
    }
    board.set_look(look, pixel_scale);
}

void TolvaneUI::_apply_window_gaps() {
    root.call({main_frame, "configure", "-padding", gap(15)});
    root.call({config_frame, "configure", "-padding", gap(15)});
    for (const std::string& row : root.call_list({"pack", "slaves", config_frame})) {
        root.call({"pack", "configure", row, "-pady", gap(5)});
    }
    auto pady = [this](const std::string& path, Word value) {
        if (root.call({"winfo", "manager", path}) == "pack") {
            root.call({"pack", "configure", path, "-pady", std::move(value)});
        }
    };
    pady(config_frame, Word::list({0, gap(15)}));
    pady(actions_frame, Word::list({0, gap(15)}));
    pady(study_frame, Word::list({0, gap(15)}));
    pady(info_label, Word::list({0, gap(5)}));
    pady(turn_label, Word::list({0, gap(15)}));
    pady(grid_container, gap(10));
    pady(score_label, Word::list({gap(15), 0}));
}

std::string TolvaneUI::_fit_key() {
    const bool panel = root.call({"winfo", "manager", config_frame}) == "pack";
    return std::to_string(board.buttons.size()) + (panel ? "+panel" : "");
}

void TolvaneUI::_keep_on_screen_if_changed() {
    if (_fit_key() == fitted_for_) return;
    _keep_on_screen();
}

void TolvaneUI::_keep_on_screen() {
    if (fitting_ || !root.root_exists()) return;
    fitting_ = true;
    // Cleared on every way out, a Tk error included, or the window would never be fitted again.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{fitting_};
    fitted_for_ = _fit_key();

    root.update_idletasks();
    const TkApp::Area a = root.work_area();
    const bool shown = root.call({"winfo", "ismapped", "."}) == "1";
    // The frame around "." (menu bar, the window manager's title and borders): what lies
    // between the position Tk gives the window and where "." itself starts.
    WindowPosition now{a.x, a.y};
    int left = 0;
    int top = 0;
    if (shown) {
        const std::string geometry = root.call({"wm", "geometry", "."});
        const auto plus = geometry.find_first_of("+-");
        if (plus != std::string::npos) {
            const auto second = geometry.find_first_of("+-", plus + 1);
            now.x = to_int(geometry.substr(plus + 1, second - plus - 1), a.x);
            if (geometry[plus] == '-') now.x = -now.x;
            if (second != std::string::npos) {
                now.y = to_int(geometry.substr(second + 1), a.y);
                if (geometry[second] == '-') now.y = -now.y;
            }
        }
        left = std::max(0, to_int(root.call({"winfo", "rootx", "."})) - now.x);
        top = std::max(0, to_int(root.call({"winfo", "rooty", "."})) - now.y);
    }
    // Borders on the right and at the bottom are taken as wide as the left one.
    const ScreenRect inner{a.x, a.y, a.width - 2 * left, a.height - top - left};
    auto requested = [this] {
        root.update_idletasks();
        return PixelSize{to_int(root.call({"winfo", "reqwidth", "."})),
                         to_int(root.call({"winfo", "reqheight", "."}))};
    };
    if (board.buttons.empty() && window_compact) {
        window_compact = false;
        _apply_window_gaps();
    }
    if (!board.buttons.empty()) {
        const std::vector<BoardLook> looks = board_looks(static_cast<int>(board.buttons.size()));
        const std::size_t chosen =
            first_fitting_look(looks, inner, [this, &requested](const BoardLook& look) {
                _apply_board_look(look);
                return requested();
            });
        _apply_board_look(looks[chosen]);
    }
    const PixelSize size = requested();
    if (shown) {
        const WindowPosition to = keep_inside({a.x, a.y, a.width, a.height}, size.width + 2 * left,
                                              size.height + top + left, now);
        if (!(to == now)) {
            root.call(
                {"wm", "geometry", ".", "+" + std::to_string(to.x) + "+" + std::to_string(to.y)});
        }
    }
}

}  // namespace tolvane
