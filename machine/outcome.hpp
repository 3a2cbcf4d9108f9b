#pragma once

// What a position is worth to the side to move, and the one text form of each value, which
// the knowledge files and the tool write.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane {

// The exact search proves win or lose; a stored entry may also hold unknown.
enum class Outcome : std::uint8_t { win, lose, unknown };

// "win", "lose" or "unknown".
inline const char* outcome_name(Outcome outcome) {
    switch (outcome) {
        case Outcome::win:
            return "win";
        case Outcome::lose:
            return "lose";
        case Outcome::unknown:
            break;
    }
    return "unknown";
}

// The outcome a text names; none for any other text.
inline std::optional<Outcome> outcome_from_name(std::string_view name) {
    for (const Outcome o : {Outcome::win, Outcome::lose, Outcome::unknown}) {
        if (name == outcome_name(o)) return o;
    }
    return std::nullopt;
}

}  // namespace tolvane
