// The choice in a lost position, judged by an expectimax over the plain solver's moves: the
// losing side's every legal move, the winner's winning moves drawn uniformly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

#include "exact_value.hpp"
#include "fight_back.hpp"
#include "rules_solver.hpp"

namespace tolvane {
namespace {

// Worths straight from the rules: `keeps` none counts the winner's decisions (positions where
// it has a move that does not win), else the chance that a winner keeping to a winning move
// with that probability at each decision gives the game away.
class Expectimax {
public:
    Expectimax(int n, std::optional<double> keeps) : solver_(n), keeps_(keeps) {}

    // The losing side to move after `moves`: each legal move's worth.
    std::map<int, double> moves_worth(const std::vector<int>& moves) {
        std::map<int, double> out;
        for (int m : solver_.legal(moves)) {
            std::vector<int> next = moves;
            next.push_back(m);
            out[m] = winner(next);
        }
        return out;
    }

private:
    double loser(const std::vector<int>& moves) {
        double best = 0;
        for (const auto& [m, worth] : moves_worth(moves)) best = std::max(best, worth);
        return best;
    }
    double winner(const std::vector<int>& moves) {
        const std::vector<int> wins = *solver_.winning_moves(moves);
        if (wins.empty()) return 0;
        double sum = 0;
        for (int w : wins) {
            std::vector<int> next = moves;
            next.push_back(w);
            sum += loser(next);
        }
        const double mean = sum / static_cast<double>(wins.size());
        if (solver_.legal(moves).size() == wins.size()) return mean;
        return keeps_ ? (1 - *keeps_) + *keeps_ * mean : 1 + mean;
    }

    rules::Solver solver_;
    std::optional<double> keeps_;
};

std::chrono::steady_clock::time_point in_seconds(double s) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(s));
}

// Lost positions of random games on small boards, late enough for the plain expectimax.
TEST(FightBack, TheBestMovesAndTheirWorthAgreeWithAPlainExpectimax) {
    std::mt19937 rng(5);
    int checked = 0;
    for (const int n : {12, 16, 20}) {
        for (const std::optional<double> keeps : {std::optional<double>(), std::optional(0.75)}) {
            rules::Solver solver(n);
            for (int game = 0; game < 30; ++game) {
                std::vector<int> moves;
                for (auto legal = solver.legal(moves); !legal.empty(); legal = solver.legal(moves)) {
                    // The plain expectimax has no memo: only the last dozen plies.
                    if (moves.size() >= 4 && !*solver.wins(moves) && legal.size() > 1) {
                        SCOPED_TRACE(::testing::Message() << "board " << n << " after "
                                                          << ::testing::PrintToString(moves));
                        const std::map<int, double> worth = Expectimax(n, keeps).moves_worth(moves);
                        double best = 0;
                        for (const auto& [m, w] : worth) best = std::max(best, w);
                        std::vector<int> best_moves;
                        for (const auto& [m, w] : worth) {
                            if (std::abs(w - best) < 1e-9) best_moves.push_back(m);
                        }
                        // With ample time, and already late: a small board's answer does not
                        // depend on the clock.
                        for (const double seconds : {10.0, -1.0}) {
                            const FightBack got =
                                fight_back(GameState(moves, n), in_seconds(seconds), keeps);
                            EXPECT_TRUE(got.exact) << seconds;
                            EXPECT_NEAR(got.value, best, 1e-9) << seconds;
                            EXPECT_EQ(got.moves, best_moves) << seconds;
                        }
                        ++checked;
                    }
                    std::vector<int> plain;
                    for (int m : legal) {
                        if (m != 1) plain.push_back(m);
                    }
                    if (plain.empty()) plain = legal;
                    moves.push_back(plain[std::uniform_int_distribution<std::size_t>(
                        0, plain.size() - 1)(rng)]);
                }
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(FightBack, NothingToChooseInWonOrFinishedPositionsAndOneOnlyMove) {
    // Board 20: the empty board is won, 2 1 19 is finished; after 14 7 only 1 is left.
    EXPECT_TRUE(most_resisting_moves(GameState({}, 20), 1.0).empty());
    EXPECT_TRUE(most_resisting_moves(GameState({2, 1, 19}, 20), 1.0).empty());
    EXPECT_EQ(most_resisting_moves(GameState({14, 7}, 20), 1.0), std::vector<int>{1});
}

// Out of time at once, the answer is still a legal move, and one.
TEST(FightBack, AnAnswerEvenWithNoTimeLeft) {
    // Board 100 after 4: lost for the side to move (4 is a winning opening), the subtree huge.
    const GameState state({4}, 100);
    ASSERT_EQ(exact_value(state).outcome, Outcome::lose);
    const FightBack got = fight_back(state, std::chrono::steady_clock::now());
    ASSERT_EQ(got.moves.size(), 1u);
    EXPECT_FALSE(got.exact);
    const std::vector<int> legal = state.get_all_legal_moves();
    EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), got.moves.front()));
    EXPECT_NE(got.moves.front(), 1);
}

}  // namespace
}  // namespace tolvane
