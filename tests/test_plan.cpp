// The plan: its cases at the edges of the rules, and plans followed against every reply on
// random games, judged by the plain solver (plan_check.hpp).
#include <gtest/gtest.h>

#include <random>

#include "plan.hpp"
#include "plan_check.hpp"

using namespace tolvane;

namespace {

struct Case {
    int grid;
    std::vector<int> moves;
    Outcome outcome;
    std::optional<int> move;
    bool no_pairs;
};

TEST(Plan, EdgesOfTheRules) {
    const std::vector<Case> cases = {
        // Only 1 is left: the opponent answers with a dead prime, no pair.
        {20, {14, 7}, Outcome::lose, 1, true},
        // After 1 any dead prime ends the game: the smallest is given.
        {20, {2, 1}, Outcome::win, 11, true},
        // A finished game, and sequences legal play cannot produce.
        {20, {2, 1, 19}, Outcome::lose, std::nullopt, true},
        {20, {3}, Outcome::lose, std::nullopt, true},
        {20, {4, 4}, Outcome::lose, std::nullopt, true},
        {20, {4, 40}, Outcome::lose, std::nullopt, true},
        // Boards below the walk's smallest.
        {3, {}, Outcome::win, 2, true},
        {2, {}, Outcome::lose, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plan_check::moves_text(c.grid, c.moves));
        const Plan plan = plan_for(GameState(c.moves, c.grid));
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_EQ(plan.move, c.move);
        EXPECT_EQ(plan.pairs.empty(), c.no_pairs);
    }
}

TEST(Plan, WonPositionLeavesItsMoveUnpairedAndLostOnePairsIt) {
    // Board 20 after 4: every move loses; after 8: 16 wins (among others).
    const Plan lost = plan_for(GameState({4}, 20));
    ASSERT_EQ(lost.outcome, Outcome::lose);
    ASSERT_TRUE(lost.move);
    EXPECT_TRUE(partner(lost.pairs, *lost.move));
    const Plan won = plan_for(GameState({}, 20));
    ASSERT_EQ(won.outcome, Outcome::win);
    ASSERT_TRUE(won.move);
    EXPECT_FALSE(partner(won.pairs, *won.move));
    EXPECT_EQ(plan_after(GameState({}, 20), *won.move), won.pairs);
    // Not a legal move: no plan.
    EXPECT_TRUE(plan_after(GameState({}, 20), 3).empty());
    EXPECT_TRUE(plan_after(GameState({4}, 20), 4).empty());
}

TEST(Plan, PartnerAndAnswer) {
    const PlanPairs pairs = {{2, 14}, {3, 9}, {5, 10}};
    EXPECT_EQ(partner(pairs, 14), 2);
    EXPECT_EQ(partner(pairs, 2), 14);
    EXPECT_EQ(partner(pairs, 9), 3);
    EXPECT_FALSE(partner(pairs, 7));
    EXPECT_FALSE(partner({}, 2));
    // The partner when legal; none when it is not (9 is no divisor or multiple of 10), when
    // there is none, or before any move.
    EXPECT_EQ(plan_answer(GameState({20, 10}, 20), pairs), 5);
    EXPECT_FALSE(plan_answer(GameState({18, 9}, 20), {{9, 18}}));  // 18 is played
    EXPECT_FALSE(plan_answer(GameState({6, 3, 9}, 20), pairs));  // 3 is played
    EXPECT_FALSE(plan_answer(GameState({16}, 20), pairs));
    EXPECT_FALSE(plan_answer(GameState({}, 20), pairs));
    // After 1 the smallest unplayed dead prime, whatever the pairs.
    EXPECT_EQ(plan_answer(GameState({2, 1}, 20), pairs), 11);
    EXPECT_EQ(plan_answer(GameState({2, 1}, 100), {}), 53);
}

// Every plan printed in every position of random games on boards 20 and 30, and near the end
// of games on the larger boards, followed against every reply.
TEST(Plan, WinsAgainstEveryReplyOnRandomGames) {
    plan_check::Counts c;
    std::mt19937_64 rng(20240525);
    struct Board {
        int n;
        int games;
        std::size_t from_end;  // the positions checked, counted back from the end; 0: all
        bool every_move;
    };
    for (const Board b : {Board{20, 12, 0, true}, Board{30, 6, 0, false}, Board{40, 4, 12, false},
                          Board{50, 4, 12, false}, Board{100, 3, 10, false}}) {
        for (int g = 0; g < b.games; ++g) {
            const std::vector<int> game = plan_check::random_game(b.n, rng);
            const std::size_t first =
                b.from_end == 0 || game.size() < b.from_end ? 0 : game.size() - b.from_end;
            for (std::size_t k = first; k <= game.size(); ++k) {
                const std::vector<int> moves(game.begin(), game.begin() + static_cast<long>(k));
                plan_check::check_position(b.n, moves, 2'000'000, 200'000, b.every_move, c);
            }
        }
    }
    for (const std::string& f : c.failed) ADD_FAILURE() << f;
    EXPECT_EQ(c.failures, 0);
    EXPECT_EQ(c.too_long, 0);
    EXPECT_GT(c.positions, 200);
    EXPECT_GT(c.values, 200);
}

}  // namespace
