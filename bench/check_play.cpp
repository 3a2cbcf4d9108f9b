// The engine's play judged from outside: an exact solver written from the rules alone (plain
// search with a memo where it stays small, else maximum matchings of its own making), against
// the exact value, the engine's moves, the old choice and a random player. Prints tables.
//
//   check_play [--games N] [--part agree|blunders|match|resist|time]
//   (default: every part, 200 games per board between the two engines)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "brute_force.hpp"
#include "engine.hpp"
#include "exact_value.hpp"

using namespace tolvane;
using V = std::vector<int>;

namespace {

// Measures the engine against an independent exact solver and prints one table per part, with a
// row for each board size here. Positions come from play, which lets two player functions
// alternate and can record every position met. Judge tells who wins and with which moves: it asks
// the brute solver first and, when that runs over its budget, compares matching sizes. One
// generator with a fixed seed runs through main and is handed to every game, so the positions a
// part gets depend on the parts run before it.
constexpr int BOARDS[] = {20, 30, 40, 50, 100};

// ---- The independent judge -------------------------------------------------------------

// Maximum matching by Edmonds' blossom search, written here so that nothing is shared with the
// engine's matching.
int matching_size(const std::vector<std::vector<int>>& g) {
    // Needs a symmetric graph, each edge listed at both ends. match holds a vertex's partner or
    // -1, p the step back towards the root of the current search, and base the vertex that stands
    // for a contracted odd cycle.
    const int n = static_cast<int>(g.size());
    std::vector<int> match(n, -1), p(n), base(n);
    std::vector<char> used(n), blossom(n);
    // Climbs from a to the root by bases, marking them, then from b until a marked one turns up:
    // the point where the two branches join. The root is the one unmatched vertex in the tree,
    // which ends the first climb.
    auto lca = [&](int a, int b) {
        std::vector<char> seen(n, 0);
        while (true) {
            a = base[a];
            seen[a] = 1;
            if (match[a] == -1) break;
            a = p[match[a]];
        }
        while (true) {
            b = base[b];
            if (seen[b]) return b;
            b = p[match[b]];
        }
    };
    // Walks from v back to the cycle's base, flagging both ends of each matched pair, and sets p
    // the other way round the cycle, so that a path entering it can later leave in either
    // direction.
    auto mark = [&](int v, int b, int child) {
        while (base[v] != b) {
            blossom[base[v]] = blossom[base[match[v]]] = 1;
            p[v] = child;
            child = match[v];
            v = p[match[v]];
        }
    };
    // Grows an alternating tree from an unmatched root, breadth first, and returns the unmatched
    // vertex at the far end of an augmenting path, or -1. Each call starts a new tree; only match
    // carries over.
    auto find_path = [&](int root) {
        std::fill(used.begin(), used.end(), 0);
        std::fill(p.begin(), p.end(), -1);
        for (int i = 0; i < n; ++i) base[i] = i;
        used[root] = 1;
        std::vector<int> q = {root};
        for (std::size_t h = 0; h < q.size(); ++h) {
            const int v = q[h];
            for (int to : g[v]) {
                if (base[v] == base[to] || match[v] == to) continue;
                // The vertex already stands at an even distance from the root, so the edge closes
                // an odd cycle. In a triangle 0, 1, 2 with 1 and 2 matched and root 0, vertex 1 is
                // reached first and queues 2; the edge from 0 to 2 then finds p[1] set, and all
                // three shrink to base 0.
                if (to == root || (match[to] != -1 && p[match[to]] != -1)) {
                    const int cur = lca(v, to);
                    std::fill(blossom.begin(), blossom.end(), 0);
                    mark(v, cur, to);
                    mark(to, cur, v);
                    for (int i = 0; i < n; ++i) {
                        if (blossom[base[i]]) {
                            base[i] = cur;
                            // Inside the contracted cycle a vertex at odd distance can be reached
                            // by an even path too, so it now has edges to try.
                            if (!used[i]) {
                                used[i] = 1;
                                q.push_back(i);
                            }
                        }
                    }
                } else if (p[to] == -1) {
                    p[to] = v;
                    if (match[to] == -1) return to;
                    used[match[to]] = 1;
                    q.push_back(match[to]);
                }
            }
        }
        return -1;
    };
    int size = 0;
    for (int v = 0; v < n; ++v) {  // a greedy start, then augmenting paths
        for (int to : g[v]) {
            if (match[v] == -1 && match[to] == -1) {
                match[v] = to;
                match[to] = v;
                ++size;
            }
        }
    }
    // One pass is enough: a vertex with no augmenting path does not gain one when others are
    // matched later.
    for (int v = 0; v < n; ++v) {
        if (match[v] != -1) continue;
        int u = find_path(v);
        if (u == -1) continue;
        ++size;
        // Flips the path from its free end back to the root: u takes its parent pv, and pv's
        // former partner is the next to need one. The root had none, so next becomes -1 there.
        while (u != -1) {
            const int pv = p[u];
            const int next = match[pv];
            match[u] = pv;
            match[pv] = u;
            u = next;
        }
    }
    return size;
}

// A prime above half the board has no multiple on it, so 1 is its only neighbour: on board 20
// these are 11, 13, 17 and 19, while 7 still has 14.
bool dead(int n, int x) { return brute::prime(x) && 2 * x > n; }
bool linked(int a, int b) { return a % b == 0 || b % a == 0; }

// Exact play from the rules: the plain search while a query stays small, else the matching
// argument (a move to u wins exactly when the unplayed non-dead numbers, u included, keep their
// maximum matching size without u).
class Judge {
public:
    explicit Judge(int n) : n_(n), brute_(n, 20000) {}

