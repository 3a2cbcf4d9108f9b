// Puzzles: the same for a seed, refused outside the ranges, and each one judged by the plain
// solver (puzzle_check.hpp) on a few seeds of every board and grade.
#include <gtest/gtest.h>

#include "puzzle.hpp"
#include "puzzle_check.hpp"

using namespace tolvane;

namespace {

TEST(Puzzle, SameForASeedAndFreshForAnother) {
    const auto a = make_puzzle(30, 2, 12345);
    ASSERT_TRUE(a);
    EXPECT_EQ(make_puzzle(30, 2, 12345), a);
    int differ = 0;
    for (std::uint64_t seed = 0; seed < 20; ++seed) differ += make_puzzle(30, 2, seed) != a;
    EXPECT_GE(differ, 15);
    // The largest seed is a seed like any other.
    EXPECT_TRUE(make_puzzle(20, 1, UINT64_MAX));
}

TEST(Puzzle, RangesAreRefused) {
    for (const auto& [grid, grade] : std::vector<std::pair<int, int>>{
             {25, 1}, {0, 1}, {101, 1}, {-20, 1}, {20, 0}, {20, MAX_PUZZLE_GRADE + 1}, {20, -1}}) {
        EXPECT_FALSE(make_puzzle(grid, grade, 1)) << grid << " " << grade;
    }
}

TEST(Puzzle, GradeOfPositionsThatAreNoPuzzle) {
    struct Case {
        std::vector<int> moves;
        int grade;
    };
    const std::vector<Case> cases = {
        {{}, 0},            // nothing played yet
        {{2, 1}, 0},        // straight after 1, every dead prime wins
        {{4}, 0},           // lost
        {{2, 1, 19}, 0},    // finished
        {{14, 7}, 0},       // only 1 left
        {{3}, 0},           // not legal play
        {{18, 3}, 3},       // only 9 wins among 1, 6, 9, 12, 15
        {{20, 5, 15, 3, 9, 18}, 2},  // 6 among 1, 2, 6
    };
    for (const Case& c : cases) {
        EXPECT_EQ(puzzle_grade(GameState(c.moves, 20)), c.grade)
            << c.moves.size();
    }
}

TEST(Puzzle, AnswerWins) {
    const GameState state({18, 3}, 20);
    EXPECT_TRUE(answer_wins(state, 9));
    EXPECT_FALSE(answer_wins(state, 6));
    EXPECT_FALSE(answer_wins(state, 1));
    EXPECT_FALSE(answer_wins(state, 7));    // not legal
    EXPECT_FALSE(answer_wins(state, 400));  // off the board
}

// A few seeds of every board and grade, each puzzle judged by the plain solver; the shares of
// winning moves fall from the easiest grade to the hardest.
TEST(Puzzle, WonAndGradedAsThePlainSolverFinds) {
    constexpr std::uint64_t SEEDS = 25;
    for (int grid : BOARD_SIZES) {
        brute::Solver solver(grid, 100'000);
        double previous_share = 2;
        for (int grade = MIN_PUZZLE_GRADE; grade <= MAX_PUZZLE_GRADE; ++grade) {
            puzzle_check::Counts c;
            for (std::uint64_t seed = 0; seed < SEEDS; ++seed) {
                const auto p = make_puzzle(grid, grade, seed * 7919 + 1);
                ASSERT_TRUE(p) << grid << " " << grade << " " << seed;
                // Boards 20 and 30 whole, the larger ones near the end or by their plans.
                puzzle_check::check(*p, grid, grade, solver, c, grid <= 30 ? grid : 24, 5'000);
                if (solver.positions() > 2'000'000) solver.forget();
            }
            for (const std::string& f : c.failed) ADD_FAILURE() << f;
            EXPECT_EQ(c.failures, 0);
            if (grid <= 30) {
                EXPECT_EQ(c.solved, c.puzzles) << grid << " " << grade;
            } else if (grid <= 50) {
                EXPECT_GT(c.solved + c.proved, c.puzzles / 2) << grid << " " << grade;
            }
            const double share = c.share_sum / static_cast<double>(c.puzzles);
            EXPECT_LT(share, previous_share) << grid << " " << grade;
            previous_share = share;
        }
    }
}

}  // namespace
