#pragma once

// Where the puzzles come from: a position of a random game played at mixed strengths, drawn
// fresh for each puzzle, won for the side to move, of the grade asked. Pure and deterministic
// for a seed; on board 100 it takes a while, so the window draws on a worker.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "puzzle_session.hpp"

namespace tolvane {

struct DrawnPuzzle {
    PuzzleStart start;
    int grade = MIN_PUZZLE_GRADE;
};

// A puzzle of `grade` on board `grid` (one of BOARD_SIZES); the nearest grade that random
// games gave when none of `grade` came up. None only on a board without any won position.
std::optional<DrawnPuzzle> draw_puzzle(int grid, int grade, std::uint64_t seed);

// The grade of a won position: 1 when more than half of the legal moves win, 2 when more than
// a fifth do, 3 for fewer (one winning move among many is hard).
int puzzle_grade(std::size_t winning, std::size_t legal);

}  // namespace tolvane
