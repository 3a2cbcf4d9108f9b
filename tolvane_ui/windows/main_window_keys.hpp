#pragma once

// Tk-free pieces of the main window's keyboard: the number typed on it and the letters of the
// shortcuts.

#include <chrono>
#include <optional>
#include <string>

namespace tolvane {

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

// The character index (counted in characters, not bytes) of the first occurrence of `letter`
// in a UTF-8 label, ignoring ASCII case; -1 when it does not occur or is not one ASCII letter.
int underline_index(const std::string& label, const std::string& letter);

}  // namespace tolvane
