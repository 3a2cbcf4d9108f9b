#include "main_window_fit.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "board_view.hpp"
#include "styles.hpp"

namespace tolvane {

std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

namespace {

// floor(a / 2), also for negative a.
int half_down(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }

int inside(int start, int size, int area_start, int area_size) {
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

std::vector<BoardLook> board_looks(int grid_size) {
    const int f = board_layout(grid_size).font_size;
    std::vector<BoardLook> looks;
    for (int squeeze = 0; squeeze < MAX_SQUEEZE; ++squeeze) looks.push_back({f, squeeze});
    for (int size = f; size >= style::MIN_BOARD_FONT; --size) looks.push_back({size, MAX_SQUEEZE});
    return looks;
}

std::size_t first_fitting_look(const std::vector<BoardLook>& looks, const ScreenRect& area,
                               const std::function<PixelSize(const BoardLook&)>& measure) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const PixelSize size = measure(looks[i]);
        if (size.width <= area.width && size.height <= area.height) return i;
    }
    return looks.size() - 1;
}

int pixel_scale(double tk_scaling) {
    // 96 dpi is 4/3 pixels per point; round half up, so 144 dpi gets 2 as well.
    if (!std::isfinite(tk_scaling) || tk_scaling <= 0) return 1;
    const double factor = tk_scaling * 72.0 / 96.0;
    return std::max(1, static_cast<int>(std::floor(factor + 0.5)));
}

bool TypedNumber::expired(Clock::time_point now) const {
    return digits_.empty() || now - last_ >= pause_;
}

void TypedNumber::add(int digit, Clock::time_point now) {
    if (digit < 0 || digit > 9) return;
    if (expired(now)) digits_.clear();
    if (static_cast<int>(digits_.size()) >= max_digits_) digits_.clear();
    if (digits_.empty() && digit == 0) return;
    digits_ += static_cast<char>('0' + digit);
    last_ = now;
}

std::string TypedNumber::text(Clock::time_point now) const {
    return expired(now) ? std::string() : digits_;
}

std::optional<int> TypedNumber::take(Clock::time_point now) {
    const std::string typed = text(now);
    digits_.clear();
    if (typed.empty()) return std::nullopt;
    return std::stoi(typed);
}

int underline_index(const std::string& label, const std::string& letter) {
    if (letter.size() != 1) return -1;
    const char wanted = letter[0];
    if (!((wanted >= 'a' && wanted <= 'z') || (wanted >= 'A' && wanted <= 'Z'))) return -1;
    const char lower = static_cast<char>(wanted | 0x20);
    int index = 0;
    for (unsigned char c : label) {
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: same character
        if ((c | 0x20) == static_cast<unsigned char>(lower) && c < 0x80) return index;
        // Tk counts a character beyond U+FFFF as two.
        index += c >= 0xF0 ? 2 : 1;
    }
    return -1;
}

}  // namespace tolvane
