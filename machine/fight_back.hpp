#pragma once

// How the side to move plays a lost position: the move that gives the opponent the most chances
// to go wrong.
//
// Against perfect play every move of a lost position loses, so the aim is an opponent that may
// err. In every position the winning side may play 1, which always loses, so an opponent that
// errs at all errs at each of its decisions with about the same chance, however many winning
// replies it has: what counts is how many decisions it still has to get right before the end.
// A move is worth the expected number of the opponent's decisions left after it, the opponent
// keeping its win by a winning move drawn uniformly among its winning moves, and the losing
// side again choosing its best move at each of its turns (an expectimax over the lost subtree:
// the losing side's every move, the winner's winning moves). A decision is a position where
// the opponent to move has a legal move that does not win; the count runs until the end.
//
// The same recursion with another count gives the chance of turning the game around against an
// opponent that keeps to a winning move with probability p at each decision: the chance after
// a decision is (1 - p) + p * (the mean over the winning replies).
//
// Where the lost subtree fits in the time given it is expanded whole, positions remembered, and
// the answer is exact. Where it does not (board 100 early in the game), each move the expansion
// did not finish gets sampled lines until the time runs out: the winner's replies drawn as
// above, the losing side's moves drawn among its legal moves other than 1, each line ending
// where the rest of its subtree is small enough to be expanded exactly. The sampled means are
// then compared with the exact values of the moves that finished. The best found so far is the
// answer when the time runs out.

#include <chrono>
#include <optional>
#include <vector>

#include "rules.hpp"

namespace tolvane {

struct FightBack {
    // The equally best moves, ascending (one move where a sampled estimate decided); empty when
    // the position is won or has no legal move.
    std::vector<int> moves;
    // Their worth: the expected decisions left to the opponent, or the chance of turning the
    // game around when an opponent's chance of keeping the win was given.
    double value = 0;
    // Whether the whole lost subtree was expanded (else sampled estimates decided).
    bool exact = false;
};

// For a lost position of legal play, on a board up to 127 (the caller knows it is lost from its
// exact value: nothing here checks it). `keeps`: the opponent's chance of playing a winning move
// at each decision; none counts the decisions. Pure apart from the sampling's draws. Two
// thousand positions are expanded before the clock is first read, so board 20's answer is the
// exact one however late; after them, never runs past `deadline` by more than one
// position's exact value.
FightBack fight_back(const GameState& state, std::chrono::steady_clock::time_point deadline,
                     std::optional<double> keeps = std::nullopt);

// The worth of one legal `move` of the lost position `state` by the same measure, worked out
// until `deadline` (its `moves` is that move alone; empty when it is not legal there).
FightBack move_worth(const GameState& state, int move,
                     std::chrono::steady_clock::time_point deadline,
                     std::optional<double> keeps = std::nullopt);

// The moves the side to move should choose among in `state` when it is lost, by the measure
// above with the decisions counted, worked out in at most `seconds`; empty when the position is
// won or finished. The computer draws its move among them.
std::vector<int> most_resisting_moves(const GameState& state, double seconds);

}  // namespace tolvane
