// Reference comparisons that take seconds per position (excluded from sanitizer runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine.hpp"
#include "engine_literal.hpp"
#include "random.hpp"

using namespace tolvane;
using V = std::vector<int>;

// Pins the reference's own node counts, not only its answer: a change to its order or cuts that
// still finds the same list would show up here as a different count.
TEST(LiteralEngineSlow, NodeCountsOnBoard30) {
    struct Case {
        V moves;
        int limit;
        long long win;
        long long resistance;
        V list;
    };
    const std::vector<Case> cases = {
        {{14, 7}, 5, 324, 2349900, {21, 28}},
        {{18, 9}, 10, 2814, 1692360, {27}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        // Cleared for each case, so that the second one is not measured on top of the first.
        literal::reset_node_counts();
        const SearchResult r = literal::minimax_search(GameState(c.moves, 30), c.limit);
        EXPECT_EQ(literal::node_counts(), (NodeCounts{c.win, c.resistance}));
        EXPECT_EQ(r.outcome, Outcome::lose);
        EXPECT_EQ(r.moves, c.list);
    }
}

// The positions where the fast engine works hardest, from random games on board 30: the
// reference must agree there too, where memo and cut logic matter most.
TEST(EquivalenceSlow, HardestBoard30Positions) {
    std::mt19937 rng(30);
    std::vector<std::pair<long long, V>> hard;
    for (int g = 0; g < 150; ++g) {
        V moves;
        while (true) {
            const V legal = GameState(moves, 30).get_all_legal_moves();
            if (legal.empty()) break;
            reset_node_counts();
            search_best_move(30, moves, 1.0);
            // Positions the search settles without a resistance node are left out, since they
            // exercise none of the work being ranked.
            if (node_counts().resistance > 0) hard.emplace_back(node_counts().resistance, moves);
            moves.push_back(legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)]);
        }
    }
    // Pairs compare by work first and then by moves, so the costliest come first and ties fall in
    // a fixed order.
    std::sort(hard.begin(), hard.end(), std::greater<>());
    // The min matters when fewer than six were collected: a plain resize to 6 would pad the list
    // with empty positions of work 0.
    hard.resize(std::min<size_t>(hard.size(), 6));
    std::uint64_t seed = 1;
    for (const auto& [work, moves] : hard) {
        // Both engines start from the same seed, so a random choice among equal moves cannot make
        // them differ.
        seed_random(++seed);
        const EngineResult fast = search_best_move(30, moves, 1.0);
        seed_random(seed);
        EXPECT_EQ(fast, literal::find_best_move(30, moves, 1.0))
            << ::testing::PrintToString(moves) << " fast work " << work;
    }
}

// Positions of middle cost on every board size: more than the everywhere-suite affords.
TEST(EquivalenceSlow, MiddleCostPositions) {
    std::mt19937 rng(31);
    int compared = 0;
    for (const int n : {20, 30, 40, 50, 100}) {
        for (int g = 0; g < 400; ++g) {
            V moves;
            while (true) {
                const V legal = GameState(moves, n).get_all_legal_moves();
                if (legal.empty()) break;
                reset_node_counts();
                search_best_move(n, moves, 1.0);
                const long long work = node_counts().resistance;
                // Starts where cheap() in the everywhere-suite stops: work 399 is compared there,
                // 400 to 5999 here, and 6000 is left out as too slow for the reference.
                if (work >= 400 && work < 6000) {
                    seed_random(static_cast<std::uint64_t>(compared));
                    const EngineResult fast = search_best_move(n, moves, 1.0);
                    seed_random(static_cast<std::uint64_t>(compared));
                    EXPECT_EQ(fast, literal::find_best_move(n, moves, 1.0))
                        << n << " " << ::testing::PrintToString(moves);
                    ++compared;
                }
                moves.push_back(
                    legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)]);
            }
        }
    }
    // Without this floor the test would pass even if no position fell inside the window.
    EXPECT_GT(compared, 100);
}
