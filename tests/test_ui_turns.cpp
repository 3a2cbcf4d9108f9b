// The flow of a game in the main window: the computer's turns, the end of a game,
// resignation, and timers or answers that outlive their game. The window's turn flow runs on
// the test's clock and workers, so the delays cost no real time; the race cases are those the
// flow's own tests play (turn_flow_support.hpp), here through the window's buttons.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "side_windows.hpp"
#include "turn_flow_support.hpp"
#include "window_fixture.hpp"

namespace tolvane {
namespace {

using testing::write_file;
using testing_turns::TurnHarness;

class TurnFlow : public testing::WindowTest, public testing_turns::TurnActions {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Short thinking time: the analyser waits at most this plus one second.
        write_file(prefs_file, R"({"last_time_budget": 0.2})");
        wrap_turn_drivers = [this](TurnDrivers& d) { d = turns.drivers(); };
        start_ui();
    }

    // A new run of the program, its clock and workers new too.
    void restart_window() {
        turns.reset();
        restart();
    }
    // A shared race case on a window of its own.
    void run_case(const std::string& name) {
        SCOPED_TRACE(name);
        restart_window();
        testing_turns::outliving_case(name).run(*this);
    }

    // TurnActions, through the window.
    void open_first_game(Player first) override {
        ui->game->locked()->first_player = other(first);
        new_game();
    }
    void new_game() override { tk->call({ui->new_game_button, "invoke"}); }
    void human_move(int move) override {
        tk->call({ui->board.buttons[static_cast<std::size_t>(move - 1)], "invoke"});
    }
    void resign(std::vector<bool> answers) override {
        message_box_answers.clear();
        for (bool yes : answers) message_box_answers.push_back(yes ? "yes" : "no");
        tk->call({ui->resign_button, "invoke"});
    }
    void set_position(std::vector<int> moves, Player first, Player to_move) override {
        WindowTest::set_position(std::move(moves), first, to_move);
    }
    std::size_t questions(const std::string& title) override {
        std::size_t n = 0;
        for (const testing::DialogCall& box : calls_of("tk_messageBox")) {
            if (box.option("-title") == title) ++n;
        }
        return n;
    }
    bool board_shown() override { return !ui->board.buttons.empty(); }
    TurnHarness& harness() override { return turns; }
    GameFields fields() override { return ui->game->snapshot(); }
    std::string translated(const char* key) override { return T(key); }

