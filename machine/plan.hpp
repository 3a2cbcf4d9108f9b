#pragma once

// The plan that wins: a pairing of the numbers still in play that the winning side follows by
// answering every number with its partner.
//
// The exact value (exact_value.hpp) reads the game after 1 and the dead primes aside as a walk on
// the divisibility graph of the numbers in play, and the side that moves to u wins exactly when
// some maximum matching of the remaining graph (u included) leaves u unmatched. Such a matching
// is a plan: whatever number w the opponent moves to from u is matched (else the moves played
// so far would be an augmenting path from u to w), so its partner is free and legal, and the
// same holds after every pair of moves. When u is covered by every maximum matching, any
// maximum matching is the plan of the opponent, whose first answer is u's partner. A move to 1
// is answered by any dead prime, which ends the game; that answer is no pair.
//
// Pure functions over positions, as exact_value.

#include <optional>
#include <utility>
#include <vector>

#include "outcome.hpp"
#include "rules.hpp"

namespace tolvane {

// Pairs [a, b] with a < b, ascending by a; each number in at most one pair.
using PlanPairs = std::vector<std::pair<int, int>>;

struct Plan {
    Outcome outcome = Outcome::lose;  // for the side to move
    // A winning move (the smallest); in a lost position the most resisting one (the smallest of
    // most_resisting_moves). None when the side to move has no legal move.
    std::optional<int> move;
    // The plan of the side that wins once `move` is played: the side to move in a won position,
    // the opponent in a lost one, whose first answer is then `move`'s partner. Empty when the
    // game ends with the answer (`move` is a dead prime after 1, or 1 itself).
    PlanPairs pairs;
    bool operator==(const Plan&) const = default;
};

// Time given to the choice of the most resisting move in a lost position (fight_back.hpp), where
// the lost subtree is too large to expand whole (board 100 early in the game); elsewhere it is
// exact and takes far less.
inline constexpr double PLAN_RESIST_SECONDS = 0.25;

// The plan of `state`. A position that legal play cannot produce gets lose, no move, no pairs,
// as exact_value. Boards below 4 (outside the walk) get no pairs.
Plan plan_for(const GameState& state, double resist_seconds = PLAN_RESIST_SECONDS);

// The plan of the side that wins once `move`, a legal move of `state`, is played: the mover's
// when `move` wins, the opponent's otherwise. Empty when `move` is not legal.
PlanPairs plan_after(const GameState& state, int move);

// `number`'s partner in `pairs`; none when it has none.
std::optional<int> partner(const PlanPairs& pairs, int number);

// What the plan answers to the opponent's last move in `state`: any dead prime after 1 (the
// smallest unplayed), else the last move's partner when it is legal. None when the plan has no
// legal answer (the position has left the plan) or no move was played.
std::optional<int> plan_answer(const GameState& state, const PlanPairs& pairs);

}  // namespace tolvane
