#pragma once

// The turn flow's time and threads in the test's hands, and the race cases that the flow
// alone and the main window both play: a clock the test moves, workers the test runs,
// answers the test delivers.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "game.hpp"
#include "turn_flow.hpp"

namespace tolvane::testing_turns {

// Timers that run when the test moves the clock, in the order they fall due.
class FakeClock {
public:
    void after(int ms, std::function<void()> fn) {
        timers_.push_back({now_ + ms, serial_++, std::move(fn)});
    }
    // Moves the clock `ms` forward, running every timer that falls due on the way (also those
    // set meanwhile).
    void advance(int ms) {
        const long target = now_ + ms;
        for (;;) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->due <= target &&
                    (next == timers_.end() || it->due < next->due ||
                     (it->due == next->due && it->serial < next->serial))) {
                    next = it;
                }
            }
            if (next == timers_.end()) break;
            now_ = next->due;
            std::function<void()> fn = std::move(next->fn);
            timers_.erase(next);
            fn();
        }
        now_ = target;
    }
    std::size_t pending() const { return timers_.size(); }

private:
    struct Timer {
        long due;
        long serial;
        std::function<void()> fn;
    };
    long now_ = 0;
    long serial_ = 0;
    std::vector<Timer> timers_;
};

// The drivers of a flow: timers on the fake clock, workers and their answers queued until
// the test runs them (on its own thread: a worker waits for the analyser).
class TurnHarness {
public:
    TurnDrivers drivers() {
        TurnDrivers d;
        d.after = [this](int ms, std::function<void()> fn) { clock.after(ms, std::move(fn)); };
        d.start_worker = [this](std::function<void()> body) { workers.push_back(std::move(body)); };
        d.post = [this](std::function<void()> fn) { posted.push_back(std::move(fn)); };
        return d;
    }
    // Runs the oldest worker; what it posts waits.
    void run_worker_only() {
        ASSERT_FALSE(workers.empty());
        std::function<void()> body = std::move(workers.front());
        workers.pop_front();
        body();
    }
    // The same, then what it posted.
    void run_worker() {
        run_worker_only();
        deliver();
    }
    void deliver() {
        while (!posted.empty()) {
            std::function<void()> fn = std::move(posted.front());
            posted.pop_front();
            fn();
        }
    }
    void reset() {
        clock = FakeClock();
        workers.clear();
        posted.clear();
    }

    FakeClock clock;
    std::deque<std::function<void()>> workers;
    std::deque<std::function<void()>> posted;
};

// What a shared case does: on the flow with a recording view, or through the main window's
// buttons and message boxes.
class TurnActions {
public:
    virtual ~TurnActions() = default;
    // A new flow (or window) whose first game `first` opens, started.
    virtual void open_first_game(Player first) = 0;
    // The new-game button.
    virtual void new_game() = 0;
    virtual void human_move(int move) = 0;
    // The resign button, the questions answered in turn ("no" once the answers run out).
    virtual void resign(std::vector<bool> answers) = 0;
    // A running game at `moves`, `to_move` to play, opened by `first`.
    virtual void set_position(std::vector<int> moves, Player first, Player to_move) = 0;
    // How often a yes/no question with that title was asked.
    virtual std::size_t questions(const std::string& title) = 0;
    // Whether the board is still there (the answer to a game's result removes it).
    virtual bool board_shown() = 0;
    // How often the position was drawn, where the view counts it.
    virtual std::optional<std::size_t> redraws() { return std::nullopt; }
    virtual TurnHarness& harness() = 0;
    virtual GameFields fields() = 0;
    // The text of `key` in the current language.
    virtual std::string translated(const char* key) = 0;
};

// One race case: what outlives its game (a timer, a worker, an answer, a question) does
// nothing once the game is resigned or replaced, and never acts on the next game.
struct TurnCase {
    const char* name;
    std::function<void(TurnActions&)> run;
};