    TurnHarness turns;
};

TEST_F(TurnFlow, FirstGameIsOpenedByTheComputerAfterHalfASecond) {
    tk->call({ui->new_game_button, "invoke"});
    EXPECT_EQ(text(ui->info_label), "🤖 " + T("game.ai") + " " + T("game.starts") + " !");
    turns.clock.advance(AI_OPENING_DELAY_MS - 1);
    EXPECT_TRUE(turns.workers.empty());
    turns.clock.advance(1);
    ASSERT_EQ(turns.workers.size(), 1u);
    EXPECT_EQ(text(ui->turn_label), T("game.ai_thinking"));

    turns.run_worker();
    GameFields g = fields();
    ASSERT_EQ(g.state->moves().size(), 1u);
    const int first = g.state->moves()[0];
    EXPECT_EQ(first % 2, 0);
    EXPECT_EQ(text(ui->info_label),
              "🤖 " + T("game.ai") + " " + T("game.starts") + " : " + std::to_string(first));
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    EXPECT_EQ(text(ui->history_button), T("button.history") + " (1)");
    EXPECT_EQ(cget(ui->board.buttons[first - 1], "-style"), "LastPlayed11.TButton");

    // The human answers with a legal number; the computer replies in turn.
    const int reply = g.state->get_all_legal_moves().back();
    tk->call({ui->board.buttons[reply - 1], "invoke"});
    EXPECT_EQ(fields().state->moves().size(), 2u);
    turns.clock.advance(AFTER_HUMAN_MOVE_DELAY_MS - 1);
    EXPECT_TRUE(turns.workers.empty());
    turns.clock.advance(1);
    turns.run_worker();
    g = fields();
    EXPECT_EQ(g.state->moves().size(), 3u);
    EXPECT_TRUE(background_errors.empty());
}

// A damaged store: a certain entry whose best move the rules refuse (7 to open board 20).
// The computer's turn still comes, with a legal number, and the game goes on.
TEST_F(TurnFlow, AStoredMoveThatIsNotLegalStillGetsAComputerMove) {
    ASSERT_NE(TolvaneGame::_kb, nullptr);
    TolvaneGame::_kb->update(20, {}, "win", 1.0, 5, {7});
    tk->call({ui->new_game_button, "invoke"});  // the computer opens
    ASSERT_EQ(fields().first_player, Player::IA);
    turns.clock.advance(AI_OPENING_DELAY_MS);
    turns.run_worker();
    const GameFields g = fields();
    ASSERT_EQ(g.state->moves().size(), 1u);
    const int first = g.state->moves()[0];
    EXPECT_TRUE(first % 2 == 0 && first >= 2 && first <= 20) << first;  // an even opening
    EXPECT_TRUE(g.game_in_progress);
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    EXPECT_EQ(cget(ui->board.buttons[first - 1], "-style"), "LastPlayed11.TButton");
    // The other tests open board 20 from a store without the damage.
    TolvaneGame::_kb->update(20, {}, "unknown", 0.0, 0, {});
}

TEST_F(TurnFlow, HumanWinEndsInTheVictoryDialogTwoSecondsLater) {
    start_human_game();
    set_position({14, 7, 1}, Player::IA, Player::HUMAN);
    tk->call({ui->board.buttons[10], "invoke"});  // 11: the computer has no number left
    GameFields g = fields();
    EXPECT_FALSE(g.game_in_progress);
    EXPECT_EQ(g.score.human, 1);
    EXPECT_EQ(text(ui->info_label), T("game.last_move") + " : 11");
    EXPECT_EQ(text(ui->turn_label), "");
    EXPECT_EQ(ui->board.buttons.size(), 20u);

    turns.clock.advance(AFTER_HUMAN_MOVE_DELAY_MS + RESULT_PAUSE_MS - 1);
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
    turns.clock.advance(1);
    ASSERT_EQ(calls_of("tk_messageBox").size(), 1u);
    const testing::DialogCall box = calls_of("tk_messageBox")[0];
    EXPECT_EQ(box.option("-type"), "yesno");
    EXPECT_EQ(box.option("-title"), T("victory.title"));
    EXPECT_EQ(box.option("-message"), T("victory.message") + "\n\n" + T("export.prompt_message"));

    // Answered "no": the board is gone, the score and the final count stay.
    EXPECT_TRUE(ui->board.buttons.empty());
    EXPECT_FALSE(ui->board.frame.has_value());
    EXPECT_EQ(tk->call({"winfo", "children", ui->grid_container}), "");
    EXPECT_EQ(tk->call({"winfo", "manager", ui->grid_container}), "");
    EXPECT_EQ(text(ui->score_label), T("score.label") + " : " + (Score{0, 1}).display_text());
    EXPECT_EQ(text(ui->history_button), T("button.history") + " (4)");
    EXPECT_FALSE(instate(ui->history_button, "disabled"));
    EXPECT_FALSE(instate(ui->new_game_button, "disabled"));
    EXPECT_TRUE(mapped(ui->config_frame));
    EXPECT_EQ(calls_of("tk_messageBox").size(), 1u);
}

TEST_F(TurnFlow, ResignationWhileTheComputerThinks) {
    tk->call({ui->new_game_button, "invoke"});
    turns.clock.advance(AI_OPENING_DELAY_MS);
    ASSERT_EQ(turns.workers.size(), 1u);  // started, not yet run
    EXPECT_EQ(text(ui->turn_label), T("game.ai_thinking"));

    // "No" at the first question leaves the game running.
    message_box_answers = {"no"};
    tk->call({ui->resign_button, "invoke"});
    EXPECT_TRUE(fields().game_in_progress);
    EXPECT_EQ(fields().score.ia, 0);

    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].option("-title"), T("resign.title"));
    EXPECT_EQ(boxes[1].option("-message"), T("resign.message"));
    EXPECT_EQ(boxes[2].option("-title"), T("defeat.title"));
    EXPECT_EQ(boxes[2].option("-message"),
              T("defeat.message") + "\n\n" + T("export.prompt_message"));
    EXPECT_FALSE(fields().game_in_progress);
    EXPECT_EQ(fields().score.ia, 1);

    turns.run_worker();
    const GameFields g = fields();
    EXPECT_TRUE(g.state->moves().empty());  // the answer was refused
    EXPECT_EQ(g.score.ia, 1);
    EXPECT_EQ(g.score.human, 0);
    EXPECT_EQ(ui->board.buttons.size(), 20u);  // the board stays after a resignation
    EXPECT_EQ(text(ui->turn_label), "");
    EXPECT_FALSE(instate(ui->new_game_button, "disabled"));

    // The next game is opened by the other side.
    tk->call({ui->new_game_button, "invoke"});
    EXPECT_EQ(text(ui->info_label), "👤 " + T("game.you") + " " + T("game.starts") + " !");
    EXPECT_EQ(turns.clock.pending(), 0u);
    EXPECT_EQ(tk->call({"after", "info"}), "");
}

TEST_F(TurnFlow, OpeningTimerOfAResignedGameDoesNothing) {
    run_case("the opening timer of a resigned game");
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
}

