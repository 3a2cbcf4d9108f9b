// The turn flow without a window: a clock the test moves, workers the test runs, answers the
// test delivers, and a view that records what it was asked to show.
#include "turn_flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "i18n.hpp"
#include "knowledge_base.hpp"
#include "test_analyzer_support.hpp"
#include "test_game_support.hpp"
#include "turn_flow_support.hpp"

namespace tolvane {
namespace {

using testing_ai::ScriptedEngine;
using testing_turns::FakeClock;
using testing_turns::TurnActions;
using testing_turns::TurnHarness;

// Unscripted positions get the first tree move: after 1, the smallest dead prime.
ScriptedEngine* const engine = new ScriptedEngine();

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testing_game::ScriptedAnalyzerEnvironment(*engine));

// Records what the flow shows; answers its questions from a script ("no" when it runs out).
class RecordingView : public TurnView {
public:
    void show_position() override { calls.push_back("position"); }
    void show_computer_thinking() override {
        calls.push_back("thinking");
        if (while_thinking) while_thinking();
    }
    bool ask_yes_no(const std::string& title, const std::string&) override {
        calls.push_back("ask " + title);
        if (on_question) {
            if (auto answer = on_question(title)) return *answer;
        }
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void open_export_dialog() override { calls.push_back("export"); }
    void remove_board() override { calls.push_back("remove board"); }
    void close_history() override { calls.push_back("close history"); }

    std::size_t count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
    std::deque<bool> answers;
    // Runs inside the thinking display, where the window lets events through.
    std::function<void()> while_thinking;
    // Answers a question itself (events running while it is open) when it returns a value.
    std::function<std::optional<bool>(const std::string& title)> on_question;
};

// Public: the table-driven cases below run as lambdas on the fixture, and the cases shared
// with the main window's tests through TurnActions.
class TurnFlowTest : public ::testing::Test, public TurnActions {
public:
    // `first` opens the first game: the controller flips its starter at every new game.
    void make(Player first) {
        game = std::make_shared<TolvaneGame>(20, 0.3, "Camille", other(first));
        flow = std::make_unique<TurnFlow>(game, view, turns.drivers());
    }

    void run_worker_only() { turns.run_worker_only(); }
    void run_worker() { turns.run_worker(); }
    void deliver() { turns.deliver(); }

    // A running game at `moves`, `to_move` to play, opened by `first`.
    void set_position(std::vector<int> moves, Player first, Player to_move) override {
        auto f = game->locked();
        f->first_player = first;
        f->state = GameState(std::move(moves), 20, to_move);
        f->game_in_progress = true;
        ++f->game_number;
    }

    GameFields fields() override { return game->snapshot(); }
    std::size_t moves_played() { return fields().state->moves().size(); }

    static std::string T(const char* key) { return i18n().get(key); }

    // TurnActions, on the flow and the recording view.
    void open_first_game(Player first) override {
        make(first);
        flow->start_game();
    }
    void new_game() override { flow->start_game(); }
    void human_move(int move) override { flow->human_move(move); }
    void resign(std::vector<bool> answers) override {
        view.answers.assign(answers.begin(), answers.end());
        flow->resign();
    }
    std::size_t questions(const std::string& title) override { return view.count("ask " + title); }
    bool board_shown() override { return view.count("remove board") == 0; }
    std::optional<std::size_t> redraws() override { return view.count("position"); }
    TurnHarness& harness() override { return turns; }
    std::string translated(const char* key) override { return T(key); }

