#pragma once

// Puzzles from the exact values: a position of a random game played by the engine at mixed
// levels, won for the side to move, graded by how hard its winning move is to find.
//
// Grades, 1 (easiest) to MAX_PUZZLE_GRADE, from the share of the legal moves that win (1 counts
// among them: it always loses but straight after 1), so that the share falls from each grade
// to the next by construction:
//   1  at least half of the legal moves win;
//   2  at least a third, and fewer than half (one winning move among three);
//   3  fewer than a third (one winning move among four or more).
// A position is no puzzle when it is lost or finished, when nothing was played yet, straight
// after 1 (every dead prime wins), or when every legal move but 1 wins.
//
// Pure and deterministic: the same board, grade and seed give the same puzzle, with the
// puzzle's own random source (the program's shared one is never drawn from).

#include <cstdint>
#include <optional>
#include <vector>

#include "rules.hpp"

namespace tolvane {

inline constexpr int MIN_PUZZLE_GRADE = 1;
inline constexpr int MAX_PUZZLE_GRADE = 3;

struct Puzzle {
    int grid = 0;
    std::vector<int> moves;          // the position; the side to move is the player, and wins
    int grade = 0;
    std::vector<int> winning_moves;  // ascending
    bool operator==(const Puzzle&) const = default;
};

// The grade of `state` as a puzzle, 0 when it is none.
int puzzle_grade(const GameState& state);

// A puzzle of `grade` on `grid` (one of BOARD_SIZES) drawn from `seed`: random games, each side
// at a level drawn from 1 to 4 playing as the computer plays at that level, until one passes
// through a position of that grade; one of those positions at random. None for a board or
// grade outside the ranges, or when a bounded number of games gave none (not met on the five
// boards). About a millisecond on board 100.
std::optional<Puzzle> make_puzzle(int grid, int grade, std::uint64_t seed);

// Whether `answer` wins in `state`: a legal move after which the side that played it wins.
bool answer_wins(const GameState& state, int answer);

}  // namespace tolvane