    // Each is raised after the solver has returned or thrown, so a query that runs over budget is
    // counted under matching alone.
    long long by_search = 0, by_matching = 0;

    std::vector<int> legal(const V& moves) const { return brute_.legal(moves); }

    bool wins(const V& moves) {
        if (brute_.positions() > 3000000) brute_.forget();
        try {
            const bool w = brute_.wins(moves);
            ++by_search;
            return w;
        } catch (const brute::OverBudget&) {
        }
        ++by_matching;
        return !winning_by_matching(moves).empty();
    }

    V winning_moves(const V& moves) {
        if (brute_.positions() > 3000000) brute_.forget();
        try {
            V out = brute_.winning_moves(moves);
            ++by_search;
            return out;
        } catch (const brute::OverBudget&) {
        }
        ++by_matching;
        return winning_by_matching(moves);
    }

private:
    V winning_by_matching(const V& moves) {
        std::vector<char> played(static_cast<std::size_t>(n_) + 1, 0);
        for (int m : moves) played[static_cast<std::size_t>(m)] = 1;
        const int last = moves.empty() ? 0 : moves.back();
        V out;
        // After 1 every unplayed number is legal, and a dead prime wins at once, its one neighbour
        // being gone. On these boards such primes can be reached only from 1, so none has been
        // played yet: on board 20 the result is 11, 13, 17, 19.
        if (last == 1) {
            for (int x = 2; x <= n_; ++x) {
                if (dead(n_, x) && !played[static_cast<std::size_t>(x)]) out.push_back(x);
            }
            return out;
        }
        std::vector<int> free;
        // 1 is left out because playing it hands the opponent a dead prime and the game.
        for (int x = 2; x <= n_; ++x) {
            if (!played[static_cast<std::size_t>(x)] && !dead(n_, x)) free.push_back(x);
        }
        const int all = matching_size(graph(free, -1));
        for (std::size_t i = 0; i < free.size(); ++i) {
            const int u = free[i];
            const bool reachable = last == 0 ? u % 2 == 0 : linked(u, last);
            if (!reachable) continue;
            // With 3, 6 and 12 left, all linked, the size is 1, and without 6 it is still 1 from 3
            // and 12, so 6 wins: either reply leaves an answer. With only 3 and 6 left it falls
            // from 1 to 0, so 6 loses.
            if (matching_size(graph(free, static_cast<int>(i))) == all) out.push_back(u);
        }
        return out;
    }
    std::vector<std::vector<int>> graph(const std::vector<int>& free, int without) const {
        std::vector<std::vector<int>> g(free.size());
        for (std::size_t a = 0; a < free.size(); ++a) {
            for (std::size_t b = a + 1; b < free.size(); ++b) {
                // The vertex left out keeps its index but gets no edges, so it can't be matched
                // and the other indices stay valid; -1 leaves out none.
                if (static_cast<int>(a) == without || static_cast<int>(b) == without) continue;
                if (linked(free[a], free[b])) {
                    g[a].push_back(static_cast<int>(b));
                    g[b].push_back(static_cast<int>(a));
                }
            }
        }
        return g;
    }

