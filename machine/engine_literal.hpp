#pragma once

// Reference engine: the selection and search algorithms followed step by step on GameState
// values, without any cache. Slow; the fast engine is checked against it.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine_results.hpp"
#include "rules.hpp"

namespace tolvane::literal {

// Calls of the win search and of the resistance search on this thread since the last reset.
NodeCounts node_counts();
void reset_node_counts();

long long gcd(long long a, long long b);
int calculate_max_depth(const GameState& state);
std::pair<std::optional<int>, double> heuristic_move_with_score(const GameState& state);
// The heuristic's grade of a choice with `replies` tree moves left to the opponent, among
// `tree_moves` candidates.
double heuristic_grade(int replies, std::size_t tree_moves);

EngineResult find_best_move(int grid_size, const std::vector<int>& moves, double time_budget);
SearchResult minimax_search(const GameState& state, int max_depth);
bool minimax_alpha_beta(const GameState& state, int depth, int max_depth, double alpha, double beta,
                        bool is_maximizing);
int minimax_losing_depth(const GameState& state, int depth, int max_depth);

}  // namespace tolvane::literal