    TurnHarness turns;
    FakeClock& clock = turns.clock;
    std::deque<std::function<void()>>& workers = turns.workers;
    std::deque<std::function<void()>>& posted = turns.posted;
    RecordingView view;
    std::shared_ptr<TolvaneGame> game;
    std::unique_ptr<TurnFlow> flow;
};

TEST_F(TurnFlowTest, TheComputerOpensAfterItsDelayAndTheHumanAnswers) {
    make(Player::IA);
    ASSERT_TRUE(flow->start_game());
    EXPECT_FALSE(flow->start_game());  // not while a game runs
    EXPECT_EQ(view.calls, (std::vector<std::string>{"position"}));
    clock.advance(AI_OPENING_DELAY_MS - 1);
    EXPECT_TRUE(workers.empty());
    clock.advance(1);
    EXPECT_EQ(view.calls.back(), "thinking");
    ASSERT_EQ(workers.size(), 1u);
    run_worker();
    ASSERT_EQ(moves_played(), 1u);
    EXPECT_EQ(fields().state->moves()[0] % 2, 0);
    EXPECT_EQ(view.calls.back(), "position");

    // An illegal number and a number on the computer's turn are ignored.
    const std::size_t shown = view.calls.size();
    flow->human_move(19);
    EXPECT_EQ(moves_played(), 1u);
    const int reply = fields().state->get_all_legal_moves().front();
    flow->human_move(reply);
    EXPECT_EQ(moves_played(), 2u);
    flow->human_move(fields().state->get_all_legal_moves().front());
    EXPECT_EQ(moves_played(), 2u);
    EXPECT_EQ(view.calls.size(), shown + 1);
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS - 1);
    EXPECT_TRUE(workers.empty());
    clock.advance(1);
    ASSERT_EQ(workers.size(), 1u);
    run_worker();
    EXPECT_EQ(moves_played(), 3u);
}

// The result question comes exactly 500 + 1500 ms after the finishing move, whoever made it;
// "yes" opens the export, and the board goes once the question is answered.
TEST_F(TurnFlowTest, TheEndOfAGameWaitsForItsDelaysThenAsks) {
    struct Case {
        const char* name;
        std::vector<int> moves;
        Player to_move;
        bool export_yes;
    };
    for (const Case& c : {Case{"human wins with 11", {14, 7, 1}, Player::HUMAN, false},
                          Case{"computer wins with 11", {2, 1}, Player::IA, true}}) {
        SCOPED_TRACE(c.name);
        view = RecordingView();
        make(Player::HUMAN);
        set_position(c.moves, Player::IA, c.to_move);
        const bool human_wins = c.to_move == Player::HUMAN;
        if (human_wins) {
            flow->human_move(11);
        } else {
            flow->computer_turn(fields().game_number);
            run_worker();
        }
        ASSERT_FALSE(fields().game_in_progress);
        EXPECT_EQ(human_wins ? fields().score.human : fields().score.ia, 1);
        view.answers = {c.export_yes};
        clock.advance(500 + RESULT_PAUSE_MS - 1);
        const std::string title = T(human_wins ? "victory.title" : "defeat.title");
        EXPECT_EQ(view.count("ask " + title), 0u);
        clock.advance(1);
        ASSERT_EQ(view.count("ask " + title), 1u);
        std::vector<std::string> tail(view.calls.end() - (c.export_yes ? 4 : 3), view.calls.end());
        std::vector<std::string> expected{"ask " + title};
        if (c.export_yes) expected.push_back("export");
        expected.push_back("remove board");
        expected.push_back("close history");
        EXPECT_EQ(tail, expected);
        EXPECT_EQ(clock.pending(), 0u);
        EXPECT_TRUE(workers.empty());
    }
}

// Timers, workers and answers carry their game's number: once the game is resigned or
// replaced they do nothing, and never act on the next game.
TEST_F(TurnFlowTest, WhatOutlivesItsGameDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(TurnFlowTest&)> run;
    };
    std::vector<Case> cases;
    for (const testing_turns::TurnCase& shared : testing_turns::outliving_cases()) {
        cases.push_back({shared.name, [&shared](TurnFlowTest& t) { shared.run(t); }});
    }
    // The flow's own: the window gives no way in to these moments.
    const std::vector<Case> flow_cases = {
        {"a turn whose game is resigned while the thinking line is drawn",
         [&](TurnFlowTest& t) {
             t.make(Player::IA);
             t.flow->start_game();
             t.view.while_thinking = [&t] {
                 t.view.while_thinking = nullptr;
                 t.view.answers = {true, false};
                 t.flow->resign();
             };
             t.clock.advance(AI_OPENING_DELAY_MS);
             EXPECT_TRUE(t.workers.empty());
         }},
        {"timers and answers of a flow that is gone",
         [&](TurnFlowTest& t) {
             t.make(Player::IA);
             t.flow->start_game();
             t.clock.advance(AI_OPENING_DELAY_MS);
             ASSERT_EQ(t.workers.size(), 1u);
             t.run_worker_only();
             t.flow.reset();
             const std::size_t shown = t.view.calls.size();
             t.deliver();
             EXPECT_EQ(t.view.calls.size(), shown);
         }},
    };
    cases.insert(cases.end(), flow_cases.begin(), flow_cases.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = RecordingView();
        turns.reset();
        c.run(*this);
    }
}

