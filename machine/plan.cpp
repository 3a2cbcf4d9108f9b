#include "plan.hpp"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/max_cardinality_matching.hpp>
#include <cstddef>

#include "exact_value.hpp"
#include "fight_back.hpp"

namespace tolvane {
namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// Below this size 2 is a dead prime and an even first move, which the walk does not model.
constexpr int SMALLEST_WALK_BOARD = 4;

// Numbers played, by number; numbers off the board are left out (they prove nothing).
std::vector<char> played_numbers(const GameState& state) {
    const int n = std::max(state.max_n(), 0);
    std::vector<char> played(static_cast<std::size_t>(n) + 1, 0);
    for (int m : state.moves()) {
        if (m >= 1 && m <= n) played[static_cast<std::size_t>(m)] = 1;
    }
    return played;
}

// A maximum matching of the walk: the unplayed numbers 2..N that are not dead primes, without
// `left_out` (0 for none). The pairs come out ascending, the smaller number first.
PlanPairs maximum_matching(int n, const std::vector<char>& played, int left_out) {
    std::vector<int> number;
    std::vector<int> vertex(static_cast<std::size_t>(n) + 1, -1);
    for (int x = 2; x <= n; ++x) {
        if (!played[static_cast<std::size_t>(x)] && x != left_out && !is_dead_prime(x, n)) {
            vertex[static_cast<std::size_t>(x)] = static_cast<int>(number.size());
            number.push_back(x);
        }
    }
    Graph g(number.size());
    for (std::size_t a = 0; a < number.size(); ++a) {
        for (int y = 2 * number[a]; y <= n; y += number[a]) {
            const int b = vertex[static_cast<std::size_t>(y)];
            if (b >= 0) boost::add_edge(a, static_cast<Vertex>(b), g);
        }
    }
    std::vector<Vertex> mate(number.size());
    // The search's own result needs no second proof: the exact value rests on the same one.
    boost::matching<Graph, Vertex*, boost::property_map<Graph, boost::vertex_index_t>::type,
                    boost::edmonds_augmenting_path_finder, boost::extra_greedy_matching,
                    boost::no_matching_verifier>(g, mate.data(),
                                                 boost::get(boost::vertex_index, g));
    PlanPairs pairs;
    const Vertex none = boost::graph_traits<Graph>::null_vertex();
    for (Vertex v = 0; v < mate.size(); ++v) {
        if (mate[v] != none && v < mate[v]) pairs.emplace_back(number[v], number[mate[v]]);
    }
    return pairs;
}

// Whether the game ends with `move` or its answer, leaving nothing to pair: after 1 the answer
// is a dead prime, and a dead prime after 1 ends the game itself.
bool nothing_to_pair(int n, int last, int move) {
    return n < SMALLEST_WALK_BOARD || move == 1 || last == 1;
}

int last_of(const GameState& state) { return state.moves().empty() ? 0 : state.moves().back(); }

}  // namespace

Plan plan_for(const GameState& state, double resist_seconds) {
    const ExactValue value = exact_value(state);
    Plan plan;
    plan.outcome = value.outcome;
    if (!value.winning_moves.empty()) {
        plan.move = value.winning_moves.front();
    } else if (!value.resisting_moves.empty()) {
        // Every move loses: any maximum matching is the opponent's plan, whichever is chosen.
        const std::vector<int> resisting = most_resisting_moves(state, resist_seconds);
        plan.move = resisting.empty() ? value.resisting_moves.front() : resisting.front();
    } else {
        return plan;
    }
    if (nothing_to_pair(state.max_n(), last_of(state), *plan.move)) return plan;
    // A winning move is missed by some maximum matching: one without it is as large. A losing
    // one is covered by all of them, and the opponent answers it with its partner.
    const bool wins = value.outcome == Outcome::win;
    plan.pairs = maximum_matching(state.max_n(), played_numbers(state), wins ? *plan.move : 0);
    return plan;
}

PlanPairs plan_after(const GameState& state, int move) {
    if (!state.is_legal(move)) return {};
    const int n = state.max_n();
    if (nothing_to_pair(n, last_of(state), move)) return {};
    const std::vector<char> played = played_numbers(state);
    PlanPairs without = maximum_matching(n, played, move);
    PlanPairs with = maximum_matching(n, played, 0);
    // As large without the move as with it: some maximum matching misses the move, which wins.
    return without.size() == with.size() ? without : with;
}

std::optional<int> partner(const PlanPairs& pairs, int number) {
    for (const auto& [a, b] : pairs) {
        if (a == number) return b;
        if (b == number) return a;
    }
    return std::nullopt;
}

std::optional<int> plan_answer(const GameState& state, const PlanPairs& pairs) {
    if (state.moves().empty()) return std::nullopt;
    const int last = state.moves().back();
    if (last == 1) {
        const std::vector<int> legal = state.get_all_legal_moves();
        if (!legal.empty() && is_dead_prime(legal.front(), state.max_n())) return legal.front();
        return std::nullopt;
    }
    const std::optional<int> answer = partner(pairs, last);
    if (answer && state.is_legal(*answer)) return answer;
    return std::nullopt;
}

}  // namespace tolvane
