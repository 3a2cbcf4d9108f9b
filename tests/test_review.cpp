// The review of a game, the computer's weaker levels and the hint, judged by a plain solver
// written from the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "rules_solver.hpp"
#include "random.hpp"
#include "levels.hpp"
#include "review.hpp"

namespace tolvane {
namespace {

// A linear search, so the list need not be sorted; it serves the resisting moves too, whose order
// no test here checks.
bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// A random legal game on board 20, played to its end.
std::vector<int> random_game(rules::Solver& solver, std::mt19937& rng) {
    // The empty list is the opening position, so the first pass draws among the legal openings.
    std::vector<int> moves;
    // The legal moves are worked out again after every push. The loop ends because a number is
    // played at most once and the board has only 20.
    for (auto legal = solver.legal(moves); !legal.empty(); legal = solver.legal(moves)) {
        // The distribution includes both ends, hence size() - 1; the loop condition keeps the list
        // non-empty, so the subtraction cannot wrap around.
        moves.push_back(legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)]);
    }
    return moves;
}

TEST(Review, EveryMarkAgreesWithThePlainSolverOnRandomGames) {
    rules::Solver solver(20);
    // One generator runs through all 40 games, so they differ from each other while a rerun
    // repeats them.
    std::mt19937 rng(19);
    for (int game = 0; game < 40; ++game) {
        const std::vector<int> moves = random_game(solver, rng);
        const GameReview review = review_game(20, moves);
        // Stops the test on a wrong length, since review.moves[i] is read below for every move
        // played.
        ASSERT_EQ(review.moves.size(), moves.size());
        std::array<std::optional<std::size_t>, 2> first;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            // The position the player faced: move i itself is left out.
            const std::vector<int> before(moves.begin(), moves.begin() + static_cast<long>(i));
            const std::vector<int> winning = *solver.winning_moves(before);
            const MoveReview& m = review.moves[i];
            EXPECT_EQ(m.move, moves[i]);
            EXPECT_EQ(m.winning, winning) << "move " << i;
            // The empty list is tested first: with no winning move there is no win to give away,
            // so the move is lost, never gave_away.
            const ReviewMark expected = winning.empty()         ? ReviewMark::lost
                                        : has(winning, moves[i]) ? ReviewMark::kept
                                                                 : ReviewMark::gave_away;
            EXPECT_EQ(m.mark, expected) << "move " << i;
            // Even indexes belong to the side that opened, odd ones to the other. Only the
            // earliest gave_away of each side is stored; lost moves do not count as mistakes.
            if (expected == ReviewMark::gave_away && !first[i % 2]) first[i % 2] = i;
        }
        // A side that never gave a win away must have an empty optional here, not index 0.
        EXPECT_EQ(review.first_mistakes, first);
        // The side without a move at the end lost.
        EXPECT_EQ(losing_side(20, moves), static_cast<int>(moves.size() % 2));
    }
}

TEST(Review, MarksAndFirstMistakesOfKnownGames) {
    struct Case {
        std::vector<int> moves;
        std::vector<ReviewMark> marks;
        // Indexes into moves: first for the side that opened, second for its opponent.
        std::optional<std::size_t> first, second;
    };
    using M = ReviewMark;
    // In 2, 4, 8 the answer 4 is lost, which is no mistake, so second stays empty; 8 at index 2
    // throws the win away, so first is 2.
    const Case cases[] = {
        {{}, {}, {}, {}},
        // 14 is the one losing opening; 1 is played in a lost position.
        {{14, 7, 1, 11}, {M::gave_away, M::kept, M::lost, M::kept}, 0, {}},
        {{2, 4, 8}, {M::kept, M::lost, M::gave_away}, 2, {}},
        // Both sides err: each side's own first mistake.
        {{14, 1, 11}, {M::gave_away, M::gave_away, M::kept}, 0, 1},
    };
    for (const Case& c : cases) {
        const GameReview r = review_game(20, c.moves);
        std::vector<ReviewMark> marks;
        for (const auto& m : r.moves) marks.push_back(m.mark);
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(r.first_mistakes[0], c.first);
        EXPECT_EQ(r.first_mistakes[1], c.second);
        for (const auto& m : r.moves) {
            EXPECT_TRUE(std::is_sorted(m.winning.begin(), m.winning.end()));
            EXPECT_EQ(m.mark == M::lost, m.winning.empty());
        }
    }
    EXPECT_STREQ(mark_name(M::kept), "kept");
    EXPECT_STREQ(mark_name(M::gave_away), "gave_away");
    EXPECT_STREQ(mark_name(M::lost), "lost");
}

