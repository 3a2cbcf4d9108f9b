/*
 * Checks the move rules of the number game through GameState and the two prime helpers. Fixed
 * positions are compared with hand-worked move lists, then seeded random games are played to the
 * end to test what must hold in every finished game. Most tests use a board of 20; positions are
 * built straight from a move list, so no earlier play is needed.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules.hpp"

using namespace tolvane;
using V = std::vector<int>;

struct RulesCase {
    // The moves played so far, in order; the last one decides what may follow.
    V moves;
    // Expected available_moves(). It leaves out 1 while other play goes on: after 6, 3 it holds 9,
    // 12, 15, 18, but legal also has 1.
    V tree;
    V legal;
    bool finished;
};

TEST(Rules, Board20Table) {
    const std::vector<RulesCase> cases = {
        {{}, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, false},
        {{2}, {4, 6, 8, 10, 12, 14, 16, 18, 20}, {1, 4, 6, 8, 10, 12, 14, 16, 18, 20}, false},
        {{2, 1}, {11, 13, 17, 19}, {11, 13, 17, 19}, false},
        {{6, 3}, {9, 12, 15, 18}, {1, 9, 12, 15, 18}, false},
        {{6, 3, 9}, {18}, {1, 18}, false},
        {{7}, {14}, {1, 14}, false},
        {{14, 7}, {}, {1}, false},
        {{14, 7, 1}, {11, 13, 17, 19}, {11, 13, 17, 19}, false},
        {{2, 1, 19}, {}, {}, true},
    };
    for (const auto& c : cases) {
        const GameState s(c.moves, 20);
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        EXPECT_EQ(s.available_moves(), c.tree);
        EXPECT_EQ(s.get_all_legal_moves(), c.legal);
        EXPECT_EQ(s.is_finished(), c.finished);
    }
}

TEST(Rules, LastMoveAndCopy) {
    EXPECT_FALSE(GameState({}, 20).last_move().has_value());
    EXPECT_EQ(GameState({2, 1}, 20).last_move(), 1);
    const GameState empty({}, 20);
    const GameState five = empty.copy_with_move(5, Player::HUMAN);
    EXPECT_EQ(five.moves(), V{5});
    EXPECT_EQ(five.current_player(), Player::HUMAN);
    EXPECT_EQ(five.max_n(), 20);
    EXPECT_TRUE(empty.moves().empty());
    EXPECT_EQ(empty.current_player(), Player::IA);
}

TEST(Rules, DeadPrimes) {
    // Dead means that even the double is off the board: 11 is dead on 21 because 22 > 21, but not
    // on 22.
    struct C { int n, max_n; bool dead; };
    for (const C c : {C{11, 20, true}, C{7, 20, false}, C{11, 21, true}, C{11, 22, false},
                      C{47, 100, false}, C{29, 50, true}, C{2, 3, true}}) {
        EXPECT_EQ(is_dead_prime(c.n, c.max_n), c.dead) << c.n << " on " << c.max_n;
    }
}

TEST(Rules, Primes) {
    // 121 and 169 are squares of primes, which a divisor search stopping short of the root would
    // pass as prime.
    for (int n : {-7, 0, 1, 9, 100, 102, 121, 169}) EXPECT_FALSE(is_prime(n)) << n;
    for (int n : {2, 97, 101, 127}) EXPECT_TRUE(is_prime(n)) << n;
}

// Random games to the end: finished exactly when no legal move, every game ends with 1
// then a dead prime, and no other dead prime is played.
TEST(Rules, RandomGamesEndWithOneThenDeadPrime) {
    std::mt19937 rng(12345);
    for (int n : {20, 30, 40, 50, 100}) {
        for (int game = 0; game < 300; ++game) {
            GameState s({}, n);
            while (true) {
                const auto legal = s.get_all_legal_moves();
                ASSERT_EQ(s.is_finished(), legal.empty());
                if (legal.empty()) break;
                // The break above keeps legal non-empty here; otherwise size() - 1 would wrap
                // around.
                const int m = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
                s = s.copy_with_move(m, other(s.current_player()));
            }
            const auto& mv = s.moves();
            ASSERT_GE(mv.size(), 2u);
            EXPECT_EQ(mv[mv.size() - 2], 1);
            EXPECT_TRUE(is_dead_prime(mv.back(), n));
            int dead = 0;
            for (int m : mv) dead += is_dead_prime(m, n) ? 1 : 0;
            EXPECT_EQ(dead, 1);
            EXPECT_EQ(mv.front() % 2, 0);
        }
    }
}

TEST(Rules, PositionsLegalPlayCannotReachDoNotCrash) {
    // Zero, a negative, a number off the board and repeats: no result is expected, only that the
    // calls return.
    for (const V& moves : {V{0}, V{-3, 5}, V{150, 2}, V{4, 4, 4}}) {
        const GameState s(moves, 20);
        (void)s.available_moves();
        (void)s.get_all_legal_moves();
        (void)s.is_finished();
    }
    EXPECT_TRUE(GameState({}, 1).is_finished());
    EXPECT_TRUE(GameState({}, 0).get_all_legal_moves().empty());
}
