#pragma once

// JSON text into an order-keeping nlohmann value, for the small files and lines the program
// takes from outside (preferences, locale files, tool input). nlohmann's own DOM parser finds
// each member by a linear search, so a large object costs quadratic time, and a deeply nested
// value exhausts the stack when it is copied; this reader avoids both.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvane {

// Nesting deeper than this makes the text unreadable.
constexpr std::size_t MAX_JSON_NESTING = 512;

// The value of `text`, or nothing when it is not valid JSON: a syntax error, invalid UTF-8, a
// number beyond the double range, or nesting deeper than MAX_JSON_NESTING. A repeated member
// keeps its first place and takes the last value, as with nlohmann's parser. Time is linear
// in the length of the text.
std::optional<nlohmann::ordered_json> read_ordered_json(std::string_view text);

}  // namespace tolvane
