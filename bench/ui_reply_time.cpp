// The computer's replies in the real main window (needs a display; run under Xvfb), board 100 with
// 5 s thinking time: from the human's press (or the new-game press when the computer opens) to the
// computer's number on the board, which includes the half-second delay before its turn.
//
//   xvfb-run -a build/bench/ui_reply_time [--gtest_filter=*Old*]
//
// "New" plays find_best_move, "Old" the depth-limited search and heuristic alone; each runs in a
// process of its own (the store and the analyser are made once per process). "Lost" plays the
// human's winning moves whenever it has some, so that the computer answers lost positions and
// fights back: those replies are timed apart (they may take the whole thinking time).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "exact_value.hpp"
#include "window_fixture.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using testing::write_file;

class ReplyTime : public testing::WindowTest {
protected:
    // `perfect`: the human plays a winning move whenever it has one.
    void run(EngineFn engine, const char* name, bool perfect = false, int games = 10) {
        TolvaneGame::_kb = new KnowledgeBase(user_data_path("knowledge"));
        TolvaneGame::_analyzer = new ContinuousAnalyzer(*TolvaneGame::_kb, std::move(engine));
        write_file(prefs_file, R"({"last_grid": 100, "last_time_budget": 5})");
        wrap_turn_drivers = [this](TurnDrivers& d) {
            d.post = [this, post = d.post](std::function<void()> fn) {
                post([this, fn = std::move(fn)] {
                    fn();
                    ++answers;
                });
            };
        };
        start_ui();
        std::mt19937 rng(100);
        std::vector<double> replies, openings, lost;
        bool computer_lost = false;
        for (int game = 0; game < games; ++game) {
            auto pressed = Clock::now();
            tk->call({ui->new_game_button, "invoke"});
            bool computer_to_move = fields().first_player == Player::IA;
            while (fields().game_in_progress) {
                if (computer_to_move) {
                    const std::uint64_t before = answers;
                    ASSERT_TRUE(pump_until([&] { return answers > before; }, 20000));
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                    (fields().state->moves().size() == 1 ? openings : replies).push_back(ms);
                    if (computer_lost) lost.push_back(ms);
                    computer_to_move = false;
                    continue;
                }
                std::vector<int> legal = fields().state->get_all_legal_moves();
                if (legal.empty()) break;
                const ExactValue value = exact_value(*fields().state);
                if (perfect && !value.winning_moves.empty()) legal = value.winning_moves;
                const int m =
                    legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
                computer_lost = value.outcome == Outcome::win &&
                                std::binary_search(value.winning_moves.begin(),
                                                   value.winning_moves.end(), m);
                pump(300);  // a human takes a moment
                pressed = Clock::now();
                tk->call({ui->board.buttons[static_cast<std::size_t>(m - 1)], "invoke"});
                computer_to_move = true;
            }
            pump(2500);  // the game's end and its dialog
        }
        std::sort(replies.begin(), replies.end());
        std::printf(
            "%s engine, board 100, 5 s: %zu replies, median %.0f ms, worst %.0f ms; "
            "openings:",
            name, replies.size(), replies[replies.size() / 2], replies.back());
        for (double o : openings) std::printf(" %.0f", o);
        std::printf(" ms\n");
        if (!lost.empty()) {
            std::sort(lost.begin(), lost.end());
            std::printf("%s engine, board 100, 5 s, lost positions: %zu replies, median %.0f ms, "
                        "worst %.0f ms (the half-second pause before the turn included)\n",
                        name, lost.size(), lost[lost.size() / 2], lost.back());
        }
        EXPECT_TRUE(background_errors.empty());
    }

    std::uint64_t answers = 0;
};

// The real engine: empty, it shares the turn's exact value with the move choice.
TEST_F(ReplyTime, New) { run({}, "new"); }
TEST_F(ReplyTime, Lost) { run({}, "new", true, 3); }
TEST_F(ReplyTime, Old) { run(search_best_move, "old"); }

}  // namespace
}  // namespace tolvane
