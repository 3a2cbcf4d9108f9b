#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "practice_flow.hpp"
#include "rules_solver.hpp"
#include "turn_flow_support.hpp"

namespace tolvane {
namespace {

using testing_turns::TurnHarness;
using Phase = PracticeFlow::Phase;
using Kind = PracticeFlow::Kind;

struct CountingView : PracticeView {
    void show_practice() override { ++shown; }
    int shown = 0;
};

// A store in memory that remembers what it was told.
struct FakeStore {
    PracticeStreak streak;
    std::vector<std::tuple<int, int, bool>> results;  // grid, grade, solved
    std::vector<MistakePuzzle> mistakes;
    std::vector<std::pair<std::vector<int>, bool>> mistake_results;

    PracticeStore hooks() {
        PracticeStore s;
        s.streak = [this](int) { return streak; };
        s.record_result = [this](int grid, int grade, bool solved) {
            results.emplace_back(grid, grade, solved);
            streak.current = solved ? streak.current + 1 : 0;
            streak.best = std::max(streak.best, streak.current);
            return streak;
        };
        s.mistakes = [this] { return mistakes; };
        s.mistake_result = [this](const MistakePuzzle& m, bool solved) {
            mistake_results.emplace_back(m.moves, solved);
        };
        return s;
    }
};

// Plays the puzzle on the board to its end: winning moves (the plain solver's) while `win`,
// the computer's answers run on their worker.
void play_out(PracticeFlow& flow, TurnHarness& h, bool win, int grid) {
    rules::Solver solver(grid, 2'000'000);
    while (flow.session() && !flow.session()->over()) {
        const PuzzleSession& s = *flow.session();
        ASSERT_EQ(s.state(), PuzzleSession::State::your_move);
        const std::optional<std::vector<int>> winning = solver.winning_moves(s.moves());
        ASSERT_TRUE(winning && !winning->empty());
        ASSERT_EQ(*winning, s.winning());
        int move = winning->front();
        if (!win) {
            for (int m : s.legal_moves()) {
                if (!std::binary_search(winning->begin(), winning->end(), m)) move = m;
            }
            ASSERT_NE(move, winning->front()) << "every move wins here";
        }
        flow.press(move);
        if (!flow.session()->over()) h.run_worker();
    }
}

TEST(PracticeFlow, PuzzlesAreDrawnOnAWorkerPlayedOutRecordedAndGetHarderAfterASuccess) {
    for (const int grid : {20, 30}) {
        SCOPED_TRACE(grid);
        TurnHarness h;
        CountingView view;
        FakeStore store;
        PracticeFlow flow(Kind::puzzles, grid, view, h.drivers(), store.hooks(), 7);
        flow.start();
        // Nothing is drawn on the caller's thread.
        EXPECT_EQ(flow.phase(), Phase::preparing);
        EXPECT_EQ(flow.session(), nullptr);
        EXPECT_EQ(flow.grade(), MIN_PUZZLE_GRADE);
        EXPECT_FALSE(flow.next());
        ASSERT_EQ(h.workers.size(), 1u);
        h.run_worker();
        ASSERT_EQ(flow.phase(), Phase::playing);
        ASSERT_TRUE(flow.session());
        EXPECT_EQ(flow.session()->grid(), grid);

        // Not over yet: no next puzzle.
        EXPECT_FALSE(flow.next());
        play_out(flow, h, true, grid);
        EXPECT_EQ(flow.session()->state(), PuzzleSession::State::solved);
        ASSERT_EQ(store.results.size(), 1u);
        EXPECT_EQ(std::get<2>(store.results[0]), true);
        EXPECT_EQ(flow.streak().current, 1);

        // Following the results: one grade harder.
        ASSERT_TRUE(flow.next());
        EXPECT_EQ(flow.grade(), MIN_PUZZLE_GRADE + 1);
        h.run_worker();
        play_out(flow, h, false, grid);
        EXPECT_EQ(flow.session()->state(), PuzzleSession::State::failed);
        ASSERT_EQ(store.results.size(), 2u);
        EXPECT_EQ(std::get<0>(store.results[1]), grid);
        EXPECT_EQ(std::get<2>(store.results[1]), false);
        EXPECT_EQ(flow.streak().current, 0);
        EXPECT_EQ(flow.streak().best, 1);
        // And back to the easiest after the failure.
        ASSERT_TRUE(flow.next());
        EXPECT_EQ(flow.grade(), MIN_PUZZLE_GRADE);
    }
}

TEST(PracticeFlow, APickedGradeHoldsWhateverTheResultsAndTheChoiceCyclesBackToAuto) {
    TurnHarness h;
    CountingView view;
    FakeStore store;
    store.streak = {2, 4};
    PracticeFlow flow(Kind::puzzles, 30, view, h.drivers(), store.hooks(), 11);
    std::vector<int> choices;
    for (int i = 0; i < MAX_PUZZLE_GRADE + 1; ++i) {
        flow.cycle_grade();
        choices.push_back(flow.grade_choice());
    }
    EXPECT_EQ(choices, (std::vector<int>{1, 2, 3, AUTO_GRADE}));
    flow.cycle_grade();
    flow.cycle_grade();  // grade 2
    flow.start();
    EXPECT_EQ(flow.grade(), 2);
    EXPECT_EQ(flow.streak().current, 2);
    h.run_worker();
    play_out(flow, h, true, 30);
    ASSERT_TRUE(flow.next());
    EXPECT_EQ(flow.grade(), 2);
}

TEST(PracticeFlow, AnswersArrivingAfterTheFlowIsGoneDoNothing) {
    TurnHarness h;
    CountingView view;
    FakeStore store;
    std::unique_ptr<PracticeFlow> flow;
    // A puzzle whose first winning move does not end the game: the computer answers it.
    for (std::uint64_t seed = 1; h.workers.empty() && seed < 100; ++seed) {
        flow = std::make_unique<PracticeFlow>(Kind::puzzles, 20, view, h.drivers(),
                                              store.hooks(), seed);
        flow->start();
        h.run_worker();
        flow->press(flow->session()->winning().front());
    }
    ASSERT_EQ(h.workers.size(), 1u);
    // The window closes while the computer thinks: its answer, and a drawing, find nothing.
    flow.reset();
    const int shown = view.shown;
    h.run_worker();
    EXPECT_EQ(view.shown, shown);
}

TEST(PracticeFlow, MistakesAreReplayedInOrderSkippingOnesNotWonAndReportedEach) {
    TurnHarness h;
    CountingView view;
    FakeStore store;
    // Board 20: after 14 the player wins; after 20 the player is lost (a damaged entry).
    store.mistakes = {{20, {14}, "2026-12-30 10:00:00", "a"},
                      {20, {20}, "2026-12-30 11:00:00", "b"},
                      {30, {22}, "2026-12-31 09:00:00", "c"}};
    rules::Solver solver30(30, 2'000'000);
    ASSERT_EQ(solver30.wins(std::vector<int>{22}), std::optional<bool>(true));
    PracticeFlow flow(Kind::mistakes, 20, view, h.drivers(), store.hooks(), 1);
    flow.start();
    EXPECT_EQ(flow.mistake_count(), 3u);
    h.run_worker();
    ASSERT_EQ(flow.phase(), Phase::playing);
    EXPECT_EQ(flow.mistake()->game, "a");
    play_out(flow, h, true, 20);
    ASSERT_TRUE(flow.next());
    h.run_worker();  // "b" is not won: skipped, "c" asked for
    h.run_worker();
    ASSERT_EQ(flow.phase(), Phase::playing);
    EXPECT_EQ(flow.mistake()->game, "c");
    EXPECT_EQ(flow.mistake_number(), 3u);
    EXPECT_EQ(flow.session()->grid(), 30);
    play_out(flow, h, false, 30);
    ASSERT_TRUE(flow.next());
    EXPECT_EQ(flow.phase(), Phase::empty);
    EXPECT_FALSE(flow.next());
    EXPECT_EQ(store.mistake_results,
              (std::vector<std::pair<std::vector<int>, bool>>{{{14}, true}, {{22}, false}}));
    // Mistakes leave the puzzle results alone.
    EXPECT_TRUE(store.results.empty());
}

TEST(PracticeFlow, NoMistakesAtAllIsEmptyAtOnce) {
    TurnHarness h;
    CountingView view;
    FakeStore store;
    PracticeFlow flow(Kind::mistakes, 20, view, h.drivers(), store.hooks(), 1);
    flow.start();
    EXPECT_EQ(flow.phase(), Phase::empty);
    EXPECT_TRUE(h.workers.empty());
}

// The mistakes of a finished game are the player's moves that gave a won position away, by the
// plain solver: their positions are won for the player, and the move played there loses.
TEST(GameMistakes, ThePlayersMovesThatGaveAWinAwayAndNoOther) {
    struct Case {
        const char* name;
        std::vector<int> moves;
        bool human_opened;
        int start_moves;
    };
    const Case cases[] = {
        // 14 is the one losing first move of board 20: a mistake with nothing played before it.
        {"the player opens with 14", {14, 7, 1}, true, 0},
        {"the computer opens with 14: its mistake, not the player's", {14, 7, 1}, false, 0},
        {"a game played on from after 14", {14, 7, 1}, true, 1},
        {"a game the player opens well and ends with 1", {18, 9, 3, 6, 2, 1, 19}, true, 0},
        {"a longer game", {16, 8, 4, 2, 10, 20, 1, 11}, false, 0},
    };
    rules::Solver solver(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishedGame g;
        g.ended = "2026-12-31T10:00:00Z";
        g.board = 20;
        g.human_opened = c.human_opened;
        g.moves = static_cast<int>(c.moves.size());
        g.start_moves = c.start_moves;
        std::vector<std::vector<int>> expected;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            const bool players = (i % 2 == 0) == c.human_opened;
            if (!players || i < static_cast<std::size_t>(c.start_moves)) continue;
            const std::vector<int> before(c.moves.begin(), c.moves.begin() + i);
            std::vector<int> after = before;
            after.push_back(c.moves[i]);
            // Won before the move, and the opponent wins after it.
            if (solver.wins(before) == std::optional(true) && solver.wins(after) == std::optional(true)) {
                expected.push_back(before);
            }
        }
        const std::vector<Mistake> found = game_mistakes(g, c.moves);
        std::vector<std::vector<int>> positions;
        for (const Mistake& m : found) {
            positions.push_back(m.moves);
            EXPECT_EQ(m.board, 20);
            EXPECT_EQ(m.game, g.ended);
            EXPECT_FALSE(m.date.empty());
            EXPECT_EQ(m.solved_in_row, 0);
        }
        EXPECT_EQ(positions, expected);
    }
    // The first case has its one mistake; the table is not all empty.
    FinishedGame g;
    g.board = 20;
    EXPECT_EQ(game_mistakes(g, {14, 7, 1}).size(), 1u);
}

}  // namespace
}  // namespace tolvane
