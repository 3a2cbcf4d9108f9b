#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "puzzle_session.hpp"
#include "rules.hpp"
#include "rules_solver.hpp"

namespace tolvane {
namespace {

using Try = PuzzleSession::Try;
using State = PuzzleSession::State;

// The position after `moves` with its winning moves from the plain solver; board 20 after 14
// (the one losing first move) is won for the player to move.
PuzzleStart start_after(int grid, std::vector<int> moves) {
    rules::Solver solver(grid);
    const std::optional<std::vector<int>> winning = solver.winning_moves(moves);
    EXPECT_TRUE(winning && !winning->empty());
    return {grid, std::move(moves), winning.value_or(std::vector<int>{})};
}

// Plays the puzzle to its end with the first winning move each time, the computer's answers
// from perfect_reply, and checks every answer against the plain solver.
TEST(PuzzleSession, WinningMovesAnsweredPerfectlyAreSolvedAtTheLengthOrTheEnd) {
    for (const int length : {1, 2, 3, 50}) {
        SCOPED_TRACE(length);
        rules::Solver solver(20);
        PuzzleSession s(start_after(20, {14}), length);
        int played = 0;
        while (!s.over()) {
            ASSERT_EQ(s.state(), State::your_move);
            const int move = s.winning().front();
            const Try t = s.play(move);
            ++played;
            if (t == Try::solved) break;
            ASSERT_EQ(t, Try::won);
            ASSERT_EQ(s.state(), State::computer_moves);
            const std::optional<PuzzleReply> reply = perfect_reply(20, s.moves());
            ASSERT_TRUE(reply);
            // The computer is lost here: its answer loses, and the player's winning moves
            // after it are exactly the plain solver's.
            std::vector<int> after = s.moves();
            after.push_back(reply->move);
            EXPECT_EQ(solver.wins(after), std::optional<bool>(true));
            EXPECT_EQ(solver.winning_moves(after), std::optional(reply->winning));
            ASSERT_TRUE(s.answer(s.position_number(), *reply));
        }
        EXPECT_EQ(s.state(), State::solved);
        EXPECT_EQ(s.found(), played);
        // Solved at the length asked, or sooner when the game ended.
        EXPECT_TRUE(played == length ||
                    (played < length && solver.legal(s.moves()).empty()));
    }
}

TEST(PuzzleSession, AMoveThatDoesNotWinFailsAndKeepsThePositionWithItsWinningMoves) {
    const PuzzleStart start = start_after(20, {14});
    PuzzleSession s(start);
    const std::vector<int> legal = s.legal_moves();
    int losing = 0;
    for (int m : legal) {
        if (!std::binary_search(start.winning.begin(), start.winning.end(), m)) losing = m;
    }
    ASSERT_NE(losing, 0);
    EXPECT_EQ(s.play(losing), Try::failed);
    EXPECT_EQ(s.state(), State::failed);
    EXPECT_EQ(s.moves(), start.moves);
    EXPECT_EQ(s.winning(), start.winning);
    EXPECT_EQ(s.last_try(), losing);
    // Over: nothing more is played.
    EXPECT_EQ(s.play(start.winning.front()), Try::ignored);
}

TEST(PuzzleSession, IllegalMovesAndLateOrForeignAnswersChangeNothing) {
    PuzzleSession s(start_after(20, {14}));
    EXPECT_EQ(s.play(14), Try::ignored);  // played already
    EXPECT_EQ(s.play(5), Try::ignored);   // not connected to 14
    EXPECT_EQ(s.play(0), Try::ignored);
    EXPECT_EQ(s.state(), State::your_move);
    // No answer is taken on the player's turn.
    const PuzzleReply any{1, {}, false};
    EXPECT_FALSE(s.answer(s.position_number(), any));

    ASSERT_EQ(s.play(s.winning().front()), Try::won);
    const std::optional<PuzzleReply> reply = perfect_reply(20, s.moves());
    ASSERT_TRUE(reply);
    // An answer asked for an earlier position, and a move the rules refuse, are dropped.
    EXPECT_FALSE(s.answer(s.position_number() - 1, *reply));
    EXPECT_FALSE(s.answer(s.position_number(), PuzzleReply{14, reply->winning, false}));
    EXPECT_EQ(s.state(), State::computer_moves);
    EXPECT_TRUE(s.answer(s.position_number(), *reply));
    EXPECT_FALSE(s.answer(s.position_number(), *reply));  // once only
    EXPECT_EQ(s.last_reply(), reply->move);
    EXPECT_EQ(s.state(), State::your_move);
}

TEST(PuzzleSession, PerfectReplyOnEveryBoardIsLegalAndFindsNothingWhenTheGameIsOver) {
    // Board 20 finished: after 1 and a dead prime the next side has no move.
    EXPECT_FALSE(perfect_reply(20, {18, 1, 19}));
    for (const int grid : {20, 30, 40, 50, 100}) {
        SCOPED_TRACE(grid);
        const std::vector<int> moves = {grid == 40 ? 22 : 20};
        const std::optional<PuzzleReply> reply = perfect_reply(grid, moves);
        ASSERT_TRUE(reply);
        const std::vector<int> legal = rules::Solver(grid).legal(moves);
        EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), reply->move));
        EXPECT_FALSE(reply->finished);
    }
}

TEST(PuzzleGrades, FollowTheStreakWithinTheGrades) {
    const std::vector<std::pair<int, int>> cases = {
        {-1, MIN_PUZZLE_GRADE}, {0, MIN_PUZZLE_GRADE}, {1, MIN_PUZZLE_GRADE + 1},
        {MAX_PUZZLE_GRADE - 1, MAX_PUZZLE_GRADE}, {1000, MAX_PUZZLE_GRADE}};
    for (const auto& [streak, grade] : cases) EXPECT_EQ(grade_for_streak(streak), grade) << streak;
}

}  // namespace
}  // namespace tolvane