    int n_;
    brute::Solver brute_;
};

// ---- Games ---------------------------------------------------------------------------------

using Player = std::optional<int> (*)(int, const V&, std::mt19937&);

std::optional<int> random_player(int n, const V& moves, std::mt19937& rng) {
    const V legal = GameState(moves, n).get_all_legal_moves();
    if (legal.empty()) return std::nullopt;
    return legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
}
std::optional<int> new_engine(int n, const V& moves, std::mt19937&) {
    return find_best_move(n, moves, 1.0).move;
}
std::optional<int> old_engine(int n, const V& moves, std::mt19937&) {
    return search_best_move(n, moves, 1.0).move;
}

// Plays from `moves` to the end; returns every position met and whether the side to move at
// the start won.
bool play(int n, V moves, Player first, Player second, std::mt19937& rng, std::vector<V>* seen) {
    // The side that can't move loses: no move on turn 1 means the second player is stuck, so the
    // result is true. The position is recorded before the move is asked for, so the final one,
    // with no legal move, is in seen too.
    for (int turn = 0;; ++turn) {
        if (seen) seen->push_back(moves);
        const std::optional<int> m = (turn % 2 == 0 ? first : second)(n, moves, rng);
        if (!m) return turn % 2 == 1;
        moves.push_back(*m);
    }
}

// Four moves to a phase, the last one open-ended: 13 moves give 3, 16 give 4 and 50 also give 4,
// which keeps the index within PHASES and the five counters.
int phase(const V& moves) { return std::min<int>(static_cast<int>(moves.size()) / 4, 4); }
const char* PHASES[] = {"0-3", "4-7", "8-11", "12-15", "16+"};

// For comparison: the legal move (1 only when alone) that leaves the smallest share of winning
// replies among the opponent's legal replies; ties to the smaller move.
int fewest_winning_share(int n, const V& moves) {
    // Needs at least one legal move, as front() is undefined on an empty list; main passes in
    // positions with two or more.
    const V legal = GameState(moves, n).get_all_legal_moves();
    int best = legal.front();
    double share = 2.0;
    for (int m : legal) {
        if (m == 1 && legal.size() > 1) continue;
        V next = moves;
        next.push_back(m);
        const GameState child(next, n);
        const double replies = static_cast<double>(child.get_all_legal_moves().size());
        const double s = replies == 0 ? 0.0 : exact_value(child).winning_moves.size() / replies;
        if (s < share) {
            share = s;
            best = m;
        }
    }
    return best;
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int games = 200;
    std::string part;  // one of agree, blunders, match, resist, time; all when empty
    // A flag at the end without a value is ignored. The number of games reaches only the match
    // part; the others use fixed sizes.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0) games = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--part") == 0) part = argv[i + 1];
    }
    std::mt19937 rng(2026);

