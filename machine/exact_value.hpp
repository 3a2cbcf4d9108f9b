#pragma once

// The exact value of a position over the full rules (1 and the dead primes included).
//
// Playing 1 always loses (the reply is a dead prime, after which nothing connects), and a dead
// prime connects only to 1, so the rest of the game is a walk on the divisibility graph of the
// unplayed numbers 2..N that are not dead primes, each number used once. On such a walk the side
// moving from v to u wins exactly when some maximum matching of the remaining graph (u included,
// v not) leaves u unmatched. One maximum matching therefore decides a position, and the
// augmenting-path search that proves it maximum marks every vertex a maximum matching can miss.

#include <vector>

#include "outcome.hpp"
#include "rules.hpp"

namespace tolvane {

// Exact value for the side to move, from the full legal moves of both sides (1 and the dead
// primes included).
struct ExactValue {
    Outcome outcome = Outcome::lose;   // win or lose for the side to move
    std::vector<int> winning_moves;    // ascending; empty when the position is lost
    std::vector<int> resisting_moves;  // lost position with a legal move: the legal moves after
                                       // which the opponent has the fewest winning replies,
                                       // ascending; empty otherwise
    // For each resisting move, the opponent's winning replies it leaves (the same count for all).
    int winning_replies = 0;
    bool operator==(const ExactValue&) const = default;
};

// Pure and thread-safe. Playing 1 counts as a resisting move only when it is the only legal move:
// every reply to it wins, while any other move leaves at least the losing reply 1.
// A position that legal play cannot produce (a number repeated or off the board, an odd first
// move, a dead prime out of turn) proves nothing: lose, both lists empty.
ExactValue exact_value(const GameState& state);

// The winning moves of the side to move (ascending) in a position of legal play, given by the
// numbers played (indexed by number, n + 1 of them) and the last move (0 before the first):
// what exact_value finds, without checking the game nor looking for resisting moves. For the
// searches that walk many positions of one game.
std::vector<int> winning_moves(int n, const std::vector<char>& played, int last);

// Calls of exact_value on the calling thread since it started (diagnostics: a turn computes
// the value once).
long long exact_values_on_this_thread();

}  // namespace tolvane
