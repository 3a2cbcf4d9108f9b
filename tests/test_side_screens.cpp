// Pictures of the side windows for the documentation. Disabled in the test runs; to make them:
//   TOLVANE_SIDE_SCREENSHOTS=<dir> xvfb-run -a -s "-screen 0 1280x800x24"
//       tests/test_side_screens --gtest_also_run_disabled_tests
// (needs ImageMagick's "import"). TOLVANE_SIDE_SCREENSHOTS_LANG picks another language than "en".

#include <gtest/gtest.h>
#include <stdlib.h>

#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

class SideScreens : public SideTest {
protected:
    void SetUp() override {
        const char* out = getenv("TOLVANE_SIDE_SCREENSHOTS");
        if (out == nullptr) GTEST_SKIP() << "TOLVANE_SIDE_SCREENSHOTS is not set";
        out_dir = out;
        SideTest::SetUp();
    }

    void shoot(const std::string& window, const std::string& name) {
        pump(400);
        tk->update();
        const std::string id = tk->call({"winfo", "id", window});
        EXPECT_TRUE(run_program({"import", "-window", id, (out_dir / name).string()})) << name;
    }

    fs::path out_dir;
};

TEST_F(SideScreens, DISABLED_HistoryExportAndStatistics) {
    const char* lang = getenv("TOLVANE_SIDE_SCREENSHOTS_LANG");
    i18n().set_language(lang != nullptr ? lang : "en");
    ui->_refresh_ui();
    set_position({2, 4, 12, 6, 3, 9, 18}, Player::HUMAN, 20, 10.0);
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    shoot(ui->side_windows->history_window->window, "side_history.png");

    tk->set_var(ui->player_name_var, "Camille");
    ui->_export_game_dialog();
    shoot(newest_toplevel(".export"), "side_export.png");
    tk->call({newest_toplevel(".export") + ".frame.buttons.cancel", "invoke"});

    // A store after a few games: boards 20 and 30 analysed, the others untouched.
    const fs::path kb_dir = dir / "knowledge";
    KnowledgeBase kb(kb_dir);
    const std::vector<std::vector<int>> positions = {
        {2}, {2, 4}, {2, 4, 8}, {2, 4, 8, 16}, {2, 4, 8, 16, 1}, {4}, {4, 2}, {6}, {6, 3}};
    int i = 0;
    for (const auto& moves : positions) {
        const char* outcome = i % 3 == 0 ? "win" : i % 3 == 1 ? "lose" : "unknown";
        kb.update(20, moves, outcome, i % 4 == 0 ? 0.5 : 1.0, 0);
        if (i % 2 == 0) kb.update(30, moves, outcome, 1.0, 0);
        ++i;
    }
    shoot(show_stats_window(*tk, &kb, ".shot_stats"), "side_stats.png");
    show_stats_window(*tk, nullptr, ".shot_stats_empty");
    shoot(".shot_stats_empty", "side_stats_empty.png");
}

}  // namespace
}  // namespace tolvane::testing