    if (part.empty() || part == "agree") {
        std::printf("## Exact value against the judge (random games)\n\n");
        std::printf(
            "| board | positions | by plain search | by matching | 1 or a dead prime decides | "
            "disagreements |\n|---|---|---|---|---|---|\n");
        long long total_positions = 0, total_disagree = 0;
        for (int n : BOARDS) {
            Judge judge(n);
            long long positions = 0, special = 0, disagree = 0;
            const int random_games = n == 100 ? 220 : 300;
            for (int g = 0; g < random_games; ++g) {
                std::vector<V> seen;
                play(n, {}, random_player, random_player, rng, &seen);
                for (const V& moves : seen) {
                    const ExactValue v = exact_value(GameState(moves, n));
                    const V want = judge.winning_moves(moves);
                    // Both halves must hold: the same moves in the same order, and a win reported
                    // exactly when there is a winning move.
                    const bool agree =
                        v.winning_moves == want && (v.outcome == Outcome::win) == !want.empty();
                    ++positions;
                    disagree += !agree;
                    if (!agree) {
                        std::printf("DISAGREE %d:", n);
                        for (int m : moves) std::printf(" %d", m);
                        std::printf("\n");
                    }
                    const V legal = judge.legal(moves);
                    special += (!moves.empty() && moves.back() == 1) || legal.empty() ||
                               (legal.size() == 1 && legal[0] == 1);
                }
            }
            std::printf("| %d | %lld | %lld | %lld | %lld | %lld |\n", n, positions,
                        judge.by_search, judge.by_matching, special, disagree);
            total_positions += positions;
            total_disagree += disagree;
        }
        std::printf("\nTotal: %lld positions, %lld disagreements.\n\n", total_positions,
                    total_disagree);
    }
    if (part.empty() || part == "blunders") {
        std::printf("## Blunders of find_best_move (won positions turned into lost ones)\n\n");
        std::printf(
            "Positions from random games and from games between the new and the old engine.\n\n");
        std::printf(
            "| board | positions | won | blunders | by phase (won/blunders) "
            "|\n|---|---|---|---|---|\n");
        std::map<int, std::vector<V>> engine_positions;
        for (int n : BOARDS) {
            Judge judge(n);
            std::vector<V> positions;
            while (positions.size() < 2000) {
                play(n, {}, random_player, random_player, rng, &positions);
                play(n, {}, new_engine, old_engine, rng, &positions);
                play(n, {}, old_engine, new_engine, rng, &positions);
            }
            long long won = 0, blunders = 0;
            long long by_phase_won[5] = {}, by_phase_blunder[5] = {};
            for (const V& moves : positions) {
                if (!judge.wins(moves)) continue;
                ++won;
                ++by_phase_won[phase(moves)];
                const EngineResult r = find_best_move(n, moves, 1.0);
                V next = moves;
                if (r.move) next.push_back(*r.move);
                // After the move the opponent is to move, so a win for next is a win thrown away.
                const bool blunder = !r.move || judge.wins(next);
                blunders += blunder;
                by_phase_blunder[phase(moves)] += blunder;
            }
            std::printf("| %d | %zu | %lld | %lld |", n, positions.size(), won, blunders);
            for (int p = 0; p < 5; ++p)
                std::printf(" %s: %lld/%lld", PHASES[p], by_phase_won[p], by_phase_blunder[p]);
            std::printf(" |\n");
        }
    }
    if (part.empty() || part == "match") {
        std::printf(
            "\n## New engine against the old choice (%d games per board, each opening half)\n\n",
            games);
        std::printf(
            "| board | new wins opening | new wins second | new wins total |\n|---|---|---|---|\n");
        for (int n : BOARDS) {
            int first = 0, second = 0;
            // The halves are whole numbers: 5 games asked for gives 2 each way, and the total
            // printed is 4.
            for (int g = 0; g < games / 2; ++g) {
                first += play(n, {}, new_engine, old_engine, rng, nullptr);
                // play reports on the side that opens, here the old engine, so the result is
                // negated.
                second += !play(n, {}, old_engine, new_engine, rng, nullptr);
            }
            std::printf("| %d | %d/%d | %d/%d | %d/%d |\n", n, first, games / 2, second, games / 2,
                        first + second, 2 * (games / 2));
        }
    }
    if (part.empty() || part == "resist") {
        std::printf("\n## From lost positions against a uniformly random opponent\n\n");
        std::printf(
            "The computer's first move from the lost position is the most resisting one (new), "
            "the old choice, or for comparison the move leaving the smallest share of winning "
            "replies; after it the computer plays the new engine in all three. 20 playouts per "
            "position and choice, the same positions.\n\n");
        std::printf(
            "| board | lost positions | wins with the most resisting move | wins with the old "
            "choice | wins with the smallest share |\n|---|---|---|---|---|\n");
        for (int n : BOARDS) {
            Judge judge(n);
            std::vector<V> lost;
            while (lost.size() < 300) {
                std::vector<V> seen;
                play(n, {}, random_player, random_player, rng, &seen);
                for (const V& moves : seen) {
                    const V legal = judge.legal(moves);
                    // With a single legal move all three choices would be the same.
                    if (legal.size() >= 2 && !judge.wins(moves)) lost.push_back(moves);
                }
            }
            lost.resize(300);
            long long with_new = 0, with_old = 0, with_share = 0, played = 0;
            for (const V& moves : lost) {
                const EngineResult a = find_best_move(n, moves, 1.0);
                const EngineResult b = search_best_move(n, moves, 1.0);
                const int c = fewest_winning_share(n, moves);
                for (int k = 0; k < 20; ++k) {
                    for (auto [first, wins] :
                         {std::pair{*a.move, &with_new}, std::pair{*b.move, &with_old},
                          std::pair{c, &with_share}}) {
                        // The computer's choice is already on the board, so the random player
                        // moves first from here and the computer wins when play returns false.
                        V x = moves;
                        x.push_back(first);
                        *wins += !play(n, x, random_player, new_engine, rng, nullptr);
                    }
                    // Counts one round of all three choices, so it divides each of the sums: 300
                    // positions times 20 is 6,000.
                    ++played;
                }
            }
            std::printf("| %d | %zu | %.1f %% | %.1f %% | %.1f %% |\n", n, lost.size(),
                        100.0 * with_new / played, 100.0 * with_old / played,
                        100.0 * with_share / played);
        }
    }
    if (part.empty() || part == "time") {
        std::printf("\n## Time per call (ms), positions of random games\n\n");
        std::printf(
            "| board | positions | find_best_move median | worst | exact_value median | worst "
            "|\n|---|---|---|---|---|---|\n");
        for (int n : BOARDS) {
            std::vector<V> positions;
            while (positions.size() < 3000)
                play(n, {}, random_player, random_player, rng, &positions);
            std::vector<double> fbm, ev;
            for (const V& moves : positions) {
                // The fastest of three calls is kept, to shed delays caused by the rest of the
                // machine.
                double best_f = 1e300, best_e = 1e300;
                for (int rep = 0; rep < 3; ++rep) {
                    auto t = std::chrono::steady_clock::now();
                    (void)find_best_move(n, moves, 1.0);
                    best_f = std::min(best_f, ms_since(t));
                    t = std::chrono::steady_clock::now();
                    (void)exact_value(GameState(moves, n));
                    best_e = std::min(best_e, ms_since(t));
                }
                fbm.push_back(best_f);
                ev.push_back(best_e);
            }
            std::sort(fbm.begin(), fbm.end());
            std::sort(ev.begin(), ev.end());
            std::printf("| %d | %zu | %.4f | %.3f | %.4f | %.3f |\n", n, positions.size(),
                        fbm[fbm.size() / 2], fbm.back(), ev[ev.size() / 2], ev.back());
        }
    }
    return 0;
}
