// puzzle and puzzle-check: the puzzles of the window from the command line.
#include <algorithm>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.hpp"
#include "exact_value.hpp"
#include "ordered_json_reader.hpp"
#include "puzzle.hpp"
#include "solve_request.hpp"

namespace tolvane::tool {

namespace {

using Json = nlohmann::ordered_json;

// A member that must be a whole number from `low` to `high`.
std::optional<std::uint64_t> member_in(const Json& in, const char* name, std::uint64_t low,
                                       std::uint64_t high) {
    const auto it = in.find(name);
    if (it == in.end()) return std::nullopt;
    std::uint64_t v;
    // The unsigned form is tried first, since a seed above 2^63 - 1 fits only there; the signed
    // branch takes values of zero or more. A fraction (even 20.0), a string or null gives nullopt,
    // the same result as a missing member or one out of range, so callers cover all of these with
    // one message.
    if (it->is_number_unsigned()) {
        v = it->get<std::uint64_t>();
    } else if (it->is_number_integer() && it->get<long long>() >= 0) {
        v = static_cast<std::uint64_t>(it->get<long long>());
    } else {
        return std::nullopt;
    }
    if (v < low || v > high) return std::nullopt;
    return v;
}

// Checks grid, grade and seed in that order and answers with the error of the first that fails.
// The input is not echoed here, unlike in check_line.
Json puzzle_line(const std::string& line) {
    const auto parsed = read_ordered_json(line);
    if (!parsed) return Json{{"error", "not a JSON value"}};
    if (!parsed->is_object()) {
        return Json{{"error", "expected an object with \"grid\", \"grade\" and \"seed\""}};
    }
    const auto grid = member_in(*parsed, "grid", 0, MAX_GRID);
    // A size such as 25 lies inside 0..MAX_GRID and is refused here by the list. `!grid` comes
    // first because the search dereferences it.
    if (!grid || std::find(BOARD_SIZES.begin(), BOARD_SIZES.end(), static_cast<int>(*grid)) ==
                     BOARD_SIZES.end()) {
        return Json{{"error", "\"grid\" must be one of 20, 30, 40, 50, 100"}};
    }
    const auto grade = member_in(*parsed, "grade", MIN_PUZZLE_GRADE, MAX_PUZZLE_GRADE);
    if (!grade) {
        return Json{{"error", "\"grade\" must be a whole number from " +
                                  std::to_string(MIN_PUZZLE_GRADE) + " to " +
                                  std::to_string(MAX_PUZZLE_GRADE)}};
    }
    const auto seed =
        member_in(*parsed, "seed", 0, std::numeric_limits<std::uint64_t>::max());
    if (!seed) return Json{{"error", "\"seed\" must be a whole number from 0 to 2^64 - 1"}};
    const auto puzzle =
        make_puzzle(static_cast<int>(*grid), static_cast<int>(*grade), *seed);
    // Valid members can still yield no puzzle, so this is tested before the fields below are read.
    if (!puzzle) return Json{{"error", "no puzzle of this grade came up"}};
    Json out;
    out["grid"] = puzzle->grid;
    out["moves"] = puzzle->moves;
    out["grade"] = puzzle->grade;
    out["winning_moves"] = puzzle->winning_moves;
    return out;
}

Json check_line(const std::string& line) {
    const Request r = parse_request(line);
    if (!r.error.empty()) return Json{{"error", r.error}};
    Json out = input_members(line, {"legal", "wins", "winning_moves"});
    // The answer is read from the echoed members, which still hold it because it is not among the
    // erased ones. The upper bound keeps the cast to int exact; a number beyond the grid passes
    // this check and is left to is_legal.
    const auto answer = member_in(out, "answer", 0, std::numeric_limits<int>::max());
    if (!answer) return Json{{"error", "\"answer\" must be a whole number"}};
    const GameState state(r.moves, r.grid);
    const int a = static_cast<int>(*answer);
    out["legal"] = state.is_legal(a);
    out["wins"] = answer_wins(state, a);
    out["winning_moves"] = exact_value(state).winning_moves;
    return out;
}

}  // namespace

int run_puzzle(const std::vector<std::string>& args) {
    return answer_lines_of("puzzle", args, puzzle_line);
}

int run_puzzle_check(const std::vector<std::string>& args) {
    return answer_lines_of("puzzle-check", args, check_line);
}

}  // namespace tolvane::tool
