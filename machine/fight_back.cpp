#include "fight_back.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "exact_value.hpp"
#include "random.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

// Largest board the bit sets hold (numbers are their own bit index).
constexpr int MAX_N = 127;
// Positions one exact attempt per move may expand in the first round; each later round doubles it.
constexpr long long FIRST_ROUND_NODES = 2000;
// The share of the time the exact rounds may take before the sampling takes the rest.
constexpr double EXACT_SHARE = 0.5;
// Positions the exact rounds expand before they first look at the clock: every lost subtree of
// board 20 (585 at most, after 10), so that a small board's answer never depends on how busy
// the machine is; a few milliseconds on board 100.
constexpr long long CLOCK_FREE_NODES = 2000;
// Positions an exact attempt at the end of a sampled line may expand.
constexpr long long LEAF_NODES = 200;
// The clock is read once every so many positions.
constexpr int CLOCK_EVERY = 32;
// Values this close count as equal: sums of the same terms in another order differ in the last bits.
constexpr double TIE = 1e-9;
// The winning moves remembered for the sampled lines, at most.
constexpr std::size_t WINNERS_KEPT = 200000;

struct Pos {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    int last = 0;  // 0 before the first move
    bool operator==(const Pos&) const = default;

    bool has(int x) const { return x < 64 ? (lo >> x) & 1 : (hi >> (x - 64)) & 1; }
    Pos with(int x) const {
        Pos p = *this;
        if (x < 64) {
            p.lo |= std::uint64_t{1} << x;
        } else {
            p.hi |= std::uint64_t{1} << (x - 64);
        }
        p.last = x;
        return p;
    }
};

struct PosHash {
    std::size_t operator()(const Pos& p) const {
        std::uint64_t h = p.lo * 0x9E3779B97F4A7C15ULL;
        h ^= (p.hi + static_cast<std::uint64_t>(p.last)) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        h *= 0x94D049BB133111EBULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }
};

// An exact attempt ran out of positions or of time.
struct OutOfBudget {};

class Fighter {
public:
    Fighter(int n, Clock::time_point deadline, std::optional<double> keeps)
        : n_(n),
          deadline_(deadline),
          // After a decision: err + stay * (the mean over the winning replies).
          err_(keeps ? 1.0 - *keeps : 1.0),
          stay_(keeps ? *keeps : 1.0),
          rng_(random_index(SIZE_MAX)) {
        for (int x = 1; x <= n; ++x) dead_.push_back(is_dead_prime(x, n));
    }

    // Every legal move after `p`, ascending.
    std::vector<int> legal(const Pos& p) const {
        std::vector<int> out;
        if (p.last == 0) {
            for (int x = 2; x <= n_; x += 2) {
                if (!p.has(x)) out.push_back(x);
            }
            return out;
        }
        if (p.last == 1) {
            for (int x = 2; x <= n_; ++x) {
                if (!p.has(x) && dead(x)) out.push_back(x);
            }
            if (!out.empty()) return out;
        }
        if (!p.has(1)) out.push_back(1);
        for (int x = 2; x <= n_; ++x) {
            if (!p.has(x) && !dead(x) && x != p.last && connected(x, p.last)) out.push_back(x);
        }
        return out;
    }

    // Worth of the losing side's position `p`, expanded whole within `nodes` positions.
    double exact_losing(const Pos& p, long long nodes) {
        left_ = nodes;
        return losing(p);
    }
    double exact_winning(const Pos& p, long long nodes) {
        left_ = nodes;
        return winning(p);
    }
    bool out_of_time() const { return Clock::now() >= deadline_; }
    // Whether the positions expanded without the clock are spent.
    bool clock_free_spent() const { return expanded_ >= CLOCK_FREE_NODES; }
    // The sampling keeps to the clock from its first position.
    void set_deadline(Clock::time_point deadline) {
        deadline_ = deadline;
        expanded_ = CLOCK_FREE_NODES;
    }

