/*
 * Picks a move by exhaustive search on small positions and by a one-step count of replies on
 * larger ones. find_best_move first settles the reply to 1 and the case of an empty tree, then
 * lets calculate_max_depth decide which of the two runs. The search ranks moves by how long play
 * can last only when no tree move is proven to win. Both recursions add to thread-local counters,
 * so reset and read them on the searching thread.
 */
#include "engine_literal.hpp"

#include <algorithm>
#include <limits>

#include "random.hpp"

namespace tolvane::literal {
namespace {

thread_local NodeCounts counts;

bool is_unplayed(const GameState& state, int x) {
    const auto& moves = state.moves();
    return std::find(moves.begin(), moves.end(), x) == moves.end();
}

}  // namespace

NodeCounts node_counts() { return counts; }
void reset_node_counts() { counts = NodeCounts{}; }

long long gcd(long long a, long long b) {
    while (b != 0) {
        const long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Estimates the remaining length of play. Composites sharing a factor with the last move count
// singly, while 1 and the rest add at most one each. With n = 10 after 6, the composites 4, 8, 9
// and 10 give 4, the number 1 adds 1 and the primes together add 1: 6.
int calculate_max_depth(const GameState& state) {
    const int n = state.max_n();
    if (state.moves().empty()) return std::min(20, n / 2);
    const int last = *state.last_move();
    std::vector<int> unplayed;
    for (int x = 1; x <= n; ++x) {
        if (is_unplayed(state, x)) unplayed.push_back(x);
    }
    if (unplayed.empty()) return 0;
    if (unplayed.size() > 30) return std::min(20, static_cast<int>(unplayed.size()) / 2);
    int active = 0;
    bool other = false;
    bool one = false;
    for (int x : unplayed) {
        if (x == 1) {
            one = true;
        } else if (is_prime(x)) {
            other = true;
        } else if (gcd(x, last) > 1) {
            ++active;
        } else {
            other = true;
        }
    }
    return std::min(20, active + (one ? 1 : 0) + (other ? 1 : 0));
}

std::pair<std::optional<int>, double> heuristic_move_with_score(const GameState& state) {
    const std::vector<int> tree = state.available_moves();
    if (tree.empty()) return {std::nullopt, -1.0};
    const bool tight = tree.size() < 4;
    std::vector<std::pair<int, int>> counted;  // (replies, move), moves ascending
    for (int m : tree) {
        const int replies =
            static_cast<int>(state.copy_with_move(m, Player::HUMAN).available_moves().size());
        counted.emplace_back(replies, m);
    }
    // With fewer than four candidates the move leaving the fewest replies comes first, otherwise
    // the one leaving the most. The stable sort keeps ties ascending, so the smallest of them is
    // chosen.
    std::stable_sort(counted.begin(), counted.end(), [tight](const auto& a, const auto& b) {
        return tight ? a.first < b.first : a.first > b.first;
    });
    const int choice = counted.front().second;
    const int r = counted.front().first;
    return {choice, heuristic_grade(r, tree.size())};
}

// The reply count is tested first, so the number of candidates matters only from four replies up:
// 5 replies among 9 moves grade -0.3, among 2 moves -0.5, among 5 moves 0.0.
double heuristic_grade(int replies, std::size_t tree_moves) {
    double grade;
    if (replies == 0) {
        grade = 0.95;
    } else if (replies == 1) {
        grade = 0.7;
    } else if (replies <= 3) {
        grade = 0.4;
    } else if (tree_moves > 8) {
        grade = -0.3;
    } else if (tree_moves <= 2) {
        grade = -0.5;
    } else {
        grade = 0.0;
    }
    return std::clamp(grade, -0.99, 0.99);
}

// True means the side that chose the root move is proven to win; is_maximizing says that side is
// to move. Hitting the bound in an unfinished game gives false, so false can mean unproven. Before
// the bound, a side with an empty tree loses even if 1 is unplayed.
bool minimax_alpha_beta(const GameState& state, int depth, int max_depth, double alpha, double beta,
                        bool is_maximizing) {
    ++counts.win;
    if (depth >= max_depth || state.is_finished()) {
        return state.is_finished() && !is_maximizing;
    }
    if (is_maximizing) {
        for (int m : state.available_moves()) {
            // Qualified because argument-dependent lookup on GameState would also find
            // tolvane::minimax_alpha_beta and make the call ambiguous.
            if (literal::minimax_alpha_beta(state.copy_with_move(m, Player::HUMAN), depth + 1,
                                            max_depth, alpha, beta, false)) {
                return true;
            }
            alpha = std::max(alpha, 0.0);
            if (beta <= alpha) return false;
        }
        return false;
    }
    for (int m : state.available_moves()) {
        if (!literal::minimax_alpha_beta(state.copy_with_move(m, Player::IA), depth + 1, max_depth,
                                         alpha, beta, true)) {
            return false;
        }
        beta = std::min(beta, 1.0);
        if (beta <= alpha) return true;
    }
    return true;
}

int minimax_losing_depth(const GameState& state, int depth, int max_depth) {
    ++counts.resistance;
    if (depth >= max_depth) return depth;
    const std::vector<int> legal = state.get_all_legal_moves();
    if (legal.empty()) return depth;
    int best = depth;
    for (int m : legal) {
        int v = literal::minimax_losing_depth(state.copy_with_move(m, Player::IA), depth + 1,
                                              max_depth);
        // Keeps 1 from passing as long resistance: at depth 2, playing 1 and then a dead prime
        // ends at depth 4, less 5 is -1, and best stays 2.
        if (m == 1) v -= 5;
        if (v > best) best = v;
    }
    return best;
}

SearchResult minimax_search(const GameState& state, int max_depth) {
    const std::vector<int> tree = state.available_moves();
    if (tree.empty()) return {std::nullopt, Outcome::lose, {}};
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<int> winning;
    for (int m : tree) {
        if (literal::minimax_alpha_beta(state.copy_with_move(m, Player::HUMAN), 0, max_depth, -inf,
                                        inf, false)) {
            winning.push_back(m);
        }
    }
    if (!winning.empty()) return {random_choice(winning), Outcome::win, winning};
    // No win was proven within the bound, which is all that lose means below.
    int best = -1;
    std::vector<int> kept;
    for (int m : tree) {
        const int d =
            literal::minimax_losing_depth(state.copy_with_move(m, Player::HUMAN), 0, LOSING_DEPTH);
        if (d > best) {
            best = d;
            kept = {m};
        } else if (d == best) {
            kept.push_back(m);
        }
    }
    return {random_choice(kept), Outcome::lose, kept};
}

EngineResult find_best_move(int grid_size, const std::vector<int>& moves, double /*time_budget*/) {
    const GameState state(moves, grid_size, Player::IA);
    const int n = grid_size;
    if (!moves.empty() && moves.back() == 1) {
        std::vector<int> dead;
        // A dead prime has 2 * x > n, so nothing up to n / 2 can qualify. The list runs downwards.
        for (int x = n; x >= n / 2 + 1; --x) {
            if (is_unplayed(state, x) && is_dead_prime(x, n)) dead.push_back(x);
        }
        if (!dead.empty()) return {random_choice(dead), 1.0, dead};
    }
    if (state.available_moves().empty()) {
        if (is_unplayed(state, 1)) return {1, -0.9, {}};
        return {std::nullopt, -1.0, {}};
    }
    const int e = literal::calculate_max_depth(state);
    if (e <= 10) {
        SearchResult r = literal::minimax_search(state, e + 1);
        return {r.move, r.outcome == Outcome::win ? 1.0 : -1.0, std::move(r.moves)};
    }
    const auto [move, grade] = literal::heuristic_move_with_score(state);
    return {move, grade, std::vector<int>{}};
}

}  // namespace tolvane::literal
