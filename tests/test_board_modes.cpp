// The board modes without a window: the exercise's tries, the analysis board's positions and
// marks against the review, and the mistakes asked by learning from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_board.hpp"
#include "build_paths.hpp"
#include "exercise.hpp"
#include "i18n.hpp"
#include "locations.hpp"
#include "plan_follower.hpp"
#include "review.hpp"
#include "review_texts.hpp"

namespace tolvane {
namespace {

// The shipped texts, found before the first text is asked for.
struct ShippedTexts : ::testing::Environment {
    // GoogleTest calls this once, before the first test runs. The bases must be set by then
    // because the tests build sentences with T() and compare them with what the modes show.
    void SetUp() override {
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, ::testing::TempDir());
    }
};
::testing::Environment* const shipped_texts =
    ::testing::AddGlobalTestEnvironment(new ShippedTexts);

// Records what a mode asks of the window.
struct FakeHost : BoardModeHost {
    // The counters and copies below are all a test can see of a mode's requests. `play_on_side`
    // starts at -1, which is neither side, so a refused request can be told from one for side 0 or
    // 1.
    int redraws = 0;
    int closes = 0;
    std::unique_ptr<BoardMode> switched;
    std::vector<int> play_on_moves;
    int play_on_side = -1;
    void redraw_mode() override { ++redraws; }
    void close_mode() override { ++closes; }
    void switch_mode(std::unique_ptr<BoardMode> next) override { switched = std::move(next); }
    // Copies the moves and the side and drops the board size. The side is 0 when the human has the
    // even move indices, that is, opens the game, and 1 when the human has the odd ones.
    void play_on(int, const std::vector<int>& moves, int human_side) override {
        play_on_moves = moves;
        play_on_side = human_side;
    }
};

// On board 20, after 14 every reply but one loses; the opening 14 itself loses.
ExerciseTask opening_task() {
    // Every even number up to 20 but 14, so a test has one legal wrong try to spend, 14, and can
    // use an odd number as an illegal opening.
    return {20, {}, {2, 4, 6, 8, 10, 12, 16, 18, 20}, "opening", std::nullopt};
}

// Three kinds of try are told apart: a winning move ends the task, a legal losing move uses up a
// try, and an illegal or late one changes nothing. In "found at the third try" the input 3 is
// ignored, so 14, 14 and 4 are the three tries that count.
TEST(Exercise, AWinningMoveIsFoundAndAnythingElseIsRefusedUntilTheAnswerIsShown) {
    using O = Exercise::Outcome;
    struct Case {
        const char* name;
        std::vector<int> tries;
        std::vector<O> outcomes;
        int found;
    };
    const Case cases[] = {
        {"found at once", {18}, {O::found}, 1},
        {"found at the third try", {14, 3, 14, 4}, {O::not_this_one, O::ignored, O::not_this_one, O::found}, 1},
        {"three misses show the answer", {14, 14, 14}, {O::not_this_one, O::not_this_one, O::answer_shown}, 0},
        {"illegal tries cost nothing", {3, 0, 21, 1, 2}, {O::ignored, O::ignored, O::ignored, O::ignored, O::found}, 1},
        {"answered: later tries are ignored", {2, 14}, {O::found, O::ignored}, 1},
    };
    // Each row gets its own Exercise, since tries and the found count build up inside it.
    // `answered()` holds at the end of each row, also after three misses, where `found()` stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exercise e({opening_task()});
        std::vector<O> got;
        for (int m : c.tries) got.push_back(e.try_move(m));
        EXPECT_EQ(got, c.outcomes);
        EXPECT_EQ(e.found(), c.found);
        EXPECT_TRUE(e.answered());
    }
    // The same wrong move three times costs three tries and is recorded three times: repeats are
    // not merged. The answer comes with the third miss, and being shown it does not count as
    // finding it.
    Exercise e({opening_task()});
    EXPECT_EQ(e.try_move(14), O::not_this_one);
    EXPECT_EQ(e.tries_left(), 2);
    EXPECT_EQ(e.try_move(14), O::not_this_one);
    EXPECT_EQ(e.try_move(14), O::answer_shown);
    EXPECT_TRUE(e.answer_shown());
    EXPECT_FALSE(e.found_now());
    EXPECT_EQ(e.misses(), (std::vector<int>{14, 14, 14}));
}

