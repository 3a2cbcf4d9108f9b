// The flow of a game in the main window: the computer's turns on worker threads, the end of a
// game, resignation, and timers or answers that outlive their game.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "side_windows.hpp"
#include "window_fixture.hpp"

namespace tolvane {
namespace {

using testing::write_file;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Holds every computer-turn worker before it asks for a move until released; releases on
// destruction so no worker is left waiting.
struct WorkerGate {
    std::shared_ptr<std::atomic<int>> entered = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<long long>> first_entry_ns =
        std::make_shared<std::atomic<long long>>(0);

    std::function<void()> hook() const {
        return [entered = entered, open = open, first = first_entry_ns] {
            long long expected = 0;
            first->compare_exchange_strong(expected, Clock::now().time_since_epoch().count());
            ++*entered;
            while (!*open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    void release() { *open = true; }
    ~WorkerGate() { release(); }
};

class TurnFlow : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Short thinking time: the analyser waits at most this plus one second.
        write_file(prefs_file, R"({"last_time_budget": 0.2})");
        // Every worker runs `before_worker` (as it was when the worker started) before it asks
        // for a move; the answers it posts are counted on the UI thread.
        wrap_turn_drivers = [this](TurnDrivers& d) {
            d.start_worker = [this, start = d.start_worker](std::function<void()> body) {
                start([hook = before_worker, body = std::move(body)] {
                    if (hook) hook();
                    body();
                });
            };
            d.post = [this, post = d.post](std::function<void()> fn) {
                post([this, fn = std::move(fn)] {
                    ++answers;
                    fn();
                });
            };
        };
        start_ui();
    }

    bool wait_answers(std::uint64_t n) {
        return pump_until([&] { return answers >= n; }, 30000);
    }

    std::function<void()> before_worker;
    std::uint64_t answers = 0;  // answers of workers handled so far, stale ones included
};

TEST_F(TurnFlow, FirstGameIsOpenedByTheComputerAfterHalfASecond) {
    WorkerGate gate;
    gate.release();
    before_worker = gate.hook();
    const auto pressed = Clock::now();
    tk->call({ui->new_game_button, "invoke"});
    EXPECT_EQ(text(ui->info_label), "🤖 " + T("game.ai") + " " + T("game.starts") + " !");
    EXPECT_EQ(*gate.entered, 0);

    ASSERT_TRUE(wait_answers(1));
    const auto entered = Clock::time_point(Clock::duration(*gate.first_entry_ns));
    EXPECT_GE(std::chrono::duration<double>(entered - pressed).count(), 0.49);
    GameFields g = fields();
    ASSERT_EQ(g.state->moves().size(), 1u);
    const int first = g.state->moves()[0];
    EXPECT_EQ(first % 2, 0);
    EXPECT_EQ(text(ui->info_label),
              "🤖 " + T("game.ai") + " " + T("game.starts") + " : " + std::to_string(first));
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    EXPECT_EQ(text(ui->history_button), T("button.history") + " (1)");
    EXPECT_EQ(cget(ui->board.buttons[first - 1], "-style"), "Played11.TButton");

    // The human answers with a legal number; the computer replies in turn.
    const int reply = g.state->get_all_legal_moves().back();
    tk->call({ui->board.buttons[reply - 1], "invoke"});
    EXPECT_EQ(fields().state->moves().size(), 2u);
    ASSERT_TRUE(wait_answers(2));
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
    ASSERT_TRUE(wait_answers(1));
    pump(20);
    const GameFields g = fields();
    ASSERT_EQ(g.state->moves().size(), 1u);
    const int first = g.state->moves()[0];
    EXPECT_TRUE(first % 2 == 0 && first >= 2 && first <= 20) << first;  // an even opening
    EXPECT_TRUE(g.game_in_progress);
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    EXPECT_EQ(cget(ui->board.buttons[first - 1], "-style"), "Played11.TButton");
    // The other tests open board 20 from a store without the damage.
    TolvaneGame::_kb->update(20, {}, "unknown", 0.0, 0, {});
}

TEST_F(TurnFlow, HumanWinEndsInTheVictoryDialogTwoSecondsLater) {
    start_human_game();
    set_position({14, 7, 1}, Player::IA, Player::HUMAN);
    const auto pressed = Clock::now();
    tk->call({ui->board.buttons[10], "invoke"});  // 11: the computer has no number left
    GameFields g = fields();
    EXPECT_FALSE(g.game_in_progress);
    EXPECT_EQ(g.score.human, 1);
    EXPECT_EQ(text(ui->info_label), T("game.last_move") + " : 11");
    EXPECT_EQ(text(ui->turn_label), "");
    EXPECT_EQ(ui->board.buttons.size(), 20u);

    ASSERT_TRUE(pump_until([&] { return !calls_of("tk_messageBox").empty(); }, 15000));
    EXPECT_GE(seconds_since(pressed), 1.95);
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
    WorkerGate gate;
    before_worker = gate.hook();
    tk->call({ui->new_game_button, "invoke"});
    ASSERT_TRUE(pump_until([&] { return *gate.entered > 0; }));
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

    gate.release();
    ASSERT_TRUE(wait_answers(1));
    pump(20);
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
    EXPECT_EQ(tk->call({"after", "info"}), "");
}

TEST_F(TurnFlow, OpeningTimerOfAResignedGameDoesNothing) {
    WorkerGate gate;
    before_worker = gate.hook();
    tk->call({ui->new_game_button, "invoke"});  // the computer opens after 500 ms
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    tk->call({ui->new_game_button, "invoke"});  // the human opens the next game
    pump(900);
    EXPECT_EQ(*gate.entered, 0);  // no worker started for the resigned game
    const GameFields g = fields();
    EXPECT_TRUE(g.game_in_progress);
    EXPECT_TRUE(g.state->moves().empty());
    EXPECT_EQ(g.state->current_player(), Player::HUMAN);
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
}

TEST_F(TurnFlow, AnswerForAnEarlierGameIsNeverApplied) {
    WorkerGate gate;
    before_worker = gate.hook();
    tk->call({ui->new_game_button, "invoke"});
    ASSERT_TRUE(pump_until([&] { return *gate.entered > 0; }));
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    tk->call({ui->new_game_button, "invoke"});
    gate.release();
    ASSERT_TRUE(wait_answers(1));
    pump(20);
    const GameFields g = fields();
    EXPECT_TRUE(g.game_in_progress);
    EXPECT_TRUE(g.state->moves().empty());
    EXPECT_EQ(text(ui->info_label), "👤 " + T("game.you") + " " + T("game.starts") + " !");
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    for (const std::string& b : ui->board.buttons) EXPECT_EQ(cget(b, "-style"), "Number11.TButton");
}

// A worker that starts late (its thread was slow to run) must not play for the next game,
// which the computer opens with a turn of its own.
TEST_F(TurnFlow, LateWorkerOfAResignedGameDoesNotPlayTheNextOne) {
    WorkerGate gate;
    before_worker = gate.hook();
    start_human_game();
    tk->call({ui->board.buttons[1], "invoke"});  // 2; the computer's turn follows
    ASSERT_TRUE(pump_until([&] { return *gate.entered > 0; }));
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    tk->call({ui->new_game_button, "invoke"});  // the computer opens this one after 500 ms
    ASSERT_EQ(fields().first_player, Player::IA);
    gate.release();
    ASSERT_TRUE(wait_answers(2));
    pump(20);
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
    struct Case {
        bool during_result_pause;  // else at once, before the game-end handling
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.during_result_pause ? "during the result pause" : "at once");
        restart();
        start_human_game();
        set_position({14, 7, 1}, Player::IA, Player::HUMAN);
        tk->call({ui->board.buttons[10], "invoke"});  // the human wins
        const std::string game_end_timer = tk->call({"after", "info"});
        ASSERT_FALSE(game_end_timer.empty());
        if (c.during_result_pause) {
            // The game-end handling has run once the dialog's timer has replaced its own.
            ASSERT_TRUE(pump_until(
                [&] {
                    const std::string pending = tk->call({"after", "info"});
                    return !pending.empty() && pending != game_end_timer;
                },
                15000));
        }
        tk->call({ui->new_game_button, "invoke"});  // the human opens the next game
        const GameFields started = fields();
        ASSERT_TRUE(started.game_in_progress);
        ASSERT_EQ(started.first_player, Player::HUMAN);
        ASSERT_TRUE(pump_until([&] { return tk->call({"after", "info"}).empty(); }, 15000));
        pump(20);
        const GameFields g = fields();
        EXPECT_TRUE(g.game_in_progress);  // the old game's end does not end this one
        EXPECT_EQ(g.game_number, started.game_number);
        EXPECT_EQ(ui->board.buttons.size(), 20u);
        EXPECT_TRUE(ui->board.frame.has_value());
        EXPECT_EQ(tk->call({"winfo", "manager", ui->grid_container}), "pack");
        EXPECT_TRUE(calls_of("tk_messageBox").empty());
    }
}

TEST_F(TurnFlow, ResignationConfirmedAfterTheFinishingMoveCountsOnce) {
    WorkerGate gate;
    before_worker = gate.hook();
    start_human_game();
    // The human played 1 after the computer's 2: any dead prime now wins for the computer.
    set_position({2, 1}, Player::IA, Player::IA);
    ui->turns->computer_turn(fields().game_number);
    ASSERT_TRUE(pump_until([&] { return *gate.entered > 0; }));

    // The resignation question stays open (a nested loop, like a modal box) until the
    // computer's finishing move has been handled.
    tk->define_command("tk_messageBox", [this, &gate](const Args& args) {
        dialogs.push_back({"tk_messageBox", args});
        if (testing::DialogCall{"", args}.option("-title") == T("resign.title")) {
            gate.release();
            EXPECT_TRUE(wait_answers(1));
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
    ASSERT_TRUE(pump_until([&] { return calls_of("tk_messageBox").size() >= 2; }, 15000));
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
        restart();
        start_human_game();
        set_position({14, 7, 1}, Player::IA, Player::HUMAN);
        if (c.resign) {
            message_box_answers = {"yes", "yes"};
            tk->call({ui->resign_button, "invoke"});
        } else {
            message_box_answers = {"yes"};
            tk->call({ui->board.buttons[10], "invoke"});
            ASSERT_TRUE(pump_until([&] { return !calls_of("tk_messageBox").empty(); }, 15000));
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