    // One sampled line from the winner's position `p`: its worth; none when the time ran out
    // on the way and `may_stop`.
    std::optional<double> sample(Pos p, bool may_stop) {
        double base = 0;   // worth gathered on the line so far
        double scale = 1;  // the weight of what the rest of the line is worth
        while (true) {
            const std::vector<int>& wins = winners(p);
            if (wins.empty()) return base;  // not a won position: nothing to count
            if (decision(p, wins)) {
                base += scale * err_;
                scale *= stay_;
            }
            const Pos q = p.with(wins[std::uniform_int_distribution<std::size_t>(
                0, wins.size() - 1)(rng_)]);
            if (const auto known = memo_.find(q); known != memo_.end()) {
                return base + scale * known->second;
            }
            if (!too_big_.contains(q)) {
                try {
                    return base + scale * exact_losing(q, LEAF_NODES);
                } catch (const OutOfBudget&) {
                    too_big_.insert(q);
                }
            }
            std::vector<int> moves = legal(q);
            std::erase(moves, 1);  // 1 ends the line at once, worth nothing
            if (moves.empty()) return base;
            if (may_stop && out_of_time()) return std::nullopt;
            p = q.with(moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(rng_)]);
        }
    }

private:
    bool dead(int x) const { return dead_[static_cast<std::size_t>(x - 1)] != 0; }

    void tick() {
        if (--left_ < 0) throw OutOfBudget{};
        if (expanded_ < CLOCK_FREE_NODES) {
            ++expanded_;
            return;
        }
        if (++since_clock_ >= CLOCK_EVERY) {
            since_clock_ = 0;
            if (out_of_time()) throw OutOfBudget{};
        }
    }

    // The winning moves of the side to move at `p`, remembered.
    const std::vector<int>& winners(const Pos& p) {
        if (const auto it = winners_.find(p); it != winners_.end()) return it->second;
        if (winners_.size() >= WINNERS_KEPT) winners_.clear();
        std::vector<char> played(static_cast<std::size_t>(n_) + 1, 0);
        for (int x = 1; x <= n_; ++x) played[static_cast<std::size_t>(x)] = p.has(x);
        return winners_.emplace(p, winning_moves(n_, played, p.last)).first->second;
    }

    // Whether the winner at `p` has a legal move that does not win.
    bool decision(const Pos& p, const std::vector<int>& wins) const {
        return legal(p).size() > wins.size();
    }

    double losing(const Pos& p) {
        if (const auto it = memo_.find(p); it != memo_.end()) return it->second;
        tick();
        double best = 0;
        for (int m : legal(p)) {
            // After 1 the reply is a dead prime, and the game is over: worth nothing.
            if (m == 1 && p.last != 1) continue;
            best = std::max(best, winning(p.with(m)));
        }
        memo_.emplace(p, best);
        return best;
    }

    double winning(const Pos& p) {
        if (const auto it = memo_.find(p); it != memo_.end()) return it->second;
        tick();
        // Copied: the recursion below may clear the store of winning moves.
        const std::vector<int> wins = winners(p);
        double value = 0;
        if (!wins.empty()) {
            double sum = 0;
            for (int w : wins) sum += losing(p.with(w));
            const double mean = sum / static_cast<double>(wins.size());
            value = decision(p, wins) ? err_ + stay_ * mean : mean;
        }
        memo_.emplace(p, value);
        return value;
    }

    int n_;
    Clock::time_point deadline_;
    double err_;
    double stay_;
    std::mt19937_64 rng_;
    std::vector<char> dead_;  // by number - 1
    long long left_ = 0;
    long long expanded_ = 0;  // by the exact rounds, up to CLOCK_FREE_NODES
    int since_clock_ = 0;
    std::unordered_map<Pos, double, PosHash> memo_;  // exact worths only
    std::unordered_map<Pos, std::vector<int>, PosHash> winners_;
    std::unordered_set<Pos, PosHash> too_big_;  // line ends that outgrew LEAF_NODES
};

Pos position_of(const GameState& state) {
    Pos p;
    for (int m : state.moves()) p = p.with(m);
    return p;
}

}  // namespace