// The computer's finishing move may arrive while the resignation question is open: the game
// is counted once, for the move, and its own result question still follows.
TEST_F(TurnFlowTest, AResignationConfirmedAfterTheFinishingMoveCountsOnce) {
    make(Player::HUMAN);
    set_position({2, 1}, Player::IA, Player::IA);
    flow->computer_turn(fields().game_number);
    ASSERT_EQ(workers.size(), 1u);
    view.on_question = [this](const std::string& title) -> std::optional<bool> {
        if (title != T("resign.title")) return std::nullopt;
        run_worker();
        return true;
    };
    flow->resign();
    EXPECT_EQ(fields().score.ia, 1);
    EXPECT_EQ(fields().score.human, 0);
    EXPECT_EQ(moves_played(), 3u);
    EXPECT_EQ(view.count("ask " + T("defeat.title")), 0u);
    clock.advance(AFTER_AI_MOVE_DELAY_MS + RESULT_PAUSE_MS);
    EXPECT_EQ(view.count("ask " + T("defeat.title")), 1u);
    EXPECT_EQ(fields().score.ia, 1);
}

TEST_F(TurnFlowTest, ResignationAsksTwiceAndCountsForTheComputer) {
    struct Case {
        std::deque<bool> answers;
        bool counted;
        std::vector<std::string> after_question;
    };
    for (const Case& c :
         {Case{{false}, false, {}},
          Case{{true, false},
               true,
               {"position", "ask " + T("defeat.title"), "close history"}},
          Case{{true, true},
               true,
               {"position", "ask " + T("defeat.title"), "export",
                "close history"}}}) {
        SCOPED_TRACE(::testing::PrintToString(c.answers));
        view = RecordingView();
        make(Player::HUMAN);
        flow->start_game();
        view.calls.clear();
        view.answers = c.answers;
        flow->resign();
        EXPECT_EQ(fields().game_in_progress, !c.counted);
        EXPECT_EQ(fields().score.ia, c.counted ? 1 : 0);
        std::vector<std::string> expected{"ask " + T("resign.title")};
        expected.insert(expected.end(), c.after_question.begin(), c.after_question.end());
        EXPECT_EQ(view.calls, expected);
        EXPECT_EQ(clock.pending(), 0u);
    }
    // Without a running game there is nothing to resign.
    view = RecordingView();
    flow->resign();
    EXPECT_TRUE(view.calls.empty());
}

// Taking back: the human's move and the computer's reply, again and again back to the
// human's start, never on the computer's turn; a game that is over keeps its moves.
TEST_F(TurnFlowTest, TakingBackUndoesTheHumansMoveAndTheReply) {
    make(Player::HUMAN);
    ASSERT_TRUE(flow->start_game());
    EXPECT_FALSE(flow->take_back());  // the start: nothing to take back
    auto play_round = [this](int human) {
        flow->human_move(human);
        clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
        run_worker();
    };
    play_round(2);
    play_round(fields().state->get_all_legal_moves().back());
    play_round(fields().state->get_all_legal_moves().back());
    ASSERT_EQ(moves_played(), 6u);
    const std::vector<int> played = fields().state->moves();
    for (std::size_t left : {4u, 2u, 0u}) {
        ASSERT_TRUE(flow->take_back());
        EXPECT_EQ(fields().state->moves(), std::vector<int>(played.begin(), played.begin() + left));
        EXPECT_EQ(fields().state->current_player(), Player::HUMAN);
        EXPECT_EQ(view.calls.back(), "position");
    }
    EXPECT_FALSE(flow->take_back());
    EXPECT_EQ(fields().take_backs, 3);
    EXPECT_TRUE(fields().game_in_progress);

    // While the computer thinks: refused, and its answer still lands.
    flow->human_move(4);
    EXPECT_FALSE(flow->take_back());
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
    EXPECT_FALSE(flow->take_back());
    run_worker_only();
    deliver();
    EXPECT_EQ(moves_played(), 2u);
    EXPECT_EQ(fields().take_backs, 3);

    // The computer opened: its first move stays.
    view = RecordingView();
    make(Player::HUMAN);
    set_position({2}, Player::IA, Player::HUMAN);
    EXPECT_FALSE(flow->take_back());
    // Over: nothing to take back, the score stays.
    set_position({2, 1}, Player::IA, Player::IA);
    flow->computer_turn(fields().game_number);
    run_worker();
    ASSERT_FALSE(fields().game_in_progress);
    EXPECT_FALSE(flow->take_back());
    EXPECT_EQ(fields().score.ia, 1);
}

