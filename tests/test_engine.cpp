/*
 * Checks two engines, the fast one and the literal one, against tables of positions with known
 * moves, scores and search results. The parameterised tests reach both through one struct of
 * function pointers and look at its name where the expected answers differ. Separate tests cover
 * what belongs to one engine, such as the fast one's choice among winning or lost moves and the
 * literal one's node counts. Tied moves are drawn at random, so most checks compare the whole list
 * and then ask that the move is in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "engine.hpp"
#include "engine_literal.hpp"
#include "random.hpp"

using namespace tolvane;
using V = std::vector<int>;

namespace {

// With minus and plus infinity as the bounds, the search starts with a fully open window and no
// result is cut off by the caller.
constexpr double INF = std::numeric_limits<double>::infinity();

// Both engines behind one table of operations, so every table runs against each.
struct Engine {
    // Used in two ways: as the suffix of the test names, so it must be unique and made of letters,
    // digits or underscores, and as the switch for expectations that hold for one engine only.
    std::string name;
    // Plain pointers, so both engines must keep exactly these signatures. Changing the parameters
    // of one alone stops the tables below from compiling.
    EngineResult (*find_best_move)(int, const V&, double);
    SearchResult (*minimax_search)(const GameState&, int);
    bool (*minimax_alpha_beta)(const GameState&, int, int, double, double, bool);
    int (*minimax_losing_depth)(const GameState&, int, int);
    int (*calculate_max_depth)(const GameState&);
    std::pair<std::optional<int>, double> (*heuristic)(const GameState&);
};

// The values are matched to the fields by position. Two fields with the same type could be swapped
// without an error, so keep the order of the struct.
const Engine FAST{"fast",
                  &tolvane::find_best_move,
                  &tolvane::minimax_search,
                  &tolvane::minimax_alpha_beta,
                  &tolvane::minimax_losing_depth,
                  &tolvane::calculate_max_depth,
                  &tolvane::heuristic_move_with_score};
const Engine LITERAL{"literal",
                     &literal::find_best_move,
                     &literal::minimax_search,
                     &literal::minimax_alpha_beta,
                     &literal::minimax_losing_depth,
                     &literal::calculate_max_depth,
                     &literal::heuristic_move_with_score};

// GoogleTest finds this by the argument's type and prints the name in failure messages in place of
// the raw bytes of the struct.
void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

class EngineTable : public ::testing::TestWithParam<Engine> {};

bool contains(const V& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }

}  // namespace

// Zero on either side gives the other number, and the order of the arguments does not matter: 12,
// 18 has the larger second and 7, 5 the larger first.
TEST(Gcd, Euclid) {
    struct Case {
        long long a, b, g;
    };
    for (const Case c :
         std::vector<Case>{{12, 18, 6}, {7, 5, 1}, {0, 9, 9}, {9, 0, 9}, {30, 30, 30}}) {
        EXPECT_EQ(gcd(c.a, c.b), c.g) << c.a << "," << c.b;
        EXPECT_EQ(literal::gcd(c.a, c.b), c.g) << c.a << "," << c.b;
    }
}

// For the openings listed, the estimate is half the board up to 20: boards 20, 30 and 40 give 10,
// 15 and 20, and boards 50 and 100 stay at 20. A finished game gives 0.
TEST_P(EngineTable, DepthEstimate) {
    struct Case {
        int n;
        V moves;
        int estimate;
    };
    const std::vector<Case> cases = {
        {20, {}, 10},    {30, {}, 15},     {40, {}, 20},   {50, {}, 20},   {100, {}, 20},
        {20, {4}, 10},   {20, {8}, 10},    {20, {14}, 10}, {20, {16}, 10}, {20, {2}, 11},
        {20, {10}, 11},  {20, {20}, 11},   {20, {6}, 12},  {20, {12}, 12}, {20, {18}, 12},
        {20, {6, 3}, 6}, {30, {4, 2}, 15}, {2, {2, 1}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetParam().calculate_max_depth(GameState(c.moves, c.n)), c.estimate)
            << c.n << " " << ::testing::PrintToString(c.moves);
    }
}

TEST_P(EngineTable, Heuristic) {
    struct Case {
        int n;
        V moves;
        int move;
        double grade;
    };
    const std::vector<Case> cases = {
        {20, {2}, 4, -0.3},        {20, {6}, 2, 0.0},     {20, {10}, 5, 0.4},
        {20, {2, 6}, 12, 0.4},     {20, {2, 18}, 9, 0.7}, {20, {6, 3, 18}, 9, 0.95},
        {20, {6, 3, 12}, 4, -0.5}, {30, {}, 2, -0.3},     {30, {4, 2}, 6, -0.3},
        {40, {}, 2, -0.3},         {50, {}, 2, -0.3},     {100, {}, 2, -0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + ::testing::PrintToString(c.moves));
        const auto [move, grade] = GetParam().heuristic(GameState(c.moves, c.n));
        EXPECT_EQ(move, c.move);
        EXPECT_DOUBLE_EQ(grade, c.grade);
        // The full ordering and the single choice are separate functions and must agree on the
        // first move, since the fast engine uses the order to choose among winning moves.
        EXPECT_EQ(heuristic_order(GameState(c.moves, c.n)).front(), c.move);
        // The reference engine plays the heuristic's choice; the fast one only the exact value.
        if (GetParam().name != "literal") continue;
        const EngineResult r = GetParam().find_best_move(c.n, c.moves, 5.0);
        EXPECT_EQ(r, (EngineResult{c.move, c.grade, {}}));
    }
    // After 2, 1, 19 no move is left: the heuristic then returns no move and the grade -1.0, so
    // callers have to test the move before using it.
    EXPECT_EQ(GetParam().heuristic(GameState({2, 1, 19}, 20)),
              (std::pair<std::optional<int>, double>{std::nullopt, -1.0}));
}

// Where the heuristic decided, or the exact search found no win in a won position: the exact
// value, with the heuristic's order among the winning moves.
TEST(PerfectPlay, ExactValueWithTheHeuristicsOrder) {
    // The move is fixed here, not drawn, so whole results can be compared. It is the first winning
    // move in the heuristic's order, which need not be the first of the list: after 2, 6 it is 12
    // out of 3, 12, 18.
    struct Case {
        int n;
        V moves;
        int move;
        double score;
        V list;
    };
    const std::vector<Case> cases = {
        // Heuristic positions: the heuristic's own choice where it wins (2 on board 30).
        {20, {2, 6}, 12, 1.0, {3, 12, 18}},
        {20, {2, 18}, 9, 1.0, {6, 9}},
        {30, {}, 2, 1.0, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 30}},
        {30, {4, 2}, 6, 1.0, {6, 12, 14, 16, 18, 20, 24, 28, 30}},
        // The heuristic's 2 loses: the next winning move in its order.
        {40, {}, 22, 1.0, {22, 26}},
        // The exact search's depth limit hid the win: 28 and 5 lose.
        {30, {6, 3, 21, 7}, 14, 1.0, {14}},
        {30, {12, 6, 30, 15}, 3, 1.0, {3}},
        {30, {14, 7}, 21, 1.0, {21, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + ::testing::PrintToString(c.moves));
        EXPECT_EQ(find_best_move(c.n, c.moves, 5.0), (EngineResult{c.move, c.score, c.list}));
    }
    const EngineResult opening = find_best_move(100, {}, 5.0);
    EXPECT_EQ(opening.move, 4);  // 2 loses on board 100
    EXPECT_DOUBLE_EQ(opening.score, 1.0);
}

// Lost positions where the heuristic or the exact search decided before: the fast engine
// fights back, drawing among the moves that leave the most expected decisions (the lists from
// a plain expectimax over the rules, bench/fight_back_check.py's measure).
TEST(PerfectPlay, LostPositionsFightBack) {
    const std::vector<std::pair<V, V>> cases = {
        {{2}, {8, 16}},  // 5.75 decisions
        {{6}, {12}},     // 5.83
        {{6, 3, 12}, {2, 4}},
        {{4}, {8, 16}},
        {{16}, {8}},
    };
    for (const auto& [moves, best] : cases) {
        SCOPED_TRACE(::testing::PrintToString(moves));
        // The move is drawn anew at each call, so several rounds are checked. The list and the
        // score must stay the same from round to round; after 2, for example, each draw must be 8
        // or 16.
        for (int draw = 0; draw < 5; ++draw) {
            const EngineResult r = find_best_move(20, moves, 5.0);
            EXPECT_DOUBLE_EQ(r.score, -1.0);
            EXPECT_EQ(r.best_moves, best);
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(best, *r.move));
        }
    }
}

// Results whose move is a random member of the list: the list must match and hold the move.
TEST_P(EngineTable, BestMoveTable) {
    // The list need not hold every winning move. The row for 16 scores -1.0 for the side to reply,
    // so 16 wins as an opening, yet the first row does not list it.
    struct Case {
        int n;
        V moves;
        double score;
        V list;
        std::optional<int> only_move;  // for empty lists
        std::optional<V> fighting;     // the fast engine's list where it fights back
    };
    const std::vector<Case> cases = {
        {20, {}, 1.0, {2, 4, 6, 10, 12, 18, 20}, {}, {}},
        {20, {4}, -1.0, {8, 12, 16, 20}, {}, V{8, 16}},
        {20, {6, 3}, 1.0, {12}, {}, {}},
        {20, {2, 1}, 1.0, {19, 17, 13, 11}, {}, {}},
        {20, {14, 7}, -0.9, {}, 1, {}},
        {20, {2, 1, 19}, -1.0, {}, std::nullopt, {}},
        {20, {16}, -1.0, {8}, {}, V{8}},
        {30, {14, 7}, -1.0, {21, 28}, {}, {}},
        {30, {18, 9}, -1.0, {27}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + ::testing::PrintToString(c.moves));
        // Seconds each in the reference engine: the slow suite covers them. In the fast engine
        // both are won (the table above).
        if (c.n == 30) continue;
        const EngineResult r = GetParam().find_best_move(c.n, c.moves, 5.0);
        // The literal engine is held to `list` in each row. After 4 it gives 8, 12, 16 and 20,
        // while the fast engine narrows these to 8 and 16. Rows without a fighting list expect the
        // same from both.
        const V& list = c.fighting && GetParam().name != "literal" ? *c.fighting : c.list;
        EXPECT_DOUBLE_EQ(r.score, c.score);
        EXPECT_EQ(r.best_moves, list);
        if (list.empty()) {
            // With an empty list the move itself is fixed: after 14, 7 it must be 1, and after 2,
            // 1, 19 there is none.
            EXPECT_EQ(r.move, c.only_move);
        } else {
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(list, *r.move));
        }
    }
}

// The reference engine ignores the budget; the fast one fights back within it, and a small
// board's lost subtree is expanded whole however short it is.
TEST_P(EngineTable, TimeBudgetDoesNotChangeASmallBoardsAnswer) {
    const V expected = GetParam().name == "literal" ? V{8, 12, 16, 20} : V{8, 16};
    // Zero, negative and NaN budgets belong to the contract. A NaN is neither less nor greater
    // than any time, so it can take another branch than a number would, and the answer must still
    // be the same.
    for (const double budget : {0.0, 0.1, 30.0, -1.0, std::nan("")}) {
        const EngineResult r = GetParam().find_best_move(20, {4}, budget);
        EXPECT_EQ(r.best_moves, expected);
        EXPECT_DOUBLE_EQ(r.score, -1.0);
    }
}

// A lost position can still have moves listed, as after 4. The list is empty after 14, 7 although
// 1 can be played: the search offers no move there, and `find_best_move` is what comes up with the
// 1.
TEST_P(EngineTable, ExactSearch) {
    struct Case {
        V moves;
        int limit;
        Outcome outcome;
        V list;
    };
    const std::vector<Case> cases = {
        {{}, 11, Outcome::win, {2, 4, 6, 10, 12, 18, 20}},
        {{2, 4}, 11, Outcome::win, {12, 20}},
        {{6, 3}, 7, Outcome::win, {12}},
        {{2, 4, 12, 6}, 11, Outcome::win, {3, 18}},
        {{4}, 11, Outcome::lose, {8, 12, 16, 20}},
        {{16, 8}, 10, Outcome::lose, {4}},
        {{20, 10, 5}, 4, Outcome::lose, {15}},
        {{2, 1, 19}, 11, Outcome::lose, {}},
        {{14, 7}, 11, Outcome::lose, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        const SearchResult r = GetParam().minimax_search(GameState(c.moves, 20), c.limit);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.moves, c.list);
        if (c.list.empty()) {
            EXPECT_FALSE(r.move.has_value());
        } else {
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(c.list, *r.move));
        }
    }
}

// Covers the smallest positions, where the search stops at once. After 14, 7 the depth limit
// decides: limit 1 sees the win and limit 0 reports none. In a finished game the limit has no
// effect and the result is the opposite of the last flag.
TEST_P(EngineTable, SearchLeaves) {
    const auto& e = GetParam();
    const GameState only_one({14, 7}, 20, Player::HUMAN);
    EXPECT_TRUE(e.minimax_alpha_beta(only_one, 0, 1, -INF, INF, false));
    EXPECT_FALSE(e.minimax_alpha_beta(only_one, 0, 0, -INF, INF, false));
    const GameState finished({2, 1, 19}, 20);
    for (const int limit : {0, 1, 5, 11}) {
        EXPECT_TRUE(e.minimax_alpha_beta(finished, 0, limit, -INF, INF, false));
        EXPECT_FALSE(e.minimax_alpha_beta(finished, 0, limit, -INF, INF, true));
    }
    // The value is counted from `depth` and cut at `bound`, but is never less than `depth`. After
    // 4, 8 it is 11 from depth 0, 3 with bound 3, and 5 when the search starts at depth 5 with
    // that same bound. After 14, 7, 1 one more level is added, so 29 becomes 30.
    struct Case {
        V moves;
        int depth;
        int bound;
        int value;
    };
    const std::vector<Case> cases = {
        {{14, 7}, 0, 30, 0},      {{14, 7, 1}, 0, 30, 1}, {{2, 1, 19}, 0, 30, 0},
        {{4, 2}, 0, 30, 9},       {{4, 8}, 0, 30, 11},    {{20, 10, 5, 15}, 0, 30, 11},
        {{4, 8}, 0, 3, 3},        {{4, 8}, 5, 3, 5},      {{14, 7}, 3, 30, 3},
        {{14, 7, 1}, 29, 30, 30}, {{14, 7}, 28, 30, 28},  {{14, 7}, 29, 30, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves) + " depth " + std::to_string(c.depth));
        EXPECT_EQ(e.minimax_losing_depth(GameState(c.moves, 20), c.depth, c.bound), c.value);
    }
}

// Runs each EngineTable test once per engine, with the engine's name as suffix. FAST and LITERAL
// are defined earlier in the same file, so they are initialised before being copied here.
INSTANTIATE_TEST_SUITE_P(Both, EngineTable, ::testing::Values(FAST, LITERAL),
                         [](const auto& info) { return info.param.name; });

TEST(LiteralEngine, NodeCounts) {
    struct Case {
        int n;
        V moves;
        int limit;
        long long win;
        long long resistance;
        Outcome outcome;
        V list;
    };
    const std::vector<Case> cases = {
        {20, {}, 11, 2823, 0, Outcome::win, {2, 4, 6, 10, 12, 18, 20}},
        {20, {4}, 11, 252, 13488, Outcome::lose, {8, 12, 16, 20}},
        {20, {16}, 11, 238, 23268, Outcome::lose, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        // The counters run on across searches, so they are cleared before each row. A won position
        // leaves the second count at 0, while the two lost ones have work in both. Exact totals
        // make a change in move order or pruning show even when the answer stays the same.
        literal::reset_node_counts();
        const SearchResult r = literal::minimax_search(GameState(c.moves, c.n), c.limit);
        EXPECT_EQ(literal::node_counts(), (NodeCounts{c.win, c.resistance}));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.moves, c.list);
    }
}

// Every tied move is drawn, each about equally often (seeded, so the counts are stable).
TEST(TieBreak, UniformAmongTiedMoves) {
    struct Case {
        int n;
        V moves;
    };
    for (const auto& c : std::vector<Case>{{20, {}}, {20, {2, 1}}, {20, {4}}}) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        // Seeded again for each row, so the draws do not depend on which tests or rows ran before.
        seed_random(11);
        std::map<int, int> drawn;
        const int rounds = 400;
        V list;
        for (int i = 0; i < rounds; ++i) {
            const EngineResult r = find_best_move(c.n, c.moves, 1.0);
            list = r.best_moves;
            ++drawn[*r.move];
        }
        ASSERT_EQ(drawn.size(), list.size());
        // The band is 40 percent either way. Two tied moves are expected 200 times each in 400
        // rounds and may come 121 to 279 times; four are expected 100 times each and may come 61
        // to 139 times.
        const double expected = static_cast<double>(rounds) / static_cast<double>(list.size());
        for (const auto& [move, times] : drawn) {
            EXPECT_TRUE(contains(list, move));
            EXPECT_GT(times, expected * 0.6) << move;
            EXPECT_LT(times, expected * 1.4) << move;
        }
    }
}
