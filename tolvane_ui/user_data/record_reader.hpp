#pragma once

// The record file's text read into a PlayerRecord (the file's form: player_record.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "player_record.hpp"

namespace tolvane {

// The names of the members that came after the board members.
inline constexpr const char* FROM_POSITION = "from_position";
inline constexpr const char* PUZZLES = "puzzles";
inline constexpr const char* PUZZLE_STREAKS = "puzzle_streaks";
inline constexpr const char* GAME_LIST = "game_list";
inline constexpr const char* PUZZLE_LIST = "puzzle_list";

// The record held by `text`, or none when it is not one: not JSON, or any member out of form
// (a count that is not a whole number from 0 to the largest count, a game with a field
// missing). Time is linear in the length of the text.
std::optional<PlayerRecord> parse_record(std::string_view text);

}  // namespace tolvane
