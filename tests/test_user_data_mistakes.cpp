// "My mistakes": one mistake a position, the last 500, gone once solved twice in a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mistakes.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Builds an entry on board 20 with a zero count. Only the moves and the game vary, so two entries
// with equal moves and different games stand for one position met twice.
Mistake mistake(std::vector<int> moves, std::string game = "2026-01-31T20:15:03Z") {
    return Mistake{20, std::move(moves), "2026-01-31T20:16:00Z", std::move(game), 0};
}

TEST(MistakesFile, AddedOnceAPositionAndBackInOrder) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_mistakes.json";
    EXPECT_TRUE(load_mistakes(file).empty());
    // With an empty set there is nothing to propose, and the result tests as false.
    EXPECT_FALSE(next_mistake({}));
    ASSERT_TRUE(add_mistakes({mistake({4}), mistake({6, 3})}, file));
    // Same board and moves as the first entry but another game: the call succeeds, yet the stored
    // entry keeps its first game and its place.
    ASSERT_TRUE(add_mistakes({mistake({4}, "later")}, file));
    EXPECT_EQ(read_file(file), R"({
  "mistakes": [
    {"board":20,"moves":[4],"date":"2026-01-31T20:16:00Z","game":"2026-01-31T20:15:03Z","solved_in_row":0},
    {"board":20,"moves":[6,3],"date":"2026-01-31T20:16:00Z","game":"2026-01-31T20:15:03Z","solved_in_row":0}
  ]
})");
    EXPECT_EQ(load_mistakes(file), (std::vector<Mistake>{mistake({4}), mistake({6, 3})}));
}

// Solved twice in a row, a mistake leaves; a failure in between starts the count again; the
// oldest not yet solved comes first.
TEST(MistakesFile, SolvedTwiceInARowLeavesTheSet) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_mistakes.json";
    ASSERT_TRUE(add_mistakes({mistake({4}), mistake({6, 3})}, file));
    ASSERT_TRUE(record_mistake_attempt(20, {4}, true, file));
    // {4} now has a count of 1 and {6, 3} still 0, so the later entry is proposed first.
    EXPECT_EQ(next_mistake(load_mistakes(file))->moves, (std::vector<int>{6, 3}));
    // The failure takes the count from 1 back to 0, which is why two more successes are needed
    // below before {4} leaves.
    ASSERT_TRUE(record_mistake_attempt(20, {4}, false, file));
    EXPECT_EQ(load_mistakes(file).at(0).solved_in_row, 0);
    ASSERT_TRUE(record_mistake_attempt(20, {4}, true, file));
    ASSERT_TRUE(record_mistake_attempt(20, {4}, true, file));
    EXPECT_EQ(load_mistakes(file), (std::vector<Mistake>{mistake({6, 3})}));
    // Not in the set (another board): nothing changes.
    ASSERT_TRUE(record_mistake_attempt(30, {6, 3}, true, file));
    EXPECT_EQ(load_mistakes(file).at(0).solved_in_row, 0);
}

TEST(MistakesFile, TheSetKeepsTheLast500) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_mistakes.json";
    std::vector<Mistake> found;
    for (int a = 1; a <= 20; ++a) {
        for (int b = 1; b <= 20; ++b) {
            // Gives 20 * 20 * 2 = 800 distinct move lists; the third move is 51 or 52, so none is
            // merged as a duplicate.
            for (int c : {1, 2}) found.push_back(Mistake{100, {a, b, 50 + c}, "d", "g", 0});
        }
    }
    ASSERT_EQ(found.size(), 800u);
    ASSERT_TRUE(add_mistakes(found, file));
    const auto set = load_mistakes(file);
    ASSERT_EQ(set.size(), MAX_MISTAKES);
    // The 800 - 500 = 300 oldest are dropped, even within a single call; the first one left is
    // found[300], with moves {8, 11, 51}.
    EXPECT_EQ(set.front(), found[300]);
    EXPECT_EQ(set.back(), found.back());
}

TEST(MistakesFile, ABrokenFileIsKeptAsideAndTheSetStartsAnew) {
    // In turn: a root that is no object, an entry lacking members, text that is not JSON, and a
    // move of 21 on a board of 20. One bad entry rejects the whole file.
    for (const char* broken : {"[]", "{\"mistakes\": [{\"board\": 20}]}", "nope",
                               "{\"mistakes\": [{\"board\": 20, \"moves\": [21], \"date\": \"d\", "
                               "\"game\": \"g\", \"solved_in_row\": 0}]}"}) {
        SCOPED_TRACE(broken);
        TempDir dir;
        const fs::path file = dir.path() / "tolvane_mistakes.json";
        write_file(file, broken);
        EXPECT_TRUE(load_mistakes(file).empty());
        ASSERT_TRUE(add_mistakes({mistake({4})}, file));
        EXPECT_EQ(load_mistakes(file).size(), 1u);
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            // rfind from position 0 is a prefix test; what follows the dash is left open.
            if (e.path().filename().string().rfind("tolvane_mistakes.json.unreadable-", 0) == 0) {
                EXPECT_EQ(read_file(e.path()), broken);
                ++aside;
            }
        }
        // One copy only, although the set was loaded and added to in between.
        EXPECT_EQ(aside, 1);
    }
}

}  // namespace
}  // namespace tolvane