TEST(Exercise, NextMovesOnOnlyOnceATaskIsAnsweredAndCountsTheFoundOnes) {
    ExerciseTask second{20, {14}, {}, "after 14", std::nullopt};
    const GameState after14({14}, 20);
    // The winning replies to 14, the losing opening, from the exact values the review uses.
    second.winning = review_game(20, {14, 7}).moves[1].winning;
    ASSERT_FALSE(second.winning.empty());
    Exercise e({opening_task(), second});
    // Nothing has been tried yet, so `next()` refuses and the first task stays current. The same
    // call succeeds after the winning 2.
    EXPECT_FALSE(e.next());
    e.try_move(2);
    EXPECT_TRUE(e.next());
    EXPECT_EQ(e.index(), 1u);
    EXPECT_FALSE(e.answered());
    std::vector<int> losing;
    for (int m : after14.get_all_legal_moves()) {
        if (std::find(second.winning.begin(), second.winning.end(), m) == second.winning.end()) {
            losing.push_back(m);
        }
    }
    ASSERT_FALSE(losing.empty());
    // The modulo lets a short list use up every try, which works because repeated misses count.
    // With two losing moves and three tries the indices run 0, 1, 0.
    for (int i = 0; i < DEFAULT_TRIES; ++i) e.try_move(losing[i % losing.size()]);
    EXPECT_TRUE(e.answer_shown());
    // `next()` also succeeds on the last task, and that step is what makes the exercise finished.
    // The total is then 1 found of 2, as the second answer was shown and not found.
    EXPECT_TRUE(e.next());
    EXPECT_TRUE(e.finished());
    EXPECT_EQ(e.found(), 1);
    EXPECT_EQ(e.size(), 2u);
}

// Follows one task through the mode: asked, missed three times, answer lit, then left for the
// summary. Presses go through the same counting of tries as `Exercise::try_move`.
TEST(ExerciseMode, ThePictureAsksWithoutTheAnswerAndShowsItWhenEarned) {
    FakeHost host;
    ExerciseMode mode(host, Exercise({opening_task()}), "Learn", "none");
    BoardPicture p = mode.picture();
    EXPECT_TRUE(p.lit.empty());
    // The squares that can be pressed are the legal moves and not the winning ones, so the picture
    // gives no hint before the answer is due.
    EXPECT_EQ(p.pressable, GameState({}, 20).get_all_legal_moves());
    // Asks for the actions afresh on each call, because whether one is enabled changes with the
    // state of the task. An id that is not in the list counts as disabled.
    auto enabled = [&mode](const std::string& id) {
        for (const ModeAction& a : mode.actions()) {
            if (a.id == id) return a.enabled;
        }
        return false;
    };
    EXPECT_FALSE(enabled("next"));
    EXPECT_FALSE(enabled("play_on"));
    mode.press(14);
    EXPECT_EQ(mode.picture().status_tone, Tone::bad);
    EXPECT_TRUE(mode.picture().lit.empty());
    mode.press(14);
    mode.press(14);
    // `p` is a copy taken at one moment, so it has to be fetched again after the presses. With the
    // answer shown, the winning moves are lit and no square takes a press.
    p = mode.picture();
    EXPECT_EQ(p.lit, opening_task().winning);
    EXPECT_TRUE(p.pressable.empty());
    EXPECT_TRUE(enabled("next"));
    mode.act("play_on");
    EXPECT_TRUE(host.play_on_moves.empty());
    // The task starts from an empty board, so an empty move list looks the same before and after
    // the request. The side changing from -1 to 0 is what shows that the host was asked.
    EXPECT_EQ(host.play_on_side, 0);
    // The right arrow does what "next" does here. With a single task it leads straight to the
    // summary.
    EXPECT_TRUE(mode.key(ModeKey::right));
    EXPECT_TRUE(mode.exercise().finished());
    EXPECT_EQ(mode.picture().grid, 0);  // the summary leaves the board as it was
    mode.act("close");
    EXPECT_EQ(host.closes, 1);
}

