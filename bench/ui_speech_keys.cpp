// The window's answer to a key while the game is spoken: through a real speech-dispatcher that
// takes seconds over each sentence (run by tests/speech_service.sh, which starts it), F2 asks for
// the long list of playable numbers of board 100 (50 of them) again and again; each key's handling, from the
// event to the window's redraw, is timed.
//
//   TOLVANE_SPEECH_DELAY=3 xvfb-run -a bash tests/speech_service.sh build/bench/ui_speech_keys '*'
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "window_fixture.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

class SpeechKeys : public testing::WindowTest {};

TEST_F(SpeechKeys, KeysAnswerWhileALongSentenceIsSpoken) {
    testing::ProcessData::quiet_store();
    testing::write_file(prefs_file, R"({"language": "en", "last_grid": 100, "speak": true})");
    wrap_turn_drivers = [](TurnDrivers& d) { d.start_worker = [](std::function<void()>) {}; };
    start_ui();
    ASSERT_TRUE(ui->speech.enabled());
    start_human_game();
    set_position({2}, Player::IA, Player::HUMAN, 100);  // after 2: 1 and every even number
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        tk->call({"event", "generate", ".", "<KeyPress-F2>"});
        tk->update();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        pump(5);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("F2 while speaking, %zu keys: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
    EXPECT_FALSE(ui->speech_unavailable);  // the service answered: the keys came while it spoke
    EXPECT_LT(ms.back(), 50.0);
}

}  // namespace
}  // namespace tolvane
