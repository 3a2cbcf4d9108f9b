#pragma once

// What the exact values say about a game, for the player: the move the computer plays at a
// weaker level, a hint, and the review of every move played. Pure functions over positions;
// the window and the command-line tool use the same ones.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "exact_value.hpp"
#include "rules.hpp"

namespace tolvane {

// Levels of the computer: 1 (beginner) to 4 (expert, the default: the analyser's own move).
inline constexpr int MIN_LEVEL = 1;
inline constexpr int MAX_LEVEL = 4;
inline constexpr int DEFAULT_LEVEL = 4;

// In percent: how often the computer at `level` plays a winning move in a won position
// (50, 75, 90, 100). Levels outside 1..4 are read as the nearest one.
int level_keep_percent(int level);

// The move the computer at `level` plays in `state`, the analyser having chosen `answer`.
// Level 4 plays `answer` unchanged. Below it, a won position gets a winning move with the
// level's chance (`answer` when it wins) and otherwise a uniformly random legal move that does
// not win; a lost position gets one of the most resisting moves (`answer` when it is one).
// Every draw is fresh.
int move_at_level(const GameState& state, int answer, int level);

struct Hint {
    int move = 0;
    bool winning = false;  // false: every move loses, and this one resists longest
};
// A move to show the side to move: a winning one when there is one, else a most resisting
// one (drawn at random among equals). None when the side to move has no legal move.
std::optional<Hint> hint_for(const GameState& state);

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