// A game where both sides give wins away: 14 loses the opening, then the side to move errs
// where it can. Played by the rules from the review's own marks.
ReviewedGame erring_game(int grid) {
    // Plays the last legal move until none is left, rebuilding the state from the whole list each
    // time. On board 20 the game begins 20, 10, 5, 15. The human opens, so the human has the even
    // indices, which the learning test relies on.
    ReviewedGame g;
    g.grid = grid;
    g.first_player = Player::HUMAN;
    g.finished = true;
    GameState s({}, grid);
    std::vector<int> moves;
    while (!s.is_finished()) {
        const std::vector<int> legal = s.get_all_legal_moves();
        // The largest legal move: it wins sometimes and gives the win away at other times.
        const int m = legal.back();
        moves.push_back(m);
        s = GameState(moves, grid);
    }
    g.moves = moves;
    return g;
}

TEST(AnalysisMode, EveryPositionShowsTheMovesSoFarTheMoveFramedAndTheReviewsMark) {
    for (int grid : {20, 30}) {
        SCOPED_TRACE(grid);
        FakeHost host;
        const ReviewedGame g = erring_game(grid);
        AnalysisMode mode(host, g);
        const GameReview review = review_game(grid, g.moves);
        ASSERT_EQ(review.moves.size(), g.moves.size());
        // Runs one past the last move: a game of n moves has n + 1 positions. Position k shows the
        // k moves already played and frames move k, the one about to be judged, so the final
        // position has nothing to frame.
        for (std::size_t k = 0; k <= g.moves.size(); ++k) {
            SCOPED_TRACE(k);
            const BoardPicture p = mode.picture();
            EXPECT_EQ(p.grid, grid);
            EXPECT_EQ(p.played, std::vector<int>(g.moves.begin(), g.moves.begin() + k));
            EXPECT_TRUE(p.pressable.empty());
            EXPECT_TRUE(p.lit.empty());  // off at first
            if (k < g.moves.size()) {
                EXPECT_EQ(p.framed, g.moves[k]);
                const Player side = side_of(k, g.first_player);
                EXPECT_EQ(p.status, review_move_line(k, review.moves[k],
                                                     T(side == Player::HUMAN ? "game.you"
                                                                             : "game.ai")));
                const Tone tone = review.moves[k].mark == ReviewMark::kept        ? Tone::good
                                  : review.moves[k].mark == ReviewMark::gave_away ? Tone::bad
                                                                                  : Tone::muted;
                EXPECT_EQ(p.status_tone, tone);
                // The action is a toggle. It is sent a second time to switch the marks off again,
                // or the check for an empty `lit` would fail at the next position.
                mode.act("show_winning");
                EXPECT_EQ(mode.picture().lit, review.moves[k].winning);
                mode.act("show_winning");
            } else {
                EXPECT_FALSE(p.framed.has_value());
            }
            // The result tells whether the mode took the key, not whether the position changed:
            // Right returns true at the last position too, where it stays put. Escape returns
            // false and is left to the caller.
            EXPECT_TRUE(mode.key(ModeKey::right));
        }
        EXPECT_EQ(mode.position(), g.moves.size());  // Right stops at the end
        mode.key(ModeKey::home);
        EXPECT_EQ(mode.position(), 0u);
        mode.key(ModeKey::left);
        EXPECT_EQ(mode.position(), 0u);
        mode.key(ModeKey::end);
        EXPECT_EQ(mode.position(), g.moves.size());
        EXPECT_FALSE(mode.key(ModeKey::escape));
    }
}

// At position 3 the host gets the first three moves. The computer opened this game, so the human
// has the odd indices and the side must be 1, whichever side is to move at that point.
TEST(AnalysisMode, PlayOnStartsFromThePositionShownKeepingTheHumansSideNotWhileTheGameRuns) {
    FakeHost host;
    ReviewedGame g = erring_game(20);
    g.first_player = Player::IA;
    AnalysisMode mode(host, g, 3);
    mode.act("play_on");
    EXPECT_EQ(host.play_on_moves, std::vector<int>(g.moves.begin(), g.moves.begin() + 3));
    EXPECT_EQ(host.play_on_side, 1);

    FakeHost at_end;
    AnalysisMode finished(at_end, g, g.moves.size());
    finished.act("play_on");
    EXPECT_EQ(at_end.play_on_side, -1);  // nothing left to play

    FakeHost running_host;
    // Position 2 still has moves after it, so the running flag alone is what makes the mode refuse
    // here, unlike the case above, where the game is over.
    g.running = true;
    AnalysisMode running(running_host, g, 2);
    running.act("play_on");
    EXPECT_EQ(running_host.play_on_side, -1);
}