// The computer's move is applied on its worker and then shown: a take-back that comes in
// between wins, and the answer that arrives afterwards shows nothing and ends nothing.
TEST_F(TurnFlowTest, AnAnswerThatArrivesAfterATakeBackIsDropped) {
    make(Player::HUMAN);
    flow->start_game();
    flow->human_move(2);
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
    run_worker();
    flow->human_move(fields().state->get_all_legal_moves().back());
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
    run_worker_only();  // the reply is played; its answer waits for the window
    ASSERT_EQ(moves_played(), 4u);
    ASSERT_TRUE(flow->take_back());
    const std::size_t shown = view.calls.size();
    deliver();
    EXPECT_EQ(view.calls.size(), shown);
    EXPECT_EQ(moves_played(), 2u);
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_TRUE(fields().game_in_progress);
}

TEST_F(TurnFlowTest, HintsAreCountedOncePerPositionAndOnlyOnTheHumansTurn) {
    make(Player::HUMAN);
    EXPECT_FALSE(flow->hint());  // no game
    flow->start_game();
    ASSERT_TRUE(flow->hint());
    const auto first = fields().hint;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->winning);
    EXPECT_NE(first->move, 14);  // the one losing opening
    ASSERT_TRUE(flow->hint());
    EXPECT_EQ(fields().hint->move, first->move);
    EXPECT_EQ(fields().hints_used, 1);
    flow->human_move(first->move);
    EXPECT_FALSE(fields().hint);
    EXPECT_FALSE(flow->hint());  // the computer's turn
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
    run_worker();
    ASSERT_TRUE(flow->hint());
    EXPECT_EQ(fields().hints_used, 2);
    ASSERT_TRUE(flow->take_back());
    EXPECT_FALSE(fields().hint);
    // A new game starts with none.
    view.answers = {true, false};
    flow->resign();
    flow->start_game();
    EXPECT_EQ(fields().hints_used, 0);
    EXPECT_EQ(fields().take_backs, 0);
}

// Every game that ends reaches the record once, the moment it is decided: a played-out game
// at its last move (before the pause and the result's question), a resignation when it is
// confirmed; each with the board, the level, who opened and what helped.
TEST_F(TurnFlowTest, EveryEndedGameIsRecordedOnceWhenItIsDecided) {
    testing_ai::TempDir dir;
    const auto file = dir.path() / "tolvane_record.json";
    set_record_file_for_testing(file);
    make(Player::HUMAN);
    set_position({14, 7, 1}, Player::IA, Player::HUMAN);
    game->locked()->level = 2;
    game->locked()->hints_used = 1;
    flow->human_move(11);
    PlayerRecord r = load_record(file);
    EXPECT_EQ(r.lines[20][2], (RecordLine{1, 1, 0}));
    ASSERT_EQ(r.games.size(), 1u);
    EXPECT_EQ(r.games[0].moves, 4);
    EXPECT_EQ(r.games[0].hints, 1);
    EXPECT_FALSE(r.games[0].human_opened);  // the computer played 14
    EXPECT_TRUE(r.games[0].human_won);
    EXPECT_EQ(game->snapshot().last_game, r.games[0]);
    // A new game at once, before the result was even shown: the game stays recorded once.
    ASSERT_TRUE(flow->start_game());
    clock.advance(AFTER_HUMAN_MOVE_DELAY_MS + RESULT_PAUSE_MS);
    EXPECT_EQ(load_record(file).games.size(), 1u);

    view.answers = {true, false};
    flow->resign();
    r = load_record(file);
    EXPECT_EQ(r.lines[20][2], (RecordLine{2, 1, 1}));
    view.answers = {true, false};
    flow->resign();  // nothing left to resign
    EXPECT_EQ(load_record(file).games.size(), 2u);
    set_record_file_for_testing({});
}

}  // namespace
}  // namespace tolvane
