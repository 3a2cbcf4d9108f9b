// Child queries and the scan for positions not yet analysed.
#include <gtest/gtest.h>

#include <set>

#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"
#include "rules.hpp"

namespace tolvane {
namespace {

using testing_kb::TempDir;
using testing_kb::write_text;
using Moves = std::vector<int>;

// Stores move sequences, through update or a hand-written file, and checks what KnowledgeBase
// answers about them. A child stored as "lose" is a winning child for the position above it, and
// one stored as "win" a losing child. The scan tests call find_unanalyzed_position, which proposes
// a position to store next, and watch min_depth, the memo kept for each board size that rises once
// a depth is complete. Tests that read a file write it before building the KnowledgeBase on its
// directory.
struct Stored {
    Moves moves;
    const char* outcome;
    double confidence;
};

class KnowledgeQueries : public ::testing::Test {
protected:
    KnowledgeQueries() : kb(dir.path()) {}
    void store(const std::vector<Stored>& entries, int grid = 20) {
        for (const auto& e : entries) kb.update(grid, e.moves, e.outcome, e.confidence, 0);
    }
    // Must stay declared before kb: members are built in this order, and the constructor passes
    // dir.path() to kb. Destruction runs the other way, so kb goes before its directory.
    TempDir dir;
    KnowledgeBase kb;
};

TEST_F(KnowledgeQueries, ChildrenOfTheEmptyPosition) {
    // The 0.95 entry is too uncertain to count as a winning child. {2, 4} lies two moves down and
    // {} is the position itself, so neither is a child.
    store({{{2}, "lose", 1.0},
           {{4}, "lose", 0.95},
           {{6}, "win", 1.0},
           {{8}, "win", 0.5},
           {{10}, "win", 0.5},
           {{2, 4}, "lose", 1.0},
           {{}, "lose", 1.0}});
    EXPECT_EQ(kb.find_winning_children(20, {}), Moves{2});
    // Losing children come in rising confidence: 8 and 10 tie at 0.5 and precede 6 at 1.0.
    EXPECT_EQ(kb.find_losing_children(20, {}), (Moves{8, 10, 6}));
}

TEST_F(KnowledgeQueries, ChildrenSkipPlayedDeeperAndForeignKeys) {
    // Only two rows qualify for {2, 4}. The others repeat a played move, lie one move too deep,
    // belong under {2}, or miss the confidence limit: 0.99 is enough and 0.989 is not.
    store({{{2, 4, 2}, "lose", 1.0},
           {{2, 4, 12}, "lose", 1.0},
           {{2, 4, 12, 6}, "lose", 1.0},
           {{2, 40}, "lose", 1.0},
           {{2, 4, 1}, "lose", 0.99},
           {{2, 4, 8}, "lose", 0.989}});
    EXPECT_EQ(kb.find_winning_children(20, {2, 4}), (Moves{12, 1}));
    EXPECT_TRUE(kb.find_losing_children(20, {2, 4}).empty());
    // A board size with nothing stored gives an empty list, even though board 20 knows this
    // position.
    EXPECT_TRUE(kb.find_winning_children(30, {2, 4}).empty());
    EXPECT_TRUE(kb.find_losing_children(77, {2, 4}).empty());
}

// A child whose move the position does not allow is no child, whatever the file says.
TEST_F(KnowledgeQueries, ChildrenThatCannotBePlayedAreSkipped) {
    const struct {
        const char* name;
        Moves position;
        Moves move;  // the stored child's move, after the position
        bool kept;
    } cases[] = {
        {"odd opening", {}, {7}, false},
        {"beyond the board", {2}, {500}, false},
        {"not connected to the last move", {2, 4}, {6}, false},
        {"1 as the opening", {}, {1}, false},
        {"1 later on", {2}, {1}, true},
        {"a dead prime after 1", {2, 1}, {19}, true},
        {"a dead prime not after 1, not connected", {2}, {19}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Moves child = c.position;
        child.insert(child.end(), c.move.begin(), c.move.end());
        // The same child is stored as a loss on board 20 and as a win on board 30, so one row
        // checks both queries.
        kb.update(20, child, "lose", 1.0, 0);
        kb.update(30, child, "win", 1.0, 0);
        EXPECT_EQ(kb.find_winning_children(20, c.position), c.kept ? c.move : Moves{});
        EXPECT_EQ(kb.find_losing_children(30, c.position), c.kept ? c.move : Moves{});
        // The entry is overwritten so that later rows do not see it. Without this, 2-1 from the
        // row "1 later on" would turn up in the last row, which also asks about {2} and expects no
        // children.
        kb.update(20, child, "unknown", 0.5, 0);
        kb.update(30, child, "unknown", 0.5, 0);
    }
}

TEST(KnowledgeQueriesFromFile, OddEntriesAreSkippedOrCountAsZero) {
    TempDir dir;
    // The first four keys are no readable move lists. The text "1.0" is not a number, so 2-6
    // counts as confidence 0 and is no winning child, and an outcome held in an array matches
    // neither query.
    write_text(dir.path() / "sequences_20.json", R"({"sequences": {
        "2-x": {"outcome": "lose", "confidence": 1.0},
        "2-": {"outcome": "lose", "confidence": 1.0},
        "2-+4": {"outcome": "lose", "confidence": 1.0},
        "2-99999999999": {"outcome": "lose", "confidence": 1.0},
        "2-6": {"outcome": "lose", "confidence": "1.0"},
        "2-8": {"outcome": "lose"},
        "2-10": {"outcome": "win", "confidence": 0.7},
        "2-12": {"outcome": "win"},
        "2-14": {"outcome": "win", "confidence": "sure"},
        "2-16": {"outcome": ["win"], "confidence": 1.0},
        "2-018": {"outcome": "lose", "confidence": 1.0}}})");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    // Digits read as a number, even with a leading zero.
    EXPECT_EQ(kb.find_winning_children(20, {2}), Moves{18});
    // Missing or non-number confidences count as 0 and sort first, in the board's order.
    EXPECT_EQ(kb.find_losing_children(20, {2}), (Moves{12, 14, 10}));
}

TEST_F(KnowledgeQueries, ScanTable) {
    // The scan takes moves in order and returns the first one not stored, so with only 4 present
    // it still gives 2. It descends only from stored positions: without the empty one it finds
    // nothing, even when {2} is there. The limit is the largest number of moves a proposal may
    // have.
    const struct {
        const char* what;
        std::vector<Moves> stored;
        int max_depth;
        std::optional<Moves> found;
        int memo_after;
    } cases[] = {
        {"only the empty position", {{}}, 6, Moves{2}, 0},
        {"empty position and 2", {{}, {2}}, 6, Moves{4}, 0},
        {"empty position and 4", {{}, {4}}, 6, Moves{2}, 0},
        {"no empty position", {{2}}, 6, std::nullopt, 0},
        {"nothing stored", {}, 6, std::nullopt, 0},
        {"depth 0 complete, limit 1",
         {{}, {2}, {4}, {6}, {8}, {10}, {12}, {14}, {16}, {18}, {20}},
         1,
         std::nullopt,
         1},
        {"limit 0", {{}}, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own directory and knowledge base, so neither entries nor the memo
        // carry over.
        TempDir d;
        KnowledgeBase store(d.path());
        for (const auto& m : c.stored) store.update(20, m, "win", 1.0, 0);
        EXPECT_EQ(store.find_unanalyzed_position(20, c.max_depth), c.found);
        EXPECT_EQ(store.min_depth(20), c.memo_after);
    }
}

TEST_F(KnowledgeQueries, ScanContinuesFromTheMemo) {
    std::vector<Moves> first;
    kb.update(20, {}, "win", 1.0, 0);
    for (int m = 2; m <= 20; m += 2) kb.update(20, {m}, "win", 1.0, 0);
    EXPECT_EQ(kb.find_unanalyzed_position(20, 1), std::nullopt);
    EXPECT_EQ(kb.min_depth(20), 1);
    // All ten openings are stored and the memo stands at 1, so the proposal must have two moves.
    const auto found = kb.find_unanalyzed_position(20, 6);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    // Which opening the scan extends is left open; the second move must be the first one available
    // after it.
    const GameState parent({(*found)[0]}, 20);
    EXPECT_EQ((*found)[1], parent.available_moves().front());
    // A scan that finds a gap leaves the memo alone, because that depth is not complete.
    EXPECT_EQ(kb.min_depth(20), 1);
    // Other board sizes keep their own memo.
    EXPECT_EQ(kb.min_depth(30), 0);
}

TEST_F(KnowledgeQueries, ScanWithTheMemoAtTheLimitExaminesNothing) {
    kb.update(20, {}, "win", 1.0, 0);
    for (int m = 2; m <= 20; m += 2) kb.update(20, {m}, "win", 1.0, 0);
    // This scan completes depth 0 and raises the memo to 1, which equals the limit, so the later
    // call has no depth left to look at.
    EXPECT_EQ(kb.find_unanalyzed_position(20, 1), std::nullopt);
    // Positions stored below the memo are not examined again.
    kb.update(20, {2, 4}, "win", 1.0, 0);
    EXPECT_EQ(kb.find_unanalyzed_position(20, 1), std::nullopt);
    EXPECT_EQ(kb.min_depth(20), 1);
}

TEST_F(KnowledgeQueries, ScanWalksTheWholeTreeOfASmallBoard) {
    // Repeatedly storing what the scan proposes fills every depth up to the limit with
    // exactly the positions reachable by tree moves.
    const int grid = 6;
    // The root has to be stored first, or the scan would propose nothing and the loop would never
    // start.
    kb.update(grid, {}, "win", 1.0, 0);
    std::set<Moves> seen{{}};
    while (auto p = kb.find_unanalyzed_position(grid, 4)) {
        // A repeated proposal would keep the loop running for ever, so it ends the test. It also
        // rules out the empty position, which is in the set from the start, and so makes end() - 1
        // below valid.
        ASSERT_TRUE(seen.insert(*p).second);
        ASSERT_LE(p->size(), 4u);
        Moves parent(p->begin(), p->end() - 1);
        // Together with the move check below, this proves that each proposal is reachable from the
        // root.
        ASSERT_TRUE(seen.count(parent));
        const auto tree = GameState(parent, grid).available_moves();
        ASSERT_NE(std::find(tree.begin(), tree.end(), p->back()), tree.end());
        kb.update(grid, *p, "win", 1.0, 0);
    }
    // Counts the tree separately, layer by layer: layer d holds every sequence of d moves,
    // starting with the single empty one. As all the seen positions are reachable and distinct, an
    // equal count means that none was missed.
    std::size_t expected = 0;
    std::vector<Moves> layer{{}};
    for (int d = 0; d <= 4; ++d) {
        expected += layer.size();
        std::vector<Moves> next;
        for (const auto& m : layer) {
            for (int x : GameState(m, grid).available_moves()) {
                Moves c = m;
                c.push_back(x);
                next.push_back(c);
            }
        }
        layer = next;
    }
    EXPECT_EQ(seen.size(), expected);
    EXPECT_GE(kb.min_depth(grid), 4);
}

TEST(KnowledgeQueriesFromFile, ScanPassesByKeysThatAreNoPosition) {
    TempDir dir;
    std::string seq = R"("": {}, "x": {}, "02": {}, "2-": {}, "-2": {}, "2--4": {}, "1 0": {})";
    // The openings are empty objects, which shows that a key alone marks a position as stored,
    // whatever its entry holds.
    for (int m = 2; m <= 20; m += 2) seq += ", \"" + std::to_string(m) + "\": {}";
    write_text(dir.path() / "sequences_20.json", "{\"sequences\": {" + seq + "}}");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    // The odd keys neither hide an opening nor add a gap, so depth 0 still counts as complete.
    EXPECT_EQ(kb.find_unanalyzed_position(20, 1), std::nullopt);
    EXPECT_EQ(kb.min_depth(20), 1);
    const auto found = kb.find_unanalyzed_position(20, 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 2u);
}

}  // namespace
}  // namespace tolvane
