// The computer's replies in the real main window (needs a display; run under Xvfb), board 100 with
// 5 s thinking time: from the human's press (or the new-game press when the computer opens) to the
// computer's number on the board, which includes the half-second delay before its turn.
//
//   xvfb-run -a build/bench/ui_reply_time [--gtest_filter=*Old*]
//
// "New" plays find_best_move, "Old" the depth-limited search and heuristic alone; each runs in a
// process of its own (the store and the analyser are made once per process).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "window_fixture.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using testing::write_file;

class ReplyTime : public testing::WindowTest {
protected:
    void run(EngineFn engine, const char* name) {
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
        std::vector<double> replies, openings;
        for (int game = 0; game < 10; ++game) {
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
                    computer_to_move = false;
                    continue;
                }
                const std::vector<int> legal = fields().state->get_all_legal_moves();
                if (legal.empty()) break;
                const int m =
                    legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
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
        EXPECT_TRUE(background_errors.empty());
    }

    std::uint64_t answers = 0;
};

TEST_F(ReplyTime, New) { run(find_best_move, "new"); }
TEST_F(ReplyTime, Old) { run(search_best_move, "old"); }

}  // namespace
}  // namespace tolvane
