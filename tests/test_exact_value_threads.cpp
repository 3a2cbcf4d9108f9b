// The exact value and the engine from several threads at once give what one thread gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "engine.hpp"
#include "exact_value.hpp"

using namespace tolvane;
using V = std::vector<int>;

// The single-threaded pass comes first and fills the expected values. The four threads then only
// read the two shared lists, and each writes only to its own slot of the mismatch counts, so the
// test needs no lock.
TEST(ExactValueThreads, SameValuesFromEveryThread) {
    std::vector<std::pair<int, V>> positions;
    std::mt19937 rng(5);
    for (int n : {20, 30, 40, 50, 100}) {
        for (int g = 0; g < 10; ++g) {
            V moves;
            while (true) {
                // Stored before the legality check, so each finished position is in the list too.
                positions.emplace_back(n, moves);
                const V legal = GameState(moves, n).get_all_legal_moves();
                if (legal.empty()) break;
                moves.push_back(
                    legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)]);
            }
        }
    }
    std::vector<ExactValue> expected;
    for (const auto& [n, moves] : positions) expected.push_back(exact_value(GameState(moves, n)));
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The index runs over the full length and wraps round, so each thread visits every
            // position once; thread 3 begins 291 places on.
            for (std::size_t i = 0; i < positions.size(); ++i) {
                // Each thread starts elsewhere in the list.
                const std::size_t k = (i + static_cast<std::size_t>(t) * 97) % positions.size();
                const auto& [n, moves] = positions[k];
                mismatches[static_cast<std::size_t>(t)] +=
                    exact_value(GameState(moves, n)) != expected[k];
                // The engine's move wins wherever a win exists.
                const EngineResult r = find_best_move(n, moves, 1.0);
                const V& wins = expected[k].winning_moves;
                // A lost position has no winning move to compare with, so the engine's choice is
                // not judged there.
                if (!wins.empty()) {
                    mismatches[static_cast<std::size_t>(t)] +=
                        !r.move || !std::binary_search(wins.begin(), wins.end(), *r.move);
                }
            }
        });
    }
    // The counts may be read only after the joins, and the threads hold references to locals of
    // this function.
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
