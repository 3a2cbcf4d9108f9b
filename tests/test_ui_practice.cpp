// The practice window in the main window's process, its workers real threads (the same drivers
// as the computer's turns): puzzles drawn and answered off the UI thread, a mistake of a game
// replayed, the window closed while a worker still runs.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "practice_window.hpp"
#include "rules_solver.hpp"
#include "window_fixture.hpp"

namespace tolvane {
namespace {

using testing::write_file;

class PracticeWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        write_file(prefs_file, R"({"language": "en", "last_grid": 20, "last_time_budget": 0.2})");
        start_ui();
    }
    PracticeWindow& practice() { return *ui->practice_window; }
    // The puzzle on the board, once drawn.
    const PuzzleSession* session() { return practice().flow().session(); }
    bool asked() {
        return ui->practice_window && session() &&
               session()->state() == PuzzleSession::State::your_move;
    }
    void press(int k) {
        tk->call({practice().board.buttons[static_cast<std::size_t>(k - 1)], "invoke"});
    }
};

TEST_F(PracticeWindowTest, APuzzleDrawnAndAnsweredOnWorkersIsSolvedByWinningMoves) {
    ui->_open_practice(PracticeFlow::Kind::puzzles);
    ASSERT_TRUE(ui->practice_window);
    ASSERT_TRUE(pump_until([&] { return asked(); }));
    rules::Solver solver(20);
    while (!session()->over()) {
        const std::optional<std::vector<int>> winning = solver.winning_moves(session()->moves());
        ASSERT_TRUE(winning && !winning->empty());
        EXPECT_EQ(*winning, session()->winning());
        press(winning->front());
        ASSERT_TRUE(pump_until([&] { return asked() || session()->over(); }));
    }
    EXPECT_EQ(session()->state(), PuzzleSession::State::solved);
    EXPECT_EQ(practice().flow().streak().current, 1);
    EXPECT_EQ(text(practice().streak_label), "Solved in a row: 1 · best on this board: 1");
    // The record has it, and the next puzzle comes one grade harder.
    EXPECT_NE(testing::read_file(record_file).find("\"puzzle_streaks\""), std::string::npos);
    tk->call({practice().next_button, "invoke"});
    ASSERT_TRUE(pump_until([&] { return asked(); }));
    EXPECT_EQ(practice().flow().grade(), MIN_PUZZLE_GRADE + 1);
}

TEST_F(PracticeWindowTest, TheOpenWindowFollowsTheLanguage) {
    ui->_open_practice(PracticeFlow::Kind::puzzles);
    ASSERT_TRUE(pump_until([&] { return asked(); }));
    EXPECT_EQ(text(practice().close_button), "Close");
    choose(ui->lang_combo, ui->lang_var, language_name("de"));
    EXPECT_EQ(tk->call({"wm", "title", practice().window}), "Rätsel");
    EXPECT_EQ(text(practice().close_button), "Schließen");
    EXPECT_EQ(text(practice().next_button), "Nächstes Rätsel");
    EXPECT_EQ(text(practice().heading_label).rfind("Rätsel · Feld 20 · ", 0), 0u);
    EXPECT_EQ(cget(practice().next_button, "-underline"),
              std::to_string(underline_index("Nächstes Rätsel", "c")));
    // Alt and the German letters press the buttons; the English ones are gone.
    EXPECT_FALSE(tk->call({"bind", practice().window, "<Alt-KeyPress-w>"}).empty());
    EXPECT_TRUE(tk->call({"bind", practice().window, "<Alt-KeyPress-d>"}).empty());
    const int choice = practice().flow().grade_choice();
    tk->call({"event", "generate", practice().window, "<Alt-KeyPress-w>"});
    EXPECT_NE(practice().flow().grade_choice(), choice);
    tk->call({"event", "generate", practice().window, "<Alt-KeyPress-e>"});
    EXPECT_TRUE(pump_until([&] { return !ui->practice_window; }, 3000));
}

TEST_F(PracticeWindowTest, ClosedWhileTheComputerThinksTheAnswerFindsNothing) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ui->_open_practice(PracticeFlow::Kind::puzzles);
        ASSERT_TRUE(pump_until([&] { return asked(); }));
        press(session()->winning().front());
        // Escape at once: the worker may still be working out the answer.
        tk->call({"event", "generate", practice().window, "<KeyPress-Escape>"});
        ASSERT_TRUE(pump_until([&] { return !ui->practice_window; }, 3000));
        pump(100);
        EXPECT_EQ(tk->call({"winfo", "children", "."}).find(".practice"), std::string::npos);
    }
}

TEST_F(PracticeWindowTest, AGameOpenedWith14LeavesItsMistakeToReplay) {
    start_human_game();
    ASSERT_TRUE(ui->game->play_move(14).first);
    // The game resigned: its review still finds the opening mistake.
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    ASSERT_TRUE(pump_until([&] { return !ui->game->snapshot().game_in_progress; }));
    ui->_open_practice(PracticeFlow::Kind::mistakes);
    ASSERT_TRUE(pump_until([&] { return asked(); }));
    EXPECT_TRUE(session()->moves().empty());
    EXPECT_EQ(text(practice().prompt_label), "Find the winning first move.");
    EXPECT_EQ(practice().flow().mistake_count(), 1u);
    // 14 itself fails it, and shows the other even numbers.
    press(14);
    EXPECT_EQ(session()->state(), PuzzleSession::State::failed);
    EXPECT_EQ(session()->winning(), (std::vector<int>{2, 4, 6, 8, 10, 12, 16, 18, 20}));
}

}  // namespace
}  // namespace tolvane
