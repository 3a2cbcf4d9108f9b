// The fast engine against the reference on positions from random legal games.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
#include <string>

#include "engine.hpp"
#include "engine_literal.hpp"
#include "exact_value.hpp"
#include "fight_back.hpp"
#include "random.hpp"

using namespace tolvane;
using V = std::vector<int>;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int SIZES[] = {20, 30, 40, 50, 100};

// Every prefix of `games` random legal games on board n.
std::vector<V> random_positions(int n, int games, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<V> out;
    for (int g = 0; g < games; ++g) {
        V moves;
        while (true) {
            out.push_back(moves);
            const V legal = GameState(moves, n).get_all_legal_moves();
            if (legal.empty()) break;
            moves.push_back(legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)]);
        }
    }
    return out;
}

}  // namespace

namespace tolvane {
void PrintTo(const EngineResult& r, std::ostream* os) {
    *os << "move " << (r.move ? std::to_string(*r.move) : "none") << ", score " << r.score
        << ", list " << ::testing::PrintToString(r.best_moves);
}
}  // namespace tolvane

namespace {

constexpr double FIGHT_BUDGET = 0.1;

std::string where(int n, const V& moves) {
    return std::to_string(n) + " " + ::testing::PrintToString(moves);
}

bool contains(const V& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// The fast search-and-heuristic choice and the reference with the same random draw: the whole
// result must agree, chosen move included. The engine's own choice is the same where that path
// decides (the answer to 1, the forced 1, a win found), elsewhere the exact value's in a won
// position and the fight back's in a lost one.
void expect_same_best_move(int n, const V& moves, std::uint64_t seed) {
    seed_random(seed);
    const EngineResult fast = search_best_move(n, moves, 1.0);
    seed_random(seed);
    const EngineResult ref = literal::find_best_move(n, moves, 1.0);
    EXPECT_EQ(fast, ref) << where(n, moves);
    if (!fast.best_moves.empty()) {
        ASSERT_TRUE(fast.move.has_value());
        EXPECT_TRUE(contains(fast.best_moves, *fast.move));
    }
    const ExactValue value = exact_value(GameState(moves, n));
    const bool decides = ref.score == 1.0 || ref.score == -0.9 || !ref.move;
    seed_random(seed);
    // The budget bounds only the fight back in a lost position: a short one keeps the large
    // lost subtrees of the early positions quick, and the small ones are expanded whole.
    const EngineResult engine = find_best_move(n, moves, FIGHT_BUDGET);
    if (decides) {
        EXPECT_EQ(engine, ref) << where(n, moves);
    } else if (value.outcome == Outcome::win) {
        EXPECT_EQ(engine.best_moves, value.winning_moves) << where(n, moves);
        EXPECT_DOUBLE_EQ(engine.score, 1.0) << where(n, moves);
    } else {
        EXPECT_DOUBLE_EQ(engine.score, -1.0) << where(n, moves);
        const GameState state(moves, n);
        const V legal = state.get_all_legal_moves();
        for (int m : engine.best_moves) EXPECT_TRUE(contains(legal, m)) << where(n, moves);
        // Where the whole lost subtree is expanded in a small share of that time (the machine may
        // be loaded), the same best moves.
        const FightBack fought = fight_back(
            state, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
        if (fought.exact) {
            EXPECT_EQ(engine.best_moves, fought.moves) << where(n, moves);
        }
    }
    if (!decides) {
        ASSERT_TRUE(engine.move.has_value());
        EXPECT_TRUE(contains(engine.best_moves, *engine.move)) << where(n, moves);
    }
}

// Cheap enough in the reference engine to run everywhere: judged by the fast engine's work.
bool cheap(int n, const V& moves) {
    reset_node_counts();
    search_best_move(n, moves, 1.0);
    return node_counts().resistance < 400;
}

}  // namespace

TEST(Equivalence, EstimateAndHeuristicOnEveryPosition) {
    for (const int n : SIZES) {
        for (const V& moves : random_positions(n, 150, 1000u + static_cast<unsigned>(n))) {
            const GameState s(moves, n);
            ASSERT_EQ(calculate_max_depth(s), literal::calculate_max_depth(s)) << where(n, moves);
            ASSERT_EQ(heuristic_move_with_score(s), literal::heuristic_move_with_score(s))
                << where(n, moves);
        }
    }
}

// One case a board, so that the boards run side by side (board 100 takes half of the time).
class EquivalenceOnBoard : public ::testing::TestWithParam<int> {};

TEST_P(EquivalenceOnBoard, BestMoveOnCheapPositions) {
    const int n = GetParam();
    int compared = 0;
    std::uint64_t seed = 7;
    for (const V& moves : random_positions(n, 60, 2000u + static_cast<unsigned>(n))) {
        if (!cheap(n, moves)) continue;
        expect_same_best_move(n, moves, ++seed);
        ++compared;
    }
    EXPECT_GT(compared, 300);  // 371 on board 20, 496 on board 100
}

INSTANTIATE_TEST_SUITE_P(Boards, EquivalenceOnBoard, ::testing::ValuesIn(SIZES),
                         [](const ::testing::TestParamInfo<int>& board) {
                             return "board" + std::to_string(board.param);
                         });

// Small bounds and limits keep the reference cheap and make the fast engine's memo meet the
// same set with different depth left, where a cut value must not be reused as exact.
TEST(Equivalence, SearchesWithSmallBounds) {
    std::mt19937 rng(99);
    for (const int n : SIZES) {
        for (const V& moves : random_positions(n, 20, 3000u + static_cast<unsigned>(n))) {
            if (moves.empty()) continue;
            const GameState s(moves, n);
            // Deep bounds only where few numbers are left: the reference has no cache.
            const int left = n - static_cast<int>(moves.size());
            const int most = left > 16 ? 2 : 7;
            const int bound = std::uniform_int_distribution<int>(0, most)(rng);
            const int depth = std::uniform_int_distribution<int>(0, 3)(rng);
            ASSERT_EQ(minimax_losing_depth(s, depth, depth + bound),
                      literal::minimax_losing_depth(s, depth, depth + bound))
                << where(n, moves) << " bound " << bound;
            const int limit = std::uniform_int_distribution<int>(0, 5)(rng);
            for (const bool maximizing : {false, true}) {
                ASSERT_EQ(minimax_alpha_beta(s, 0, limit, -INF, INF, maximizing),
                          literal::minimax_alpha_beta(s, 0, limit, -INF, INF, maximizing))
                    << where(n, moves) << " limit " << limit;
            }
        }
    }
}

// The children of one root share the memo at the same depth: with a bound small enough to
// cut their lines, a value cut at one depth must not stand for another.
TEST(Equivalence, ChildrenOfOneRootWithSmallBounds) {
    struct Case {
        int n;
        V moves;
        int bound;
        V depths;
    };
    // Found against a memo that took a cut value for exact: the third child got 4.
    const std::vector<Case> cases = {
        {40, {32, 30, 16, 27, 6, 36, 9, 25, 2, 40, 17, 7}, 5, {5, 5, 5, 5}},
        {40, {14, 35, 3, 7, 24, 11, 8, 4, 32, 12, 2, 34, 27, 17, 20, 13, 26, 18}, 6, {5, 6, 6}},
    };
    for (const auto& c : cases) {
        const GameState s(c.moves, c.n);
        EXPECT_EQ(resistance_depths(s, c.bound), c.depths) << where(c.n, c.moves);
        V reference;
        for (int m : s.available_moves()) {
            reference.push_back(
                literal::minimax_losing_depth(s.copy_with_move(m, Player::HUMAN), 0, c.bound));
        }
        EXPECT_EQ(reference, c.depths) << where(c.n, c.moves);
    }
    std::mt19937 rng(17);
    for (const int n : SIZES) {
        for (const V& moves : random_positions(n, 20, 5000u + static_cast<unsigned>(n))) {
            const GameState s(moves, n);
            const int left = n - static_cast<int>(moves.size());
            const int bound = std::uniform_int_distribution<int>(1, left > 16 ? 2 : 8)(rng);
            V expected;
            for (int m : s.available_moves()) {
                expected.push_back(
                    literal::minimax_losing_depth(s.copy_with_move(m, Player::HUMAN), 0, bound));
            }
            ASSERT_EQ(resistance_depths(s, bound), expected) << where(n, moves) << " " << bound;
        }
    }
}

// Positions legal play cannot reach: every dead prime gone while 1 is still unplayed (a move
// to 1 can then start a long line), a move to 1 with the dead primes gone, and odd bounds.
TEST(Equivalence, UnreachablePositions) {
    struct Case {
        int n;
        V moves;
        int depth;
        int bound;
        bool whole_search;  // also the root search (reference cheap enough)
    };
    const std::vector<Case> cases = {
        {20, {11, 13, 17, 19, 4}, 0, 12, false},
        {20, {11, 13, 17, 19, 6, 3}, 0, 30, true},
        {20, {11, 13, 17, 19, 1}, 0, 9, false},
        {20, {11, 13, 17, 19, 14, 7}, 0, 30, true},
        {20, {11, 13, 17, 19, 3, 9, 18, 6}, 0, 30, true},
        // Only a move to 1 leads from the little group of 3 and 9 to the other numbers.
        {20, {11, 13, 17, 19, 6, 12, 15, 18, 3}, 0, 30, true},
        {20, {5}, 0, 8, false},
        {20, {17}, 0, 30, true},
        {30, {17, 19, 23, 29, 2, 1, 5}, 0, 8, false},
        {20, {}, 0, 6, false},
        {12, {7, 11, 1}, 2, 20, true},
        {1, {1}, 0, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.n, c.moves));
        const GameState s(c.moves, c.n);
        EXPECT_EQ(minimax_losing_depth(s, c.depth, c.bound),
                  literal::minimax_losing_depth(s, c.depth, c.bound));
        if (!c.whole_search) continue;
        seed_random(5);
        const SearchResult fast = minimax_search(s, 4);
        seed_random(5);
        EXPECT_EQ(fast, literal::minimax_search(s, 4));
    }
}

// Bounds outside the usual window can end loops early; the result must still agree.
TEST(Equivalence, WinSearchWithNarrowBounds) {
    struct Bounds {
        double alpha, beta;
    };
    const std::vector<Bounds> bounds = {{-INF, INF}, {0.0, 1.0}, {-INF, 0.0},
                                        {1.0, INF},  {0.5, 0.5}, {2.0, -2.0}};
    for (const V& moves : random_positions(20, 10, 4000u)) {
        const GameState s(moves, 20);
        for (const auto& b : bounds) {
            for (const bool maximizing : {false, true}) {
                ASSERT_EQ(minimax_alpha_beta(s, 0, 4, b.alpha, b.beta, maximizing),
                          literal::minimax_alpha_beta(s, 0, 4, b.alpha, b.beta, maximizing))
                    << where(20, moves) << " " << b.alpha << " " << b.beta;
            }
        }
    }
}

// Input legal play cannot produce: no crash, no endless search, and a move the rules allow.
TEST(BadInput, FindBestMoveStaysSane) {
    struct Case {
        int n;
        V moves;
    };
    const std::vector<Case> cases = {
        {20, {4, 4}},
        {20, {4, 2, 4, 2}},
        {20, {0}},
        {20, {-6}},
        {20, {21}},
        {20, {4, 200}},
        {30, {14, 7, 7, 14}},
        {100, {1, 1}},
        {20, {2, 1, 19, 19}},
        {20, {-1, -2, -3}},
        {0, {}},
        {1, {}},
        {2, {}},
        {200, {}},
        {50, {std::numeric_limits<int>::min()}},
        {40, {3, 6,  9,  12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 2,   4,
              8, 16, 32, 5,  10, 20, 40, 7,  14, 28, 35, 11, 22, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.n, c.moves));
        const EngineResult r = find_best_move(c.n, c.moves, 1.0);
        const GameState s(c.moves, c.n);
        EXPECT_EQ(heuristic_move_with_score(s), literal::heuristic_move_with_score(s));
        EXPECT_EQ(calculate_max_depth(s), literal::calculate_max_depth(s));
        if (r.move && *r.move != 1) {
            const V legal = GameState(c.moves, c.n).get_all_legal_moves();
            EXPECT_NE(std::find(legal.begin(), legal.end(), *r.move), legal.end());
        }
        EXPECT_GE(r.score, -1.0);
        EXPECT_LE(r.score, 1.0);
    }
}

// Sequences the rules do not allow (here with small depth estimates, so that a legal game
// would get the exact search) are graded by the heuristic: an exact search there can take
// minutes.
TEST(BadInput, IllegalSequencesGetTheHeuristic) {
    struct Case {
        int n;
        V moves;
    };
    const std::vector<Case> cases = {
        {50, {29, 31, 37, 41, 43, 47, 23, 19, 17, 13, 11, 46, 38, 34, 26, 22, 44, 39, 33, 1}},
        {30, {17, 19, 23, 29, 1}},
        {20, {14, 7, 3, 9, 18, 6, 12}},
        {20, {6, 3, 9, 18, 2, 4, 8, 8}},
        {20, {4, 2, 6, 3, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(where(c.n, c.moves));
        const GameState s(c.moves, c.n);
        ASSERT_LE(calculate_max_depth(s), 10);
        const auto [move, grade] = literal::heuristic_move_with_score(s);
        EXPECT_EQ(find_best_move(c.n, c.moves, 1.0), (EngineResult{move, grade, {}}));
        EXPECT_EQ(search_best_move(c.n, c.moves, 1.0), (EngineResult{move, grade, {}}));
    }
}
