#pragma once

// The game straight from its rules, solved by plain search with a memo of positions: no
// shared code with the engine, so that it can judge it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tolvane::brute {

inline bool prime(int x) {
    if (x < 2) return false;
    for (int d = 2; d * d <= x; ++d) {
        if (x % d == 0) return false;
    }
    return true;
}

// Thrown when a search would keep more positions than the solver's budget.
struct OverBudget {};

class Solver {
public:
    // `budget`: the most new positions one query may add to the memo; beyond it the query throws
    // OverBudget (what the memo holds stays right: a value is kept only once it is known).
    explicit Solver(int n, std::size_t budget = SIZE_MAX) : n_(n), budget_(budget) {}

    // Every move the side to move may play after `moves`, ascending.
    std::vector<int> legal(const std::vector<int>& moves) const {
        Set played;
        for (int m : moves) played.add(m);
        return legal(played, moves.empty() ? 0 : moves.back());
    }

    // Whether the side to move after `moves` wins with best play.
    bool wins(const std::vector<int>& moves) {
        Set played;
        for (int m : moves) played.add(m);
        added_ = 0;
        return wins(played, moves.empty() ? 0 : moves.back());
    }

    // The moves that win, ascending.
    std::vector<int> winning_moves(const std::vector<int>& moves) {
        std::vector<int> out;
        for (int m : legal(moves)) {
            std::vector<int> next = moves;
            next.push_back(m);
            if (!wins(next)) out.push_back(m);
        }
        return out;
    }

    long long positions() const { return static_cast<long long>(memo_.size()); }
    void forget() { memo_.clear(); }

private:
    struct Set {
        std::uint64_t lo = 0, hi = 0;
        void add(int x) { (x < 64 ? lo : hi) |= std::uint64_t{1} << (x % 64); }
        bool has(int x) const { return ((x < 64 ? lo : hi) >> (x % 64)) & 1; }
    };
    struct Key {
        Set s;
        int last;
        bool operator==(const Key& o) const {
            return s.lo == o.s.lo && s.hi == o.s.hi && last == o.last;
        }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.s.lo * 31 + k.s.hi * 1000003 +
                                              static_cast<std::uint64_t>(k.last));
        }
    };

    bool dead(int x) const { return prime(x) && 2 * x > n_; }
    static bool linked(int a, int b) { return a % b == 0 || b % a == 0; }

    std::vector<int> legal(Set played, int last) const {
        std::vector<int> out;
        if (last == 0) {
            for (int x = 2; x <= n_; x += 2) out.push_back(x);
            return out;
        }
        std::vector<char> take(static_cast<std::size_t>(n_) + 1, 0);
        bool dead_left = false;
        for (int x = 2; x <= n_; ++x) dead_left = dead_left || (dead(x) && !played.has(x));
        for (int x = 1; x <= n_; ++x) {
            if (played.has(x)) continue;
            if (x == 1) {
                take[1] = 1;  // 1 at any turn after the first
            } else if (dead(x)) {
                take[static_cast<std::size_t>(x)] = last == 1 || linked(x, last);
            } else if (last == 1) {
                take[static_cast<std::size_t>(x)] = !dead_left;
            } else {
                take[static_cast<std::size_t>(x)] = linked(x, last);
            }
        }
        for (int x = 1; x <= n_; ++x) {
            if (take[static_cast<std::size_t>(x)]) out.push_back(x);
        }
        return out;
    }

    bool wins(Set played, int last) {
        const Key key{played, last};
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        bool win = false;
        for (int m : legal(played, last)) {
            Set next = played;
            next.add(m);
            if (!wins(next, m)) {
                win = true;
                break;
            }
        }
        if (++added_ > budget_) throw OverBudget{};
        memo_[key] = win;
        return win;
    }

    int n_;
    std::size_t budget_;
    std::size_t added_ = 0;
    std::unordered_map<Key, bool, Hash> memo_;
};

}  // namespace tolvane::brute