TEST_F(TurnFlow, AnswerForAnEarlierGameIsNeverApplied) {
    for (const char* name : {"an answer that arrives after a new game started",
                             "a worker that runs after its game was resigned asks the analyser "
                             "nothing"}) {
        run_case(name);
        if (std::string(name).rfind("an answer", 0) != 0) continue;
        EXPECT_EQ(text(ui->info_label), "👤 " + T("game.you") + " " + T("game.starts") + " !");
        EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
        for (const std::string& b : ui->board.buttons) {
            EXPECT_EQ(cget(b, "-style"), "Number11.TButton");
        }
    }
}

// A worker that starts late (its thread was slow to run) must not play for the next game,
// which the computer opens with a turn of its own.
TEST_F(TurnFlow, LateWorkerOfAResignedGameDoesNotPlayTheNextOne) {
    run_case("a worker that runs after its game was resigned, when the computer opens the next");
    const GameFields g = fields();
    ASSERT_EQ(g.state->moves().size(), 1u);
    const std::string first = std::to_string(g.state->moves()[0]);
    EXPECT_EQ(text(ui->info_label),
              "🤖 " + T("game.ai") + " " + T("game.starts") + " : " + first);
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
}

// The new-game button is enabled during the two seconds before the result dialog: a game
// started then keeps its board, whether the old game's end handling has run yet or not.
TEST_F(TurnFlow, LateResultDialogLeavesTheNewGameAlone) {
    for (const char* name : {"the end of a game followed at once by a new one",
                             "the result question of a game followed by a new one during the "
                             "result pause"}) {
        run_case(name);
        EXPECT_EQ(fields().first_player, Player::HUMAN);
        EXPECT_EQ(ui->board.buttons.size(), 20u);
        EXPECT_TRUE(ui->board.frame.has_value());
        EXPECT_EQ(tk->call({"winfo", "manager", ui->grid_container}), "pack");
        EXPECT_TRUE(calls_of("tk_messageBox").empty());
    }
}

TEST_F(TurnFlow, ResignationConfirmedAfterTheFinishingMoveCountsOnce) {
    start_human_game();
    // The human played 1 after the computer's 2: any dead prime now wins for the computer.
    set_position({2, 1}, Player::IA, Player::IA);
    ui->turns->computer_turn(fields().game_number);
    ASSERT_EQ(turns.workers.size(), 1u);

    // The resignation question stays open (a nested loop, like a modal box) while the
    // computer's finishing move comes and is handled.
    tk->define_command("tk_messageBox", [this](const Args& args) {
        dialogs.push_back({"tk_messageBox", args});
        if (testing::DialogCall{"", args}.option("-title") == T("resign.title")) {
            turns.run_worker();
            return std::string("yes");
        }
        return std::string("no");
    });
    tk->call({ui->resign_button, "invoke"});
    GameFields g = fields();
    EXPECT_EQ(g.score.ia, 1);
    EXPECT_EQ(g.score.human, 0);
    EXPECT_EQ(g.state->moves().size(), 3u);
    EXPECT_EQ(calls_of("tk_messageBox").size(), 1u);  // no defeat question from the resignation

    // The played game's own result dialog still follows.
    turns.clock.advance(AFTER_AI_MOVE_DELAY_MS + RESULT_PAUSE_MS);
    ASSERT_EQ(calls_of("tk_messageBox").size(), 2u);
    EXPECT_EQ(calls_of("tk_messageBox")[1].option("-title"), T("defeat.title"));
    EXPECT_EQ(fields().score.ia, 1);
}

TEST_F(TurnFlow, YesToTheExportQuestionOpensTheExportDialog) {
    struct Case {
        bool resign;  // else the human wins by playing
        bool board_stays;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.resign ? "resigned" : "won");
        restart_window();
        start_human_game();
        set_position({14, 7, 1}, Player::IA, Player::HUMAN);
        if (c.resign) {
            message_box_answers = {"yes", "yes"};
            tk->call({ui->resign_button, "invoke"});
        } else {
            message_box_answers = {"yes"};
            tk->call({ui->board.buttons[10], "invoke"});
            turns.clock.advance(AFTER_HUMAN_MOVE_DELAY_MS + RESULT_PAUSE_MS);
            ASSERT_EQ(calls_of("tk_messageBox").size(), 1u);
        }
        const std::string dialog = newest_toplevel(".export");
        ASSERT_FALSE(dialog.empty());
        EXPECT_TRUE(tk->window_exists(dialog));
        EXPECT_EQ(ui->board.buttons.size(), c.board_stays ? 20u : 0u);
        EXPECT_EQ(ui->board.frame.has_value(), c.board_stays);
        tk->call({"destroy", dialog});
    }
}

}  // namespace
}  // namespace tolvane
