#include "engine.hpp"

#include "engine_literal.hpp"

namespace tolvane {

long long gcd(long long a, long long b) { return literal::gcd(a, b); }
int calculate_max_depth(const GameState& state) { return literal::calculate_max_depth(state); }
std::pair<std::optional<int>, double> heuristic_move_with_score(const GameState& state) {
    return literal::heuristic_move_with_score(state);
}
EngineResult find_best_move(int grid_size, const std::vector<int>& moves, double time_budget) {
    return literal::find_best_move(grid_size, moves, time_budget);
}
SearchResult minimax_search(const GameState& state, int max_depth) {
    return literal::minimax_search(state, max_depth);
}
bool minimax_alpha_beta(const GameState& state, int depth, int max_depth, double alpha, double beta,
                        bool is_maximizing) {
    return literal::minimax_alpha_beta(state, depth, max_depth, alpha, beta, is_maximizing);
}
int minimax_losing_depth(const GameState& state, int depth, int max_depth) {
    return literal::minimax_losing_depth(state, depth, max_depth);
}
NodeCounts node_counts() { return literal::node_counts(); }
void reset_node_counts() { literal::reset_node_counts(); }

}  // namespace tolvane