// Compares the tasks with a list built from the review's marks. `i % 2 == 0` picks the human's
// moves because the human opens in `erring_game`; with `computer_too` the odd indices count as
// well.
TEST(LearnMode, AsksThePositionsBeforeTheHumansGaveAwayMovesAndTheComputersOnRequest) {
    const ReviewedGame g = erring_game(30);
    const GameReview review = review_game(g.grid, g.moves);
    // Without a human mistake the loop further down would have nothing to solve, so the test stops
    // here if the game offers none.
    ASSERT_FALSE(mistake_tasks(g, false).empty());
    for (bool computer_too : {false, true}) {
        SCOPED_TRACE(computer_too);
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < review.moves.size(); ++i) {
            if (review.moves[i].mark == ReviewMark::gave_away && (computer_too || i % 2 == 0)) {
                expected.push_back(i);
            }
        }
        const std::vector<ExerciseTask> tasks = mistake_tasks(g, computer_too);
        ASSERT_EQ(tasks.size(), expected.size());
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            // A task holds the moves before the mistake and leaves the mistake out. For a win
            // given away at index 4 it has moves 0 to 3, and its answers are the moves that won at
            // index 4.
            EXPECT_EQ(tasks[t].moves,
                      std::vector<int>(g.moves.begin(), g.moves.begin() + expected[t]));
            EXPECT_EQ(tasks[t].winning, review.moves[expected[t]].winning);
        }
    }
    // The summary offers the computer's mistakes when there are some.
    FakeHost host;
    LearnMode mode(host, g);
    // Pressing a winning move answers the task at once, and "next" works only on an answered task,
    // so each round moves on by exactly one and the loop ends at the summary.
    while (!mode.exercise().finished()) {
        mode.press(mode.exercise().task().winning.front());
        mode.act("next");
    }
    const std::vector<ModeAction> actions = mode.actions();
    const bool offered = std::any_of(actions.begin(), actions.end(),
                                     [](const ModeAction& a) { return a.id == "computer_too"; });
    EXPECT_EQ(offered, mistake_tasks(g, true).size() > mistake_tasks(g, false).size());
    if (offered) {
        mode.act("computer_too");
        // Asking the computer's mistakes too is a new mode handed to the host, which owns it from
        // then on; the fake just keeps it, so `mode` is still alive here.
        EXPECT_NE(host.switched, nullptr);
    }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The plan behind the hint: the tool's plan at first, each reply's partner while the player
