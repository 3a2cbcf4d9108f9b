/*
 * Checks setting values before use: the usable_ functions judge JSON values by type and range,
 * while parse_thinking_time reads text without a range check, so its result may be negative until
 * usable_thinking_time has judged it.
 */
#include "settings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tolvane::settings {

bool usable_board(const Preferences& value) {
    if (!value.is_number_integer()) return false;
    const auto n = value.get<long long>();
    return std::find(BOARD_CHOICES.begin(), BOARD_CHOICES.end(), n) != BOARD_CHOICES.end();
}

bool usable_thinking_time(const Preferences& value) {
    if (!value.is_number() || value.is_boolean()) return false;
    const double t = value.get<double>();
    return t >= MIN_THINKING_TIME && t <= MAX_THINKING_TIME;  // false for NaN too
}

std::optional<double> parse_thinking_time(const std::string& text) {
    std::string rest;
    // The unit goes before the trimming, so that "10 s" becomes "10 " and then "10".
    for (char c : text) {
        if (c != 's') rest += c;
    }
    auto first = rest.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos) return std::nullopt;
    auto last = rest.find_last_not_of(" \t\n\r\f\v");
    rest = rest.substr(first, last - first + 1);
    // from_chars takes a minus sign but no plus.
    if (!rest.empty() && rest[0] == '+') rest.erase(0, 1);
    double value = 0;
    const char* end = rest.data() + rest.size();
    auto [ptr, ec] = std::from_chars(rest.data(), end, value);
    // `ptr != end` refuses a number with text after it, as "1,5"; isfinite refuses "inf" and
    // "nan", which from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string thinking_time_text(const Preferences& value) { return value.dump() + "s"; }

bool usable_level(const Preferences& value) {
    // A level stored as 4.0 is a floating-point number and is refused.
    return value.is_number_integer() && value.get<long long>() >= MIN_LEVEL &&
           value.get<long long>() <= MAX_LEVEL;
}

}  // namespace tolvane::settings
