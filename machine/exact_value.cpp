#include "exact_value.hpp"

#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/max_cardinality_matching.hpp>
#include <cstddef>

namespace tolvane {
namespace {

// Both directions of every edge: the matching search follows out-edges only. One block of
// memory per graph, where an adjacency list costs an allocation per edge.
using Graph = boost::compressed_sparse_row_graph<boost::directedS>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using IndexMap = boost::property_map<Graph, boost::vertex_index_t>::type;
using Finder = boost::edmonds_augmenting_path_finder<Graph, Vertex*, IndexMap>;
using Edges = std::vector<std::pair<Vertex, Vertex>>;
const Vertex NONE = boost::graph_traits<Graph>::null_vertex();

thread_local long long exact_values_counted = 0;

// Below this size 2 is a dead prime and an even first move, which the walk does not model.
constexpr int SMALLEST_WALK_BOARD = 4;

// Dead primes of board n, by number.
std::vector<char> dead_primes(int n) {
    std::vector<char> composite(static_cast<std::size_t>(n) + 1, 0);
    std::vector<char> dead(static_cast<std::size_t>(n) + 1, 0);
    for (int x = 2; x <= n; ++x) {
        if (composite[static_cast<std::size_t>(x)]) continue;
        for (long long y = 2LL * x; y <= n; y += x) composite[static_cast<std::size_t>(y)] = 1;
        dead[static_cast<std::size_t>(x)] = 2 * x > n;
    }
    return dead;
}

// The unplayed numbers 2..N that are not dead primes, as graph vertices.
struct Walk {
    std::vector<int> number;  // vertex -> number
    std::vector<int> vertex;  // number -> vertex, or -1
    Edges edges;              // sorted by source
    Graph graph;
};

Walk make_walk(int n, const std::vector<char>& played, const std::vector<char>& dead) {
    Walk w;
    w.vertex.assign(static_cast<std::size_t>(n) + 1, -1);
    for (int x = 2; x <= n; ++x) {
        if (!played[static_cast<std::size_t>(x)] && !dead[static_cast<std::size_t>(x)]) {
            w.vertex[static_cast<std::size_t>(x)] = static_cast<int>(w.number.size());
            w.number.push_back(x);
        }
    }
    // Each number's divisors and multiples, by counting first and filling in place.
    const std::size_t count = w.number.size();
    std::vector<std::size_t> start(count + 1, 0);
    const auto each_pair = [&](auto&& visit) {
        for (std::size_t a = 0; a < count; ++a) {
            const int x = w.number[a];
            for (int y = 2 * x; y <= n; y += x) {
                const int b = w.vertex[static_cast<std::size_t>(y)];
                if (b >= 0) visit(a, static_cast<std::size_t>(b));
            }
        }
    };
    each_pair([&](std::size_t a, std::size_t b) {
        ++start[a + 1];
        ++start[b + 1];
    });
    for (std::size_t v = 0; v < count; ++v) start[v + 1] += start[v];
    w.edges.resize(start[count]);
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    each_pair([&](std::size_t a, std::size_t b) {
        w.edges[fill[a]++] = {a, b};
        w.edges[fill[b]++] = {b, a};
    });
    w.graph = Graph(boost::edges_are_sorted, w.edges.begin(), w.edges.end(), count);
    return w;
}

// The walk's graph without the edges of `cut`.
Graph without_edges_of(const Walk& w, Vertex cut) {
    Edges kept;
    kept.reserve(w.edges.size());
    for (const auto& e : w.edges) {
        if (e.first != cut && e.second != cut) kept.push_back(e);
    }
    return Graph(boost::edges_are_sorted, kept.begin(), kept.end(), w.number.size());
}

// Completes `mate` to a maximum matching and returns, per vertex, whether some maximum matching
// misses it: the vertices left even by the search that finds no augmenting path.
std::vector<char> missable(const Graph& g, std::vector<Vertex>& mate) {
    Finder finder(g, mate.data(), boost::get(boost::vertex_index, g));
    while (finder.augment_matching()) {
    }
    finder.get_current_matching(mate.data());
    std::vector<int> state(boost::num_vertices(g));
    finder.get_vertex_state_map(state.data());
    std::vector<char> out(state.size());
    for (std::size_t v = 0; v < state.size(); ++v)
        out[v] = state[v] == boost::graph::detail::V_EVEN;
    return out;
}

// A first matching for the search to complete: each vertex with a free neighbour takes the first.
std::vector<Vertex> greedy_mate(const Graph& g) {
    std::vector<Vertex> mate(boost::num_vertices(g), NONE);
    for (Vertex v = 0; v < mate.size(); ++v) {
        if (mate[v] != NONE) continue;
        for (auto [a, end] = boost::adjacent_vertices(v, g); a != end; ++a) {
            if (mate[*a] == NONE) {
                mate[v] = *a;
                mate[*a] = v;
                break;
            }
        }
    }
    return mate;
}

// Keeps `m` among the moves that leave the opponent the fewest winning replies so far.
void keep_if_fewest(int m, int replies, ExactValue& out) {
    if (out.resisting_moves.empty() || replies < out.winning_replies) {
        out.winning_replies = replies;
        out.resisting_moves = {m};
    } else if (replies == out.winning_replies) {
        out.resisting_moves.push_back(m);
    }
}

// The opponent's winning replies after each move (vertices adjacent to `from`, or every even
// number for the first move), in a position that is lost: each move is covered by every maximum
// matching, so the matching without it stays maximum and one search marks the replies.
void resist(const Walk& w, const std::vector<Vertex>& mate, const std::vector<int>& moves,
            ExactValue& out) {
    for (int m : moves) {
        const Vertex u = static_cast<Vertex>(w.vertex[static_cast<std::size_t>(m)]);
        const Graph rest = without_edges_of(w, u);
        std::vector<Vertex> after = mate;
        const Vertex partner = after[u];
        if (partner != NONE) after[partner] = NONE;
        after[u] = NONE;
        const std::vector<char> miss = missable(rest, after);
        int replies = 0;
        for (auto [a, end] = boost::adjacent_vertices(u, w.graph); a != end; ++a)
            replies += miss[*a];
        keep_if_fewest(m, replies, out);
    }
}

// Plain search over the rules, for the boards the walk does not model.
bool wins_by_rules(const GameState& state) {
    for (int m : state.get_all_legal_moves()) {
        if (!wins_by_rules(state.copy_with_move(m, Player::IA))) return true;
    }
    return false;
}

ExactValue small_board_value(const GameState& state) {
    ExactValue out;
    const std::vector<int> legal = state.get_all_legal_moves();
    std::vector<int> replies;  // the opponent's winning replies after each legal move
    for (int m : legal) {
        const GameState child = state.copy_with_move(m, Player::IA);
        int count = 0;
        for (int r : child.get_all_legal_moves()) {
            count += !wins_by_rules(child.copy_with_move(r, Player::IA));
        }
        // No winning reply: the move wins.
        if (count == 0) out.winning_moves.push_back(m);
        replies.push_back(count);
    }
    if (!out.winning_moves.empty()) {
        out.outcome = Outcome::win;
        return out;
    }
    for (std::size_t i = 0; i < legal.size(); ++i) {
        if (legal[i] == 1 && legal.size() > 1) continue;
        keep_if_fewest(legal[i], replies[i], out);
    }
    return out;
}

int unplayed_dead_primes(int n, const std::vector<char>& played, const std::vector<char>& dead,
                         std::vector<int>* list) {
    int count = 0;
    for (int x = n / 2 + 1; x <= n; ++x) {
        if (!played[static_cast<std::size_t>(x)] && dead[static_cast<std::size_t>(x)]) {
            ++count;
            if (list) list->push_back(x);
        }
    }
    return count;
}

bool follows_the_rules(int n, const std::vector<int>& moves, const std::vector<char>& dead) {
    if (n < 1) return moves.empty();
    std::vector<char> played(static_cast<std::size_t>(n) + 1, 0);
    int last = 0;
    for (int m : moves) {
        if (m < 1 || m > n || played[static_cast<std::size_t>(m)]) return false;
        const bool is_dead = dead[static_cast<std::size_t>(m)];
        bool allowed;
        if (last == 0) {
            allowed = m % 2 == 0;
        } else if (m == 1) {
            allowed = true;
        } else if (last == 1 && unplayed_dead_primes(n, played, dead, nullptr) > 0) {
            allowed = is_dead;
        } else {
            allowed = !is_dead && connected(m, last);
        }
        if (!allowed) return false;
        played[static_cast<std::size_t>(m)] = 1;
        last = m;
    }
    return true;
}

}  // namespace

namespace {

// The value of a position of legal play on a board the walk models, with the resisting moves
// when `resisting` asks for them.
ExactValue walk_value(int n, const std::vector<char>& played, const std::vector<char>& dead,
                      int last, bool resisting) {
    ExactValue out;
    if (last == 1) {
        // Any dead prime leaves the side that played 1 without a move.
        unplayed_dead_primes(n, played, dead, &out.winning_moves);
        out.outcome = Outcome::win;
        return out;
    }
    if (last != 0 && played[1]) return out;  // a dead prime after 1: the game is over
    const Walk w = make_walk(n, played, dead);
    std::vector<Vertex> mate = greedy_mate(w.graph);
    const std::vector<char> miss = missable(w.graph, mate);
    std::vector<int> moves_here;  // the legal moves other than 1, ascending
    if (last == 0) {
        for (int x = 2; x <= n; x += 2) moves_here.push_back(x);
    } else {
        for (int x = 2; x <= n; ++x) {
            if (w.vertex[static_cast<std::size_t>(x)] >= 0 && connected(x, last))
                moves_here.push_back(x);
        }
    }
    for (int m : moves_here) {
        if (miss[static_cast<std::size_t>(w.vertex[static_cast<std::size_t>(m)])]) {
            out.winning_moves.push_back(m);
        }
    }
    if (!out.winning_moves.empty()) {
        out.outcome = Outcome::win;
        return out;
    }
    if (!resisting) return out;
    if (moves_here.empty()) {
        // Only 1 is left; the reply is any dead prime.
        out.resisting_moves = {1};
        out.winning_replies = unplayed_dead_primes(n, played, dead, nullptr);
        return out;
    }
    resist(w, mate, moves_here, out);
    return out;
}

// Dead primes by board, made once: the walk's callers ask many positions of one board.
const std::vector<char>& dead_primes_of(int n) {
    static constexpr int CACHED = 128;
    static const auto* boards = [] {
        auto* b = new std::vector<std::vector<char>>();
        for (int k = 0; k < CACHED; ++k) b->push_back(dead_primes(k));
        return b;
    }();
    if (n >= 0 && n < CACHED) return (*boards)[static_cast<std::size_t>(n)];
    thread_local std::vector<char> other;
    other = dead_primes(std::max(n, 0));
    return other;
}

}  // namespace

ExactValue exact_value(const GameState& state) {
    ++exact_values_counted;
    const int n = state.max_n();
    const std::vector<int>& moves = state.moves();
    const std::vector<char>& dead = dead_primes_of(n);
    if (!follows_the_rules(n, moves, dead)) return {};
    if (n < SMALLEST_WALK_BOARD) return small_board_value(state);
    std::vector<char> played(static_cast<std::size_t>(n) + 1, 0);
    for (int m : moves) played[static_cast<std::size_t>(m)] = 1;
    return walk_value(n, played, dead, moves.empty() ? 0 : moves.back(), true);
}

std::vector<int> winning_moves(int n, const std::vector<char>& played, int last) {
    if (n < SMALLEST_WALK_BOARD) {
        std::vector<int> moves;
        if (last != 0) {
            // Only the numbers matter to the rules, not their order but for the last one.
            for (int x = 1; x <= n; ++x) {
                if (played[static_cast<std::size_t>(x)] && x != last) moves.push_back(x);
            }
            moves.push_back(last);
        }
        return small_board_value(GameState(moves, n)).winning_moves;
    }
    return walk_value(n, played, dead_primes_of(n), last, false).winning_moves;
}

long long exact_values_on_this_thread() { return exact_values_counted; }

}  // namespace tolvane