// keeps to it, a new plan once the player leaves it.
TEST(PlanFollower, KeepsThePlanWhileThePlayerFollowsItAndMakesANewOneWhenLeft) {
    const GameState start({}, 20);
    const Plan plan = plan_for(start);
    ASSERT_TRUE(plan.move.has_value());
    const int m = *plan.move;
    for (int reply : GameState({m}, 20).get_all_legal_moves()) {
        SCOPED_TRACE(reply);
        // A new follower for each reply, since it remembers the plan it made. It must see the
        // starting position first, or it would have no plan to keep to when the reply comes.
        PlanFollower follower;
        const std::optional<PlanStep> first = follower.step(start);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->move, m);
        EXPECT_TRUE(first->winning);
        EXPECT_EQ(first->pairs, plan.pairs);
        const GameState after({m, reply}, 20);
        const std::optional<PlanStep> kept = follower.step(after);
        ASSERT_TRUE(kept.has_value());
        // The reply 1 is handled apart from the pairs. The follower answers with a dead prime and
        // drops its pairs, so there is no partner to compare.
        if (reply == 1) {
            EXPECT_TRUE(is_dead_prime(kept->move, 20));
            EXPECT_TRUE(kept->pairs.empty());
            continue;
        }
        EXPECT_EQ(kept->move, partner(plan.pairs, reply));
        EXPECT_EQ(kept->pairs, plan.pairs);
        EXPECT_EQ(kept->sentence, fill(fill(T("plan.partner"), "partner", std::to_string(kept->move)),
                                       "move", std::to_string(reply)));
        // Asked again, the same step.
        EXPECT_EQ(follower.step(after)->move, kept->move);
        // Leaving the plan: any other legal move, then any reply.
        for (int off : after.get_all_legal_moves()) {
            // Looks for one usable way to leave the plan and stops after checking it. A move is
            // passed over if it is the plan's own, if it ends the game, or if the position after
            // the reply has no planned move.
            if (off == kept->move) continue;
            std::vector<int> moves{m, reply, off};
            const std::vector<int> replies = GameState(moves, 20).get_all_legal_moves();
            if (replies.empty()) continue;
            moves.push_back(replies.front());
            // Works on a copy, so that the next candidate starts again from a follower that still
            // holds the original plan.
            PlanFollower left = follower;
            const std::optional<PlanStep> again = left.step(GameState(moves, 20));
            const Plan fresh = plan_for(GameState(moves, 20));
            ASSERT_EQ(again.has_value(), fresh.move.has_value());
            if (!again) continue;
            EXPECT_EQ(again->move, *fresh.move);
            EXPECT_EQ(again->pairs, fresh.pairs);
            EXPECT_EQ(again->winning, fresh.outcome == Outcome::win);
            break;
        }
    }
}

// A list of winning moves as the subject of the review's sentences: the verb agrees with a
// shortened list ("2, 4, 6 and 6 more") in every language.
TEST(ReviewTexts, TheVerbAgreesWithTheListOfWinningMoves) {
    // `one` and `many` differ in every language but English. Neither form contains the other there
    // ("aurait gagné" is not part of "auraient gagné"), so a plain text search is enough to catch
    // the wrong number.
    struct Case {
        const char* lang;
        const char* one;   // after "12 or 20"
        const char* many;  // after "2, 4, 6 and 6 more"
    };
    const Case cases[] = {{"en", "would have won", "would have won"},
                          {"fr", "aurait gagné", "auraient gagné"},
                          {"de", "hätte gewonnen", "hätten gewonnen"},
                          {"es", "habría ganado", "habrían ganado"}};
    // The language is shared by the whole process, so it is put back at the end for the tests that
    // run later.
    const std::string before = i18n().current_lang;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n().set_language(c.lang);
        // Board 20: 8 after 2 4 (move 2) gives away a win that 12 or 20 kept; the opening 14
        // (move 0) gives away nine winning openings.
        for (const auto& [moves, first, verb, listed] :
             {std::tuple<std::vector<int>, std::size_t, const char*, std::size_t>{
                  {2, 4, 8}, 2, c.one, 2},
              {{14, 7, 1, 11}, 0, c.many, 9}}) {
            // Each tuple holds the game, the index of the mistake, the expected verb and the
            // number of winning moves missed. The count is asserted first, because it decides
            // whether the list is shortened and so which verb is right.
            const GameReview review = review_game(20, moves);
            ASSERT_EQ(review.moves[first].winning.size(), listed);
            for (const Player loser : {Player::HUMAN, Player::IA}) {
                const std::string sentence = first_mistake_sentence(review, loser, loser);
                EXPECT_NE(sentence.find(verb), std::string::npos) << sentence;
            }
            const std::string line = review_move_line(first, review.moves[first], "x", {});
            EXPECT_NE(line.find(verb), std::string::npos) << line;
        }
    }
    i18n().set_language(before);
}

// A game played on from a position names it; a whole game says nothing.
TEST(StartedFromText, NamesTheStartMovesOnly) {
    // The second argument is how many leading moves were given at the start: with 3 of the four,
    // the text names 12, 6 and 3 and leaves out 9, which was played afterwards.
    EXPECT_EQ(started_from_text({12, 6, 3, 9}, 0), "");
    EXPECT_EQ(started_from_text({12, 6, 3, 9}, 3), fill(T("playon.started_from"), "moves", "12, 6, 3"));
}

}  // namespace
}  // namespace tolvane
