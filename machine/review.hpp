#pragma once

// What the exact values say about a game, for the player: the review of every move played.
// Pure functions over positions; the window and the command-line tool use the same ones.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "exact_value.hpp"
// The levels and the hint lived here before: code that still looks for them here finds them.
#include "levels.hpp"
#include "rules.hpp"

namespace tolvane {

enum class ReviewMark {
    kept,       // a won position, and the move keeps it won
    gave_away,  // a won position, and the move loses it
    lost,       // played in a lost position
};
// "kept", "gave_away", "lost".
const char* mark_name(ReviewMark mark);

struct MoveReview {
    int move = 0;
    ReviewMark mark = ReviewMark::lost;
    std::vector<int> winning;  // the winning moves where it was played, ascending
};

struct GameReview {
    std::vector<MoveReview> moves;
    // Index in `moves` of each side's first "gave_away": [0] for the side that played the
    // first move, [1] for the other.
    std::array<std::optional<std::size_t>, 2> first_mistakes;
};

// Reviews `moves`, a legal game (or the start of one) on a board of `grid`.
GameReview review_game(int grid, const std::vector<int>& moves);

// 0 when the side that played the first move is losing after `moves` (with perfect play from
// there; the side without a move in a finished game), 1 when the other side is.
int losing_side(int grid, const std::vector<int>& moves);

}  // namespace tolvane
