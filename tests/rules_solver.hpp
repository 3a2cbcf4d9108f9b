#pragma once

// A plain solver of the game written from the rules alone, sharing nothing with the engine:
// every legal move of both sides tried, positions remembered. It judges the engine's values
// in tests and in the review and level checks of bench/.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tolvane::rules {

class Solver {
public:
    // `max_positions` bounds the positions remembered for one board; a question that needs
    // more gets no answer.
    explicit Solver(int n, std::size_t max_positions = 20'000'000) : n_(n), max_(max_positions) {}

    // Moves the side to move may play after `moves`, ascending.
    std::vector<int> legal(const std::vector<int>& moves) const {
        Pos p = make(moves);
        return legal(p);
    }

    // True when the side to move after `moves` wins with perfect play; none when the search
    // outgrew its bound.
    std::optional<bool> wins(const std::vector<int>& moves) {
        const Pos p = make(moves);
        overflow_ = false;
        const bool w = wins(p);
        if (overflow_) return std::nullopt;
        return w;
    }

    // The winning moves after `moves`, ascending; none when the search outgrew its bound.
    std::optional<std::vector<int>> winning_moves(const std::vector<int>& moves) {
        const Pos p = make(moves);
        overflow_ = false;
        std::vector<int> out;
        for (int m : legal(p)) {
            if (!wins(play(p, m))) out.push_back(m);
        }
        if (overflow_) return std::nullopt;
        return out;
    }

    // Forget what is remembered (a bound reached on one game must not hurt the next).
    void clear() { memo_.clear(); }

private:
    struct Pos {
        std::uint64_t lo = 0, hi = 0;  // numbers 0..63 and 64..127 played
        int last = 0;                  // 0 before the first move
    };
    struct Hash {
        std::size_t operator()(const Pos& p) const {
            return std::hash<std::uint64_t>()(p.lo * 0x9E3779B97F4A7C15ULL ^ p.hi) ^
                   static_cast<std::size_t>(p.last) * 1000003u;
        }
    };
    struct Eq {
        bool operator()(const Pos& a, const Pos& b) const {
            return a.lo == b.lo && a.hi == b.hi && a.last == b.last;
        }
    };

    static bool prime(int x) {
        if (x < 2) return false;
        for (int d = 2; d * d <= x; ++d) {
            if (x % d == 0) return false;
        }
        return true;
    }
    // A prime with no multiple on the board: playable only straight after 1.
    bool dead(int x) const { return prime(x) && 2 * x > n_; }
    static bool played(const Pos& p, int x) {
        return x < 64 ? (p.lo >> x) & 1 : (p.hi >> (x - 64)) & 1;
    }
    static Pos play(Pos p, int x) {
        if (x < 64) {
            p.lo |= std::uint64_t{1} << x;
        } else {
            p.hi |= std::uint64_t{1} << (x - 64);
        }
        p.last = x;
        return p;
    }
    Pos make(const std::vector<int>& moves) const {
        Pos p;
        for (int m : moves) p = play(p, m);
        return p;
    }

    std::vector<int> legal(const Pos& p) const {
        std::vector<int> out;
        for (int x = 1; x <= n_; ++x) {
            if (played(p, x)) continue;
            if (p.last == 0) {
                if (x % 2 == 0) out.push_back(x);
            } else if (p.last == 1) {
                if (dead(x)) out.push_back(x);
            } else if (x == 1) {
                out.push_back(x);
            } else if (!dead(x) && (x % p.last == 0 || p.last % x == 0)) {
                out.push_back(x);
            }
        }
        return out;
    }

    bool wins(const Pos& p) {
        if (overflow_) return false;
        if (auto it = memo_.find(p); it != memo_.end()) return it->second;
        bool w = false;
        for (int m : legal(p)) {
            if (!wins(play(p, m))) {
                w = true;
                break;
            }
        }
        if (memo_.size() >= max_) {
            overflow_ = true;
            return false;
        }
        memo_.emplace(p, w);
        return w;
    }

    int n_;
    std::size_t max_;
    bool overflow_ = false;
    std::unordered_map<Pos, bool, Hash, Eq> memo_;
};

}  // namespace tolvane::rules
