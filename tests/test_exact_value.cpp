// The exact value against a plain search from the rules: board 20 whole, the other boards near
// the end of random games, where 1 and the dead primes decide.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brute_force.hpp"
#include "exact_value.hpp"

using namespace tolvane;
using V = std::vector<int>;

namespace {

// What the value must be, by the plain search: the winning moves, or the legal moves that leave
// the fewest winning replies (1 only when nothing else is legal).
ExactValue expected(brute::Solver& solver, const V& moves) {
    ExactValue out;
    out.winning_moves = solver.winning_moves(moves);
    if (!out.winning_moves.empty()) {
        out.outcome = Outcome::win;
        return out;
    }
    const V legal = solver.legal(moves);
    int fewest = -1;
    for (int m : legal) {
        if (m == 1 && legal.size() > 1) continue;
        V next = moves;
        next.push_back(m);
        const int replies = static_cast<int>(solver.winning_moves(next).size());
        if (fewest < 0 || replies < fewest) {
            fewest = replies;
            out.resisting_moves = {m};
        } else if (replies == fewest) {
            out.resisting_moves.push_back(m);
        }
    }
    out.winning_replies = std::max(fewest, 0);
    return out;
}

// Random legal games on board n (by the plain rules), every position of each.
std::vector<V> random_games(int n, int games, unsigned seed) {
    brute::Solver rules(n);
    std::mt19937 rng(seed);
    std::vector<V> out;
    for (int g = 0; g < games; ++g) {
        V moves;
        while (true) {
            out.push_back(moves);
            const V legal = rules.legal(moves);
            if (legal.empty()) break;
            moves.push_back(
                legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)]);
        }
    }
    return out;
}

void expect_same(const ExactValue& want, int n, const V& moves) {
    const ExactValue got = exact_value(GameState(moves, n));
    EXPECT_EQ(got.outcome, want.outcome) << n << " " << ::testing::PrintToString(moves);
    EXPECT_EQ(got.winning_moves, want.winning_moves) << n << " " << ::testing::PrintToString(moves);
    EXPECT_EQ(got.resisting_moves, want.resisting_moves)
        << n << " " << ::testing::PrintToString(moves);
    EXPECT_EQ(got.winning_replies, want.winning_replies)
        << n << " " << ::testing::PrintToString(moves);
}

}  // namespace

TEST(ExactValue, AgreesWithPlainSearchOnBoard20) {
    brute::Solver solver(20);
    for (const V& moves : random_games(20, 60, 20)) expect_same(expected(solver, moves), 20, moves);
}

// Positions from the end of random games backwards, as long as the plain search stays small.
TEST(ExactValue, AgreesWithPlainSearchNearTheEnd) {
    int total = 0;
    for (int n : {30, 40, 50, 100}) {
        brute::Solver solver(n, 3000);
        const std::vector<V> positions = random_games(n, 20, static_cast<unsigned>(n));
        int checked = 0;
        for (std::size_t i = positions.size(); i-- > 0;) {
            const bool game_end =
                i + 1 == positions.size() || positions[i + 1].size() <= positions[i].size();
            if (game_end) checked = 0;
            if (checked < 0) continue;
            try {
                const ExactValue want = expected(solver, positions[i]);
                expect_same(want, n, positions[i]);
                ++checked;
            } catch (const brute::OverBudget&) {
                checked = -1;  // the rest of this game is too long for the plain search
            }
            total += checked > 0;
        }
    }
    EXPECT_GT(total, 200) << total;  // the budget must leave something to check
}

TEST(ExactValue, SmallBoardsFollowTheRules) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 12}) {
        brute::Solver solver(n);
        for (const V& moves : random_games(n, 20, static_cast<unsigned>(n)))
            expect_same(expected(solver, moves), n, moves);
    }
}

TEST(ExactValue, OpeningsAndTheirWinningFirstMoves) {
    const struct {
        int n;
        V winning;
    } cases[] = {
        {20, {2, 4, 6, 8, 10, 12, 16, 18, 20}},
        {30, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 30}},
        {40, {22, 26}},
    };
    for (const auto& c : cases) {
        const ExactValue v = exact_value(GameState({}, c.n));
        EXPECT_EQ(v.outcome, Outcome::win) << c.n;
        EXPECT_EQ(v.winning_moves, c.winning) << c.n;
    }
}

TEST(ExactValue, OneAndTheDeadPrimes) {
    const struct {
        V moves;
        Outcome outcome;
        V winning;
        V resisting;
        int replies;
    } cases[] = {
        {{2, 1}, Outcome::win, {11, 13, 17, 19}, {}, 0},  // any dead prime ends it
        {{2, 1, 19}, Outcome::lose, {}, {}, 0},           // over: nothing to play
        {{14, 7}, Outcome::lose, {}, {1}, 4},             // only 1 is left
    };
    for (const auto& c : cases) {
        const ExactValue v = exact_value(GameState(c.moves, 20));
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.winning_moves, c.winning);
        EXPECT_EQ(v.resisting_moves, c.resisting);
        EXPECT_EQ(v.winning_replies, c.replies);
    }
}

TEST(ExactValue, PositionsLegalPlayCannotReachProveNothing) {
    for (const V& moves : std::vector<V>{{3}, {4, 4}, {4, 0}, {4, 21}, {4, 2, 11}, {4, 8, 3}}) {
        EXPECT_EQ(exact_value(GameState(moves, 20)), ExactValue{})
            << ::testing::PrintToString(moves);
    }
}
