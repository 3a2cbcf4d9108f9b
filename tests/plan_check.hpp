#pragma once

// The plan judged from the rules alone: the side that the plan says wins answers every move of
// its opponent with the partner (any dead prime after 1), and every reply of the opponent, to
// the end of the game, is tried. The legal moves and the values come from the plain solver of
// brute_force.hpp, which shares nothing with the engine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "brute_force.hpp"
#include "plan.hpp"

namespace tolvane::plan_check {

struct Counts {
    long long positions = 0;   // plans checked
    double lines = 0;          // whole lines of play followed, every opponent reply tried
    long long followed = 0;    // distinct positions met while following them
    long long too_long = 0;    // plans not followed to the end within the bound
    long long failures = 0;
    long long values = 0;      // values the plain solver could finish, all agreeing unless failed
    std::vector<std::string> failed;  // the first few failures, as text
};

// Follows `pairs` for the winner from `moves` (the move just played, its answer due when
// `answer_due`). Returns the number of lines, or none when the plan fails somewhere or more
// than `bound` positions would be met.
class Follower {
public:
    Follower(int n, const PlanPairs& pairs, std::size_t bound)
        : n_(n), pairs_(pairs), bound_(bound), rules_(n) {}

    std::optional<double> lines(std::vector<int>& moves, bool answer_due) {
        return follow(moves, answer_due);
    }
    bool over_bound() const { return over_; }
    std::size_t met() const { return memo_.size(); }
    const std::string& why() const { return why_; }

private:
    bool dead(int x) const { return brute::prime(x) && 2 * x > n_; }

    std::optional<double> follow(std::vector<int>& moves, bool answer_due) {
        std::uint64_t lo = 0, hi = 0;
        for (int m : moves) (m < 64 ? lo : hi) |= std::uint64_t{1} << (m % 64);
        const Key key{lo, hi, moves.back() * 2 + (answer_due ? 1 : 0)};
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        if (memo_.size() >= bound_) {
            over_ = true;
            return std::nullopt;
        }
        std::optional<double> out;
        const std::vector<int> legal = rules_.legal(moves);
        if (answer_due) {
            const int last = moves.back();
            int answer = 0;
            if (last == 1) {
                for (int x : legal) {
                    if (dead(x)) answer = x;
                }
            } else if (const auto p = partner(pairs_, last)) {
                for (int x : legal) {
                    if (x == *p) answer = x;
                }
            }
            if (answer == 0) {
                fail(moves, "no legal answer");
                return std::nullopt;
            }
            moves.push_back(answer);
            out = follow(moves, false);
            moves.pop_back();
        } else if (legal.empty()) {
            out = 1.0;  // the opponent has no move: the plan has won this line
        } else {
            double sum = 0;
            for (int r : legal) {
                moves.push_back(r);
                const auto sub = follow(moves, true);
                moves.pop_back();
                if (!sub) return std::nullopt;
                sum += *sub;
            }
            out = sum;
        }
        if (out) memo_.emplace(key, *out);
        return out;
    }

    void fail(const std::vector<int>& moves, const char* what) {
        if (!why_.empty()) return;
        why_ = what;
        why_ += " after";
        for (int m : moves) why_ += " " + std::to_string(m);
    }

    int n_;
    const PlanPairs& pairs_;
    std::size_t bound_;
    brute::Solver rules_;
    struct Key {
        std::uint64_t lo, hi;
        int last_and_turn;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.lo * 0x9E3779B97F4A7C15ULL ^ k.hi) ^
                   static_cast<std::size_t>(k.last_and_turn) * 1000003u;
        }
    };
    std::unordered_map<Key, double, Hash> memo_;
    bool over_ = false;
    std::string why_;
};

inline std::string moves_text(int n, const std::vector<int>& moves) {
    std::string s = "board " + std::to_string(n) + ":";
    for (int m : moves) s += " " + std::to_string(m);
    return s;
}

inline void record_failure(Counts& c, std::string text) {
    ++c.failures;
    if (c.failed.size() < 10) c.failed.push_back(std::move(text));
}

// Checks the printed plan of a position and, for `every_move`, the plan after each legal move
// (a lost position is proved lost by a winning plan of the opponent after each of its moves).
// The value is held against the plain solver when it finishes within `value_budget` positions.
inline void check_position(int n, const std::vector<int>& moves, std::size_t follow_bound,
                           std::size_t value_budget, bool every_move, Counts& c) {
    const GameState state(moves, n);
    const Plan plan = plan_for(state);
    brute::Solver solver(n, value_budget);
    const std::vector<int> legal = solver.legal(moves);
    try {
        const bool wins = solver.wins(moves);
        ++c.values;
        if (wins != (plan.outcome == Outcome::win)) {
            record_failure(c, moves_text(n, moves) + ": value differs from the plain solver");
        }
    } catch (const brute::OverBudget&) {
    }
    if (legal.empty()) {
        if (plan.move) record_failure(c, moves_text(n, moves) + ": a move with no legal move");
        return;
    }
    if (!plan.move) {
        record_failure(c, moves_text(n, moves) + ": no move");
        return;
    }
    std::vector<int> to_check = {*plan.move};
    if (every_move) to_check = legal;
    for (int m : to_check) {
        bool known = false;
        for (int x : legal) known = known || x == m;
        if (!known) {
            record_failure(c, moves_text(n, moves) + ": move " + std::to_string(m) + " not legal");
            continue;
        }
        const PlanPairs pairs = m == *plan.move ? plan.pairs : plan_after(state, m);
        // Each number at most once, pairs ascending and in play.
        std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
        for (int x : moves) seen[static_cast<std::size_t>(x)] = 1;
        int previous = 0;
        bool sound = true;
        for (const auto& [a, b] : pairs) {
            sound = sound && a > previous && a < b && b <= n && !seen[static_cast<std::size_t>(a)] &&
                    !seen[static_cast<std::size_t>(b)];
            if (sound) seen[static_cast<std::size_t>(a)] = seen[static_cast<std::size_t>(b)] = 1;
            previous = a;
        }
        if (!sound) {
            record_failure(c, moves_text(n, moves) + ": pairs malformed");
            continue;
        }
        // Who wins after m, by the plan: the mover when m is the printed winning move or a
        // move the plan's matching misses.
        const bool mover_wins =
            m == *plan.move ? plan.outcome == Outcome::win : !partner(pairs, m).has_value() && m != 1;
        std::vector<int> line = moves;
        line.push_back(m);
        Follower f(n, pairs, follow_bound);
        const auto lines = f.lines(line, !mover_wins);
        ++c.positions;
        if (f.over_bound()) {
            ++c.too_long;
            continue;
        }
        if (!lines) {
            record_failure(c, moves_text(n, moves) + ": plan after " + std::to_string(m) +
                                  " fails: " + f.why());
            continue;
        }
        c.lines += *lines;
        c.followed += static_cast<long long>(f.met());
    }
}

// A random game from the rules: a uniform legal move, 1 only when it is the only one.
inline std::vector<int> random_game(int n, std::mt19937_64& rng) {
    brute::Solver rules(n);
    std::vector<int> moves;
    while (true) {
        std::vector<int> legal = rules.legal(moves);
        if (legal.empty()) return moves;
        if (legal.size() > 1 && legal.front() == 1) legal.erase(legal.begin());
        moves.push_back(legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)]);
    }
}

}  // namespace tolvane::plan_check
