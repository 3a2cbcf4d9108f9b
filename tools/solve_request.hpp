#pragma once

// One input line of `tolvane-engine solve`: the position it asks for, or why it is refused.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::tool {

// Board sizes the rules are meant for; the five of the game are among them.
constexpr int MIN_GRID = 2;
constexpr int MAX_GRID = 100;

struct Request {
    int grid = 0;
    std::vector<int> moves;
    std::optional<int> level;  // the computer's level, 1..4, when the line names one
    std::string error;         // empty when the line holds a legal position
};

// Never throws on any text: out-of-range numbers, deep nesting, huge objects and invalid UTF-8
// are refused with an error like any other bad line.
Request parse_request(std::string_view line);

}  // namespace tolvane::tool
