#include "puzzle.hpp"

#include <algorithm>
#include <cstddef>
#include <random>

#include "exact_value.hpp"
#include "levels.hpp"

namespace tolvane {
namespace {

// Games drawn for one puzzle at the most. The rarest grade (3 on board 20) comes about once in
// thirty games, and a game costs well under a millisecond.
constexpr int MAX_GAMES = 20'000;

int grade_of(const GameState& state, const ExactValue& value, const std::vector<int>& legal) {
    const std::vector<int>& moves = state.moves();
    if (value.outcome != Outcome::win || moves.empty() || moves.back() == 1) return 0;
    const std::size_t w = value.winning_moves.size();
    const std::size_t l = legal.size();
    // 1 always loses here: a puzzle needs another move that does.
    if (l < w + 2) return 0;
    if (2 * w >= l) return 1;
    return 3 * w >= l ? 2 : 3;
}

using Rng = std::mt19937_64;

// Uniform enough, and the same on every standard library (the distributions are not).
std::size_t draw(Rng& rng, std::size_t n) { return static_cast<std::size_t>(rng() % n); }

// The move of the computer at `level`, as move_at_level plays it, from the puzzle's own draws:
// in a won position a winning move with the level's chance, else a move that does not win; in
// a lost one a most resisting move.
int level_move(const ExactValue& value, const std::vector<int>& legal, int level, Rng& rng) {
    if (value.outcome == Outcome::win) {
        std::vector<int> losing;
        for (int m : legal) {
            if (!contains_sorted(value.winning_moves, m)) losing.push_back(m);
        }
        const bool keep = static_cast<int>(draw(rng, 100)) < level_keep_percent(level);
        const std::vector<int>& from = keep || losing.empty() ? value.winning_moves : losing;
        return from[draw(rng, from.size())];
    }
    const std::vector<int>& from = value.resisting_moves.empty() ? legal : value.resisting_moves;
    return from[draw(rng, from.size())];
}

}  // namespace

int puzzle_grade(const GameState& state) {
    return grade_of(state, exact_value(state), state.get_all_legal_moves());
}

std::optional<Puzzle> make_puzzle(int grid, int grade, std::uint64_t seed) {
    if (std::find(BOARD_SIZES.begin(), BOARD_SIZES.end(), grid) == BOARD_SIZES.end() ||
        grade < MIN_PUZZLE_GRADE || grade > MAX_PUZZLE_GRADE) {
        return std::nullopt;
    }
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(grid), static_cast<std::uint32_t>(grade)};
    Rng rng(seq);
    for (int game = 0; game < MAX_GAMES; ++game) {
        const int levels[2] = {MIN_LEVEL + static_cast<int>(draw(rng, MAX_LEVEL - MIN_LEVEL + 1)),
                               MIN_LEVEL + static_cast<int>(draw(rng, MAX_LEVEL - MIN_LEVEL + 1))};
        std::vector<Puzzle> found;
        std::vector<int> moves;
        while (true) {
            const GameState state(moves, grid);
            const std::vector<int> legal = state.get_all_legal_moves();
            if (legal.empty()) break;
            ExactValue value = exact_value(state);
            if (grade_of(state, value, legal) == grade) {
                found.push_back({grid, moves, grade, value.winning_moves});
            }
            moves.push_back(level_move(value, legal, levels[moves.size() % 2], rng));
        }
        if (!found.empty()) return found[draw(rng, found.size())];
    }
    return std::nullopt;
}

bool answer_wins(const GameState& state, int answer) {
    return contains_sorted(exact_value(state).winning_moves, answer);
}

}  // namespace tolvane
