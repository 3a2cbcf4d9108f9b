#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_results.hpp"
#include "outcome.hpp"
#include "rules.hpp"

namespace tolvane {

long long gcd(long long a, long long b);
int calculate_max_depth(const GameState& state);
// Deterministic one-move grade; no randomness.
std::pair<std::optional<int>, double> heuristic_move_with_score(const GameState& state);
// The tree moves in the heuristic's order of preference (its choice first).
std::vector<int> heuristic_order(const GameState& state);

// Production engine (fast): the search below settled by the exact value (move_choice.cpp, where
// the computer's move is chosen). The answer to 1, the forced 1 and a win that the exact search
// finds are as in the reference engine; everywhere else in legal play the exact value decides:
// a won position gets a winning move (in the heuristic's order) with 1.0 and the winning moves;
// a lost one the move that fights back hardest (fight_back.hpp), drawn among the equally best,
// with -1.0 and those moves, within `time_budget` (at most half a second on the boards up to
// 50). Sequences legal play cannot produce get the heuristic's grade.
EngineResult find_best_move(int grid_size, const std::vector<int>& moves, double time_budget);
// The choice by the depth-limited search and the heuristic alone, as the reference engine makes
// it (fast): kept so that tests and benchmarks can hold the exact value's play against it.
EngineResult search_best_move(int grid_size, const std::vector<int>& moves, double time_budget);
SearchResult minimax_search(const GameState& state, int max_depth);
bool minimax_alpha_beta(const GameState& state, int depth, int max_depth, double alpha, double beta,
                        bool is_maximizing);
int minimax_losing_depth(const GameState& state, int depth, int max_depth);

// Resistance depth of the child of each tree move (ascending), at depth 0 with the given
// bound, as the root search computes them with LOSING_DEPTH.
std::vector<int> resistance_depths(const GameState& state, int bound);

// Search steps of the fast engine on this thread since the last reset (diagnostics only).
NodeCounts node_counts();
void reset_node_counts();

}  // namespace tolvane
