#include "puzzle_source.hpp"

#include <cstdlib>
#include <random>
#include <vector>

#include "exact_value.hpp"
#include "rules.hpp"

namespace tolvane {

namespace {

// Random games tried before the nearest grade is taken.
constexpr int GAMES_PER_DRAW = 40;

template <class T>
const T& pick(const std::vector<T>& items, std::mt19937_64& random) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

}  // namespace

int puzzle_grade(std::size_t winning, std::size_t legal) {
    if (2 * winning > legal) return 1;
    if (5 * winning > legal) return 2;
    return 3;
}

std::optional<DrawnPuzzle> draw_puzzle(int grid, int grade, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::optional<DrawnPuzzle> nearest;
    for (int game = 0; game < GAMES_PER_DRAW; ++game) {
        // Each side keeps a won position with its own chance, as the levels do.
        std::uniform_real_distribution<double> chance(0.5, 1.0);
        const double keep[2] = {chance(random), chance(random)};
        std::vector<int> moves;
        std::vector<DrawnPuzzle> found;
        for (;;) {
            const GameState position(moves, grid);
            const std::vector<int> legal = position.get_all_legal_moves();
            if (legal.empty()) break;
            const ExactValue value = exact_value(position);
            // The first two moves are anybody's opening, and after 1 every dead prime wins:
            // puzzles start later, where some legal move does not win.
            if (moves.size() >= 2 && moves.back() != 1 && value.outcome == Outcome::win &&
                value.winning_moves.size() < legal.size()) {
                found.push_back({{grid, moves, value.winning_moves},
                                 puzzle_grade(value.winning_moves.size(), legal.size())});
            }
            const bool keeps = !value.winning_moves.empty() &&
                               std::bernoulli_distribution(keep[moves.size() % 2])(random);
            moves.push_back(pick(keeps ? value.winning_moves : legal, random));
        }
        std::vector<DrawnPuzzle> of_grade;
        for (const DrawnPuzzle& p : found) {
            if (p.grade == grade) of_grade.push_back(p);
            if (!nearest || std::abs(p.grade - grade) < std::abs(nearest->grade - grade)) nearest = p;
        }
        if (!of_grade.empty()) return pick(of_grade, random);
    }
    return nearest;
}

}  // namespace tolvane