inline const std::vector<TurnCase>& outliving_cases() {
    static const std::vector<TurnCase> cases = {
        {"the opening timer of a resigned game",
         [](TurnActions& t) {
             t.open_first_game(Player::IA);
             t.resign({true, false});
             t.new_game();  // the human opens this one
             t.harness().clock.advance(AI_OPENING_DELAY_MS);
             EXPECT_TRUE(t.harness().workers.empty());
             EXPECT_TRUE(t.fields().game_in_progress);
             EXPECT_TRUE(t.fields().state->moves().empty());
             EXPECT_EQ(t.fields().state->current_player(), Player::HUMAN);
         }},
        {"a worker that runs after its game was resigned, when the computer opens the next",
         [](TurnActions& t) {
             t.open_first_game(Player::HUMAN);
             t.human_move(2);
             t.harness().clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
             ASSERT_EQ(t.harness().workers.size(), 1u);
             t.resign({true, false});
             t.new_game();             // the computer opens this one
             t.harness().run_worker();  // the old worker: asks nothing, plays nothing
             EXPECT_TRUE(t.fields().state->moves().empty());
             t.harness().clock.advance(AI_OPENING_DELAY_MS);
             t.harness().run_worker();
             EXPECT_EQ(t.fields().state->moves().size(), 1u);
         }},
        {"a worker that runs after its game was resigned asks the analyser nothing",
         [](TurnActions& t) {
             t.open_first_game(Player::IA);
             t.harness().clock.advance(AI_OPENING_DELAY_MS);
             ASSERT_EQ(t.harness().workers.size(), 1u);
             t.resign({true, false});
             const std::uint64_t asked = TolvaneGame::_analyzer->requests_posted();
             t.harness().run_worker();
             EXPECT_EQ(TolvaneGame::_analyzer->requests_posted(), asked);
             EXPECT_TRUE(t.fields().state->moves().empty());
             EXPECT_EQ(t.fields().score.ia, 1);
         }},
        {"an answer that arrives after a new game started",
         [](TurnActions& t) {
             t.open_first_game(Player::IA);
             t.harness().clock.advance(AI_OPENING_DELAY_MS);
             ASSERT_EQ(t.harness().workers.size(), 1u);
             t.harness().run_worker_only();  // answered while the game still runs
             t.resign({true, false});
             t.new_game();
             const std::optional<std::size_t> drawn = t.redraws();
             t.harness().deliver();
             EXPECT_EQ(t.redraws(), drawn);  // nothing shown for it
             EXPECT_TRUE(t.fields().game_in_progress);
             EXPECT_TRUE(t.fields().state->moves().empty());
         }},
        {"the result question of a game followed by a new one during the result pause",
         [](TurnActions& t) {
             t.open_first_game(Player::HUMAN);
             t.set_position({14, 7, 1}, Player::IA, Player::HUMAN);
             t.human_move(11);
             t.harness().clock.advance(AFTER_HUMAN_MOVE_DELAY_MS);
             t.new_game();
             const std::uint64_t started = t.fields().game_number;
             t.harness().clock.advance(RESULT_PAUSE_MS);
             EXPECT_EQ(t.questions(t.translated("victory.title")), 0u);
             EXPECT_TRUE(t.board_shown());
             EXPECT_TRUE(t.fields().game_in_progress);
             EXPECT_EQ(t.fields().game_number, started);
             EXPECT_EQ(t.harness().clock.pending(), 0u);
         }},
        {"the end of a game followed at once by a new one",
         [](TurnActions& t) {
             t.open_first_game(Player::HUMAN);
             t.set_position({14, 7, 1}, Player::IA, Player::HUMAN);
             t.human_move(11);
             t.new_game();  // before the end of the old game is handled
             const std::uint64_t started = t.fields().game_number;
             t.harness().clock.advance(AFTER_HUMAN_MOVE_DELAY_MS + RESULT_PAUSE_MS);
             EXPECT_EQ(t.questions(t.translated("victory.title")), 0u);
             EXPECT_TRUE(t.board_shown());
             EXPECT_TRUE(t.fields().game_in_progress);
             EXPECT_EQ(t.fields().game_number, started);
             EXPECT_EQ(t.harness().clock.pending(), 0u);
         }},
    };
    return cases;
}

// The case of that name; fails the test when there is none.
inline const TurnCase& outliving_case(const std::string& name) {
    for (const TurnCase& c : outliving_cases()) {
        if (name == c.name) return c;
    }
    ADD_FAILURE() << "no turn case " << name;
    return outliving_cases().front();
}

}  // namespace tolvane::testing_turns
