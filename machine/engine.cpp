#include "engine.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "engine_literal.hpp"
#include "random.hpp"

namespace tolvane {
namespace {

// Largest board the bit sets hold (numbers are their own bit index).
constexpr int MAX_FAST_N = 127;
// Components up to this size are searched without the memo.
constexpr int SMALL_COMPONENT = 2;

// Inline bit count: without a popcount instruction in the target the library call is slow.
inline int popcount64(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

struct Bits {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;

    static Bits of(int x) {
        Bits b;
        b.set(x);
        return b;
    }
    void set(int x) {
        if (x < 64) {
            lo |= std::uint64_t{1} << x;
        } else {
            hi |= std::uint64_t{1} << (x - 64);
        }
    }
    bool test(int x) const { return x < 64 ? (lo >> x) & 1 : (hi >> (x - 64)) & 1; }
    bool any() const { return (lo | hi) != 0; }
    int count() const { return popcount64(lo) + popcount64(hi); }
    Bits operator&(Bits o) const { return {lo & o.lo, hi & o.hi}; }
    Bits operator|(Bits o) const { return {lo | o.lo, hi | o.hi}; }
    Bits operator~() const { return {~lo, ~hi}; }
    Bits& operator|=(Bits o) {
        lo |= o.lo;
        hi |= o.hi;
        return *this;
    }
    bool operator==(const Bits&) const = default;
    // Lowest member, removed; the set must not be empty.
    int pop() {
        if (lo != 0) {
            const int x = std::countr_zero(lo);
            lo &= lo - 1;
            return x;
        }
        const int x = 64 + std::countr_zero(hi);
        hi &= hi - 1;
        return x;
    }
};

// Connection masks of one board size, made once per size.
struct Board {
    int n = 0;
    Bits dead;                  // dead primes
    Bits plain;                 // 2..n without the dead primes: what tree moves are made of
    std::array<Bits, 128> adj;  // plain numbers connected to v, v excluded
};

const Board& board_for(int n) {
    static std::array<std::once_flag, MAX_FAST_N + 1> once;
    // Never destroyed: the analyser thread may still be searching while the process exits.
    static auto& boards = *new std::array<std::unique_ptr<Board>, MAX_FAST_N + 1>();
    std::call_once(once[static_cast<size_t>(n)], [n] {
        auto b = std::make_unique<Board>();
        b->n = n;
        for (int x = 1; x <= n; ++x) {
            if (is_dead_prime(x, n)) {
                b->dead.set(x);
            } else if (x >= 2) {
                b->plain.set(x);
            }
        }
        for (int v = 1; v <= n; ++v) {
            Bits m = b->plain;
            while (m.any()) {
                const int x = m.pop();
                if (x != v && connected(x, v)) b->adj[static_cast<size_t>(v)].set(x);
            }
        }
        boards[static_cast<size_t>(n)] = std::move(b);
    });
    return *boards[static_cast<size_t>(n)];
}

// Tree moves after `last`, which is on the board.
Bits tree_moves(const Board& b, Bits played, int last) {
    if (last == 1) {
        const Bits dead = b.dead & ~played;
        if (dead.any()) return dead;
    }
    return b.adj[static_cast<size_t>(last)] & ~played;
}

struct MemoEntry {
    Bits key;
    std::uint8_t last = 0;  // 0: empty slot
    std::int8_t value = 0;
    bool exact = false;
};

// Table space kept per thread, so that a search does not pay for fresh pages on every call.
struct MemoStorage {
    std::vector<MemoEntry> slots;
    std::vector<MemoEntry> spare;
    bool busy = false;
};

// Open-addressing memo keyed by a number set and a last move.
class Memo {
public:
    using Entry = MemoEntry;

    explicit Memo(MemoStorage& shared) {
        if (shared.busy) {
            own_ = std::make_unique<MemoStorage>();
            store_ = own_.get();
        } else {
            store_ = &shared;
        }
        store_->busy = true;
        reset(INITIAL);
    }
    ~Memo() { store_->busy = false; }
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;

    // The entry for the key, inserted empty-valued when missing (`fresh` tells which). The
    // reference stays valid until the next insertion that grows the table (`generation`).
    Entry& find(Bits key, int last, bool& fresh) {
        if (2 * (used_ + 1) > capacity_) grow();
        Entry* slots = store_->slots.data();
        size_t i = hash(key, last) & mask_;
        while (true) {
            Entry& e = slots[i];
            if (e.last == 0) {
                e.key = key;
                e.last = static_cast<std::uint8_t>(last);
                ++used_;
                fresh = true;
                return e;
            }
            if (e.last == last && e.key == key) {
                fresh = false;
                return e;
            }
            i = (i + 1) & mask_;
        }
    }

    int generation() const { return generation_; }

private:
    static constexpr size_t INITIAL = 256;

    static size_t hash(Bits key, int last) {
        std::uint64_t h = key.lo * 0x9E3779B97F4A7C15ULL;
        h ^= (key.hi + static_cast<std::uint64_t>(last)) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        h *= 0x94D049BB133111EBULL;
        h ^= h >> 32;
        return static_cast<size_t>(h);
    }

    void reset(size_t capacity) {
        if (store_->slots.size() < capacity) store_->slots.resize(capacity);
        std::fill_n(store_->slots.begin(), capacity, Entry{});
        capacity_ = capacity;
        mask_ = capacity - 1;
        used_ = 0;
    }

    void grow() {
        ++generation_;
        auto& spare = store_->spare;
        spare.assign(store_->slots.begin(),
                     store_->slots.begin() + static_cast<std::ptrdiff_t>(capacity_));
        reset(capacity_ * 2);
        Entry* slots = store_->slots.data();
        for (const Entry& e : spare) {
            if (e.last == 0) continue;
            size_t i = hash(e.key, e.last) & mask_;
            while (slots[i].last != 0) i = (i + 1) & mask_;
            slots[i] = e;
            ++used_;
        }
    }

    std::unique_ptr<MemoStorage> own_;  // only when the thread's storage is taken
    MemoStorage* store_;
    size_t capacity_ = 0;
    size_t mask_ = 0;
    size_t used_ = 0;
    int generation_ = 0;
};

thread_local std::array<MemoStorage, 3> memo_storage;

thread_local NodeCounts counts;

// One top-level search. Within it the depth of a position is fixed by how many numbers are
// played, so memo entries keyed by the whole played set need no depth.
class Search {
public:
    explicit Search(const Board& board)
        : b_(board),
          win_memo_(memo_storage[0]),
          full_memo_(memo_storage[1]),
          path_memo_(memo_storage[2]) {}
    ~Search() {
        counts.win += win_nodes_;
        counts.resistance += resistance_nodes_;
    }

    // Win search below a child of the root; `last` is on the board.
    bool win(Bits played, int last, int depth, int max_depth, bool is_maximizing) {
        ++win_nodes_;
        const Bits tree = tree_moves(b_, played, last);
        const bool finished = !tree.any() && played.test(1);
        if (depth >= max_depth || finished) return finished && !is_maximizing;
        if (!tree.any()) return !is_maximizing;
        bool fresh;
        Memo::Entry& e = win_memo_.find(played, last, fresh);
        if (!fresh) return e.value != 0;
        const int generation = win_memo_.generation();
        bool result = !is_maximizing;
        Bits rest = tree;
        while (rest.any()) {
            const int m = rest.pop();
            const bool child = win(played | Bits::of(m), m, depth + 1, max_depth, !is_maximizing);
            if (child == is_maximizing) {
                result = child;
                break;
            }
        }
        // `e` moved if the children grew the table.
        (win_memo_.generation() == generation ? e : win_memo_.find(played, last, fresh)).value =
            result ? 1 : 0;
        return result;
    }

    // Resistance value relative to the position's own depth, with `left` plies to the bound.
    int resistance(Bits played, int last, int left) {
        ++resistance_nodes_;
        if (left <= 0) return 0;
        if (last != 1 && (played.test(1) || (b_.dead & ~played).any())) {
            // A move to 1 then ends the line two plies later at a cost of 5, so it never
            // counts: the value is the longest path through the reachable plain numbers.
            const Bits free = b_.plain & ~played;
            return longest(last, reach(last, free), left);
        }
        bool fresh;
        Memo::Entry& e = full_memo_.find(played, last, fresh);
        if (!fresh) return e.value;
        const int generation = full_memo_.generation();
        Bits moves = tree_moves(b_, played, last);
        const bool one = !played.test(1);
        int best = 0;
        if (one) best = std::max(best, 1 + resistance(played | Bits::of(1), 1, left - 1) - 5);
        while (moves.any() && best < left) {
            const int m = moves.pop();
            best = std::max(best, 1 + resistance(played | Bits::of(m), m, left - 1));
        }
        (full_memo_.generation() == generation ? e : full_memo_.find(played, last, fresh)).value =
            static_cast<std::int8_t>(best);
        return best;
    }

private:
    // Plain numbers reachable from `from` through `free`.
    Bits reach(int from, Bits free) const {
        Bits seen;
        Bits frontier = b_.adj[static_cast<size_t>(from)] & free;
        while (frontier.any()) {
            seen |= frontier;
            Bits next;
            while (frontier.any()) next |= b_.adj[static_cast<size_t>(frontier.pop())];
            frontier = next & free & ~seen;
        }
        return seen;
    }

    // Longest path by plain enumeration: cheaper than the memo on a few numbers.
    int plain_longest(int last, Bits free, int cap) const {
        int best = 0;
        Bits moves = b_.adj[static_cast<size_t>(last)] & free;
        while (moves.any()) {
            const int m = moves.pop();
            Bits rest = free;
            rest.lo &= ~Bits::of(m).lo;
            rest.hi &= ~Bits::of(m).hi;
            best = std::max(best, 1 + (cap > 1 ? plain_longest(m, rest, cap - 1) : 0));
            if (best == cap) break;
        }
        return best;
    }

    // Longest path from `last` through its component `comp`, capped at `left`. A capped value
    // only says the path is at least that long, which the memo records.
    int longest(int last, Bits comp, int left) {
        ++resistance_nodes_;
        const int size = comp.count();
        const int cap = std::min(left, size);
        if (cap <= 1) return cap;  // comp is reachable, so one step is always possible
        const Bits first = b_.adj[static_cast<size_t>(last)] & comp;
        if (size <= SMALL_COMPONENT) return plain_longest(last, comp, cap);
        bool fresh;
        Memo::Entry& e = path_memo_.find(comp, last, fresh);
        if (!fresh) {
            if (e.exact) return std::min<int>(e.value, left);
            if (e.value >= left) return left;
        }
        const int generation = path_memo_.generation();
        int best = 0;
        Bits moves = first;
        while (moves.any()) {
            const int m = moves.pop();
            Bits rest = comp;
            rest.lo &= ~Bits::of(m).lo;
            rest.hi &= ~Bits::of(m).hi;
            const int v = 1 + longest(m, reach(m, rest), cap - 1);
            if (v > best) {
                best = v;
                if (best == cap) break;
            }
        }
        Memo::Entry& slot =
            path_memo_.generation() == generation ? e : path_memo_.find(comp, last, fresh);
        slot.value = static_cast<std::int8_t>(best);
        slot.exact = best < cap || cap == size;
        return best;
    }

    const Board& b_;
    Memo win_memo_;
    Memo full_memo_;
    Memo path_memo_;
    long long win_nodes_ = 0;
    long long resistance_nodes_ = 0;
};

bool fast_board(int n) { return n >= 1 && n <= MAX_FAST_N; }

Bits played_bits(const GameState& state) {
    Bits played;
    for (int m : state.moves()) {
        if (m >= 1 && m <= state.max_n()) played.set(m);
    }
    return played;
}

// Whether `moves` is a game played by the rules on a board the bit sets hold. Only such
// positions get the exact search: on others (numbers repeated or off the board, dead primes
// played out of turn) it can cost without bound.
bool legal_sequence(int n, const std::vector<int>& moves) {
    if (!fast_board(n)) return false;
    const Board& b = board_for(n);
    Bits played;
    int last = 0;
    for (int m : moves) {
        if (m < 1 || m > n || played.test(m)) return false;
        const bool allowed = last == 0 ? m % 2 == 0 : m == 1 || tree_moves(b, played, last).test(m);
        if (!allowed) return false;
        played.set(m);
        last = m;
    }
    return true;
}

// Resistance depths of the children of the root, all at depth 0 and sharing one memo.
std::vector<int> child_resistance(Search& search, Bits played, const std::vector<int>& tree,
                                  int bound) {
    std::vector<int> depths;
    depths.reserve(tree.size());
    for (int m : tree) depths.push_back(search.resistance(played | Bits::of(m), m, bound));
    return depths;
}

bool fast_bounds(double alpha, double beta) { return alpha <= 0.0 && beta >= 1.0; }

}  // namespace

// The estimate is cheap (one pass over the board): one implementation serves both engines.
long long gcd(long long a, long long b) { return literal::gcd(a, b); }

int calculate_max_depth(const GameState& state) { return literal::calculate_max_depth(state); }

namespace {

// (replies, move) for each tree move, in the heuristic's order of preference: the fewest replies
// first when fewer than four moves remain, the most otherwise; equal counts stay ascending.
std::vector<std::pair<int, int>> ranked_tree(const GameState& state) {
    const std::vector<int> tree = state.available_moves();
    const bool tight = tree.size() < 4;
    const bool fast = fast_board(state.max_n());
    const Bits played = fast ? played_bits(state) : Bits{};
    std::vector<std::pair<int, int>> ranked;
    ranked.reserve(tree.size());
    for (int m : tree) {
        const int replies =
            fast
                ? tree_moves(board_for(state.max_n()), played | Bits::of(m), m).count()
                : static_cast<int>(state.copy_with_move(m, Player::HUMAN).available_moves().size());
        ranked.emplace_back(replies, m);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [tight](const auto& a, const auto& b) {
        return tight ? a.first < b.first : a.first > b.first;
    });
    return ranked;
}

}  // namespace

std::pair<std::optional<int>, double> heuristic_move_with_score(const GameState& state) {
    if (!fast_board(state.max_n())) return literal::heuristic_move_with_score(state);
    const std::vector<std::pair<int, int>> ranked = ranked_tree(state);
    if (ranked.empty()) return {std::nullopt, -1.0};
    return {ranked.front().second, literal::heuristic_grade(ranked.front().first, ranked.size())};
}

std::vector<int> heuristic_order(const GameState& state) {
    std::vector<int> order;
    for (const auto& [replies, m] : ranked_tree(state)) order.push_back(m);
    return order;
}

bool minimax_alpha_beta(const GameState& state, int depth, int max_depth, double alpha, double beta,
                        bool is_maximizing) {
    // Other bounds can cut loops short, which only the step-by-step search reproduces.
    if (!fast_board(state.max_n()) || !fast_bounds(alpha, beta)) {
        return literal::minimax_alpha_beta(state, depth, max_depth, alpha, beta, is_maximizing);
    }
    ++counts.win;
    const bool finished = state.is_finished();
    if (depth >= max_depth || finished) return finished && !is_maximizing;
    Search search(board_for(state.max_n()));
    const Bits played = played_bits(state);
    for (int m : state.available_moves()) {
        const bool child =
            search.win(played | Bits::of(m), m, depth + 1, max_depth, !is_maximizing);
        if (child == is_maximizing) return child;
    }
    return !is_maximizing;
}

int minimax_losing_depth(const GameState& state, int depth, int max_depth) {
    if (!fast_board(state.max_n())) return literal::minimax_losing_depth(state, depth, max_depth);
    ++counts.resistance;
    if (depth >= max_depth) return depth;
    Search search(board_for(state.max_n()));
    const Bits played = played_bits(state);
    int best = depth;
    for (int m : state.get_all_legal_moves()) {
        int v = depth + 1 + search.resistance(played | Bits::of(m), m, max_depth - depth - 1);
        if (m == 1) v -= 5;
        best = std::max(best, v);
    }
    return best;
}

SearchResult minimax_search(const GameState& state, int max_depth) {
    if (!fast_board(state.max_n())) return literal::minimax_search(state, max_depth);
    const std::vector<int> tree = state.available_moves();
    if (tree.empty()) return {std::nullopt, Outcome::lose, {}};
    Search search(board_for(state.max_n()));
    const Bits played = played_bits(state);
    std::vector<int> winning;
    for (int m : tree) {
        if (search.win(played | Bits::of(m), m, 0, max_depth, false)) winning.push_back(m);
    }
    if (!winning.empty()) return {random_choice(winning), Outcome::win, winning};
    const std::vector<int> depths = child_resistance(search, played, tree, LOSING_DEPTH);
    int best = -1;
    std::vector<int> kept;
    for (size_t i = 0; i < tree.size(); ++i) {
        const int m = tree[i];
        const int d = depths[i];
        if (d > best) {
            best = d;
            kept = {m};
        } else if (d == best) {
            kept.push_back(m);
        }
    }
    return {random_choice(kept), Outcome::lose, kept};
}

namespace {

// How the search-and-heuristic selection decided.
enum class Path { answer_to_one, forced, search, heuristic, illegal };

EngineResult select(int grid_size, const std::vector<int>& moves, Path& path) {
    const GameState state(moves, grid_size, Player::IA);
    const int n = grid_size;
    std::vector<bool> played(static_cast<size_t>(std::max(n, 0)) + 2, false);
    for (int m : moves) {
        if (m >= 1 && m <= n) played[static_cast<size_t>(m)] = true;
    }
    if (!moves.empty() && moves.back() == 1) {
        std::vector<int> dead;
        for (int x = n; x >= n / 2 + 1; --x) {
            if (!played[static_cast<size_t>(x)] && is_dead_prime(x, n)) dead.push_back(x);
        }
        if (!dead.empty()) {
            path = Path::answer_to_one;
            return {random_choice(dead), 1.0, dead};
        }
    }
    path = Path::forced;
    if (state.available_moves().empty()) {
        if (!played[1]) return {1, -0.9, {}};
        return {std::nullopt, -1.0, {}};
    }
    // Positions legal play cannot produce get the cheap heuristic instead of the exact search.
    const int e = calculate_max_depth(state);
    const bool legal = legal_sequence(n, moves);
    if (e <= 10 && legal) {
        path = Path::search;
        SearchResult r = minimax_search(state, e + 1);
        return {r.move, r.outcome == Outcome::win ? 1.0 : -1.0, std::move(r.moves)};
    }
    path = legal ? Path::heuristic : Path::illegal;
    const auto [move, grade] = heuristic_move_with_score(state);
    return {move, grade, std::vector<int>{}};
}

}  // namespace

EngineResult search_best_move(int grid_size, const std::vector<int>& moves,
                              double /*time_budget*/) {
    Path path;
    return select(grid_size, moves, path);
}

std::vector<int> resistance_depths(const GameState& state, int bound) {
    const std::vector<int> tree = state.available_moves();
    if (!fast_board(state.max_n())) {
        std::vector<int> depths;
        for (int m : tree) {
            depths.push_back(
                literal::minimax_losing_depth(state.copy_with_move(m, Player::HUMAN), 0, bound));
        }
        return depths;
    }
    Search search(board_for(state.max_n()));
    return child_resistance(search, played_bits(state), tree, bound);
}

NodeCounts node_counts() { return counts; }
void reset_node_counts() { counts = NodeCounts{}; }

}  // namespace tolvane