// Positions of board 20: won with a losing alternative, lost with a move, finished.
const std::vector<int> WON = {};           // 14 loses, the other openings win
const std::vector<int> LOST = {2};  // every answer to 2 loses
// After 19 the only candidate on the board is 1, already played, so no legal move is left.
const std::vector<int> FINISHED = {2, 1, 19};

TEST(Levels, TheTopLevelPlaysTheAnalysersMoveEvenWhenItLoses) {
    const GameState won(WON, 20);
    EXPECT_EQ(move_at_level(won, 14, 4), 14);
    EXPECT_EQ(move_at_level(won, 2, 4), 2);
    EXPECT_EQ(level_keep_percent(1), 50);
    EXPECT_EQ(level_keep_percent(2), 75);
    EXPECT_EQ(level_keep_percent(3), 90);
    EXPECT_EQ(level_keep_percent(4), 100);
}

TEST(Levels, WeakerLevelsDrawLegalMovesThatWinOrNotAndResistWhenLost) {
    seed_random(7);
    rules::Solver solver(20);
    const GameState won(WON, 20);
    const std::vector<int> winning = *solver.winning_moves(WON);
    const std::vector<int> legal_lost = solver.legal(LOST);
    const ExactValue lost_value = exact_value(GameState(LOST, 20));
    // Without a lost position and a non-empty resisting list the checks on r below would prove
    // nothing.
    ASSERT_EQ(lost_value.outcome, Outcome::lose);
    ASSERT_FALSE(lost_value.resisting_moves.empty());
    // The top level is left out: it keeps every win, so it could not meet the checks on 14 and on
    // kept < 200.
    for (int level = MIN_LEVEL; level < MAX_LEVEL; ++level) {
        std::set<int> seen;
        int kept = 0;
        for (int i = 0; i < 200; ++i) {
            // The analyser's winning answer is kept whenever the level keeps the win.
            const int m = move_at_level(won, 4, level);
            ASSERT_TRUE(has(solver.legal(WON), m));
            seen.insert(m);
            kept += has(winning, m);
            if (has(winning, m)) {
                EXPECT_EQ(m, 4);
            }
            // A lost position: always one of the most resisting moves; a resisting answer stays.
            const int r = move_at_level(GameState(LOST, 20), legal_lost.front(), level);
            // r may lie outside the resisting moves only when it is the passed move handed back
            // unchanged.
            EXPECT_TRUE(has(lost_value.resisting_moves, r) || r == legal_lost.front());
            EXPECT_TRUE(has(lost_value.resisting_moves, r) ||
                        !has(lost_value.resisting_moves, legal_lost.front()));
        }
        // 14 is the only losing opening, so a level that gives the win away from the empty board
        // must play it.
        EXPECT_TRUE(seen.count(14)) << "level " << level << " never gave the win away";
        // The margin of 40 absorbs the luck of the draw: at 50 percent more than 60 of 200 must be
        // kept, at 90 percent more than 140.
        EXPECT_GT(kept, 200 * level_keep_percent(level) / 100 - 40);
        EXPECT_LT(kept, 200);
    }
}

TEST(Hint, AWinningMoveWhenThereIsOneElseTheMostResisting) {
    rules::Solver solver(20);
    for (int i = 0; i < 20; ++i) {
        const auto won = hint_for(GameState(WON, 20));
        ASSERT_TRUE(won);
        EXPECT_TRUE(won->winning);
        // Several openings win, so the hint is checked for membership, not against one fixed move.
        EXPECT_TRUE(has(*solver.winning_moves(WON), won->move));
    }
    const auto lost = hint_for(GameState(LOST, 20));
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->winning);
    EXPECT_TRUE(has(exact_value(GameState(LOST, 20)).resisting_moves, lost->move));
    // With no legal move there is nothing to suggest, and the result is empty.
    EXPECT_FALSE(hint_for(GameState(FINISHED, 20)));
}

}  // namespace
}  // namespace tolvane
