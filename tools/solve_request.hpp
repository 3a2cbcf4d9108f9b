#pragma once

// The input lines of `tolvane-engine solve` and `review`: the position a line asks for, or why
// it is refused, and the loop that answers them.

#include <functional>
#include <nlohmann/json.hpp>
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

// Answers each line of standard input that is not blank with one JSON line, flushed at once;
// a line whose answer throws gets an "error" line, and the next line is read all the same.
// Returns the exit code: 1 when standard input failed, else 0.
int answer_lines(const std::function<nlohmann::ordered_json(const std::string&)>& answer);

}  // namespace tolvane::tool