namespace {

// The best of `moves` (legal in `state`, 1 not among them). With `choosing` false the worth of
// a lone move is only told, briefly.
FightBack best_of(const GameState& state, const std::vector<int>& moves, Clock::time_point deadline,
                  std::optional<double> keeps, bool choosing) {
    const auto start = Clock::now();
    const auto exact_until = start + std::chrono::duration_cast<Clock::duration>(
                                         (deadline - start) * EXACT_SHARE);
    Fighter fighter(state.max_n(), exact_until, keeps);
    const Pos root = position_of(state);

    struct Candidate {
        int move;
        std::optional<double> exact;
        double sum = 0;
        long long lines = 0;
        double worth() const { return exact ? *exact : lines ? sum / static_cast<double>(lines) : 0; }
    };
    std::vector<Candidate> candidates;
    for (int m : moves) candidates.push_back({m, std::nullopt});

    // Exact rounds, each move with twice the positions of the round before, while they take no
    // more than their share of the time (the clock-free positions first, however late);
    // what a round finished is remembered for the next.
    bool all_exact = false;
    for (long long nodes = FIRST_ROUND_NODES; !all_exact; nodes *= 2) {
        all_exact = true;
        for (Candidate& c : candidates) {
            if (c.exact) continue;
            try {
                c.exact = fighter.exact_winning(root.with(c.move), nodes);
            } catch (const OutOfBudget&) {
                all_exact = false;
            }
        }
        // With nothing to choose, the worth is only told: one round is enough.
        if ((Clock::now() >= exact_until && fighter.clock_free_spent()) ||
            (candidates.size() == 1 && !choosing)) {
            break;
        }
    }

    // Sampled lines for the rest, one move at a time in turn, until the time runs out; one
    // line each at least, however late.
    if (!all_exact) {
        fighter.set_deadline(deadline);
        bool first = true;
        do {
            for (Candidate& c : candidates) {
                if (c.exact) continue;
                if (const auto worth = fighter.sample(root.with(c.move), !first)) {
                    c.sum += *worth;
                    ++c.lines;
                }
            }
            first = false;
        } while (!fighter.out_of_time() && (candidates.size() > 1 || choosing));
    }

    double best = -1;
    for (const Candidate& c : candidates) best = std::max(best, c.worth());
    const double tie = TIE * std::max(1.0, best);
    FightBack out{{}, best, all_exact};
    for (const Candidate& c : candidates) {
        if (c.worth() >= best - tie) out.moves.push_back(c.move);
    }
    // Sampled estimates hardly ever tie, and never exactly: where one is among the best, the
    // highest one alone is the answer.
    const auto sampled = [&](int m) {
        return !std::find_if(candidates.begin(), candidates.end(),
                             [m](const Candidate& c) { return c.move == m; })
                    ->exact;
    };
    if (std::any_of(out.moves.begin(), out.moves.end(), sampled)) {
        const auto top = std::max_element(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.worth() < b.worth(); });
        out.moves = {top->move};
    }
    return out;
}

}  // namespace

FightBack fight_back(const GameState& state, Clock::time_point deadline,
                     std::optional<double> keeps) {
    const int n = state.max_n();
    if (n < 1 || n > MAX_N) return {};
    std::vector<int> moves = Fighter(n, deadline, keeps).legal(position_of(state));
    if (moves.empty()) return {};
    if (moves.size() > 1) std::erase(moves, 1);  // worth nothing, where anything else is worth more
    if (moves == std::vector<int>{1}) return {moves, 0, true};
    return best_of(state, moves, deadline, keeps, false);
}

FightBack move_worth(const GameState& state, int move, Clock::time_point deadline,
                     std::optional<double> keeps) {
    const int n = state.max_n();
    if (n < 1 || n > MAX_N) return {};
    const std::vector<int> legal = Fighter(n, deadline, keeps).legal(position_of(state));
    if (!contains_sorted(legal, move)) return {};
    if (move == 1) return {{1}, 0, true};
    return best_of(state, {move}, deadline, keeps, true);
}

std::vector<int> most_resisting_moves(const GameState& state, double seconds) {
    if (exact_value(state).outcome != Outcome::lose) return {};
    const auto budget = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(seconds, 0.0)));
    return fight_back(state, Clock::now() + budget).moves;
}

}  // namespace tolvane
