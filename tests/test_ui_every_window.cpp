// Every window and dialog of the game in every language, on a screen of its own
// (tests/ui_desktop.sh starts a private Xvfb of a given size): each text given the room it asks
// for, nothing outside its window or the screen (fit_check.hpp).
//
// TOLVANE_DESKTOP_SHOTS=<dir> also writes a picture of each window in each language
// ("<lang>-<width>x<height>-<window>.png").

#include <stdlib.h>

#include <functional>
#include <iostream>

#include "fit_check.hpp"
#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

class EveryWindow : public WindowTest {
protected:
    static void SetUpTestSuite() { ProcessData::quiet_store(); }
    void SetUp() override {
        if (getenv("TOLVANE_PRIVATE_DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs a display of its own: run through tests/ui_desktop.sh";
        }
        WindowTest::SetUp();
    }

    int screen(const char* what) { return std::stoi(tk->call({"winfo", what, "."})); }
    std::string screen_name() {
        return std::to_string(screen("screenwidth")) + "x" + std::to_string(screen("screenheight"));
    }

    // The window at `top` judged, and photographed when pictures are asked for.
    void judge(const std::string& top, const std::string& name) {
        tk->update();
        pump(30);
        const std::vector<FitFault> faults = FitCheck(*tk).faults(top);
        EXPECT_TRUE(faults.empty()) << i18n().current_lang << " " << screen_name() << " " << name
                                    << FitCheck::describe(faults);
        ++judged;
        shoot(top, name);
    }

    // The window with its menu bar, as the window manager frames it.
    void shoot(const std::string& top, const std::string& name) {
        const char* dir = getenv("TOLVANE_DESKTOP_SHOTS");
        if (dir == nullptr) return;
        tk->update();
        pump(200);
        const std::string file =
            (fs::path(dir) / (i18n().current_lang + "-" + screen_name() + "-" + name + ".png"))
                .string();
        ASSERT_TRUE(run_program({"import", "-window", tk->call({"wm", "frame", top}), file}));
    }

    // Tk's real message box, judged while it is up, then answered.
    void judge_message_box(const std::string& name, const std::function<void()>& open) {
        tk->define_command("tk_messageBox", [this](const Args& args) {
            std::vector<Word> words{"::tk::MessageBox"};
            for (const std::string& a : args) words.emplace_back(a);
            return tk->call(words);
        });
        bool seen = false;
        std::function<void()> look = [&] {
            const std::string box = ".__tk__messagebox";
            if (!tk->window_exists(box) || tk->call({"winfo", "ismapped", box}) != "1") {
                tk->after(50, look);
                return;
            }
            seen = true;
            judge(box, name);
            for (const char* button : {".no", ".ok"}) {
                if (tk->window_exists(box + button)) tk->call({box + button, "invoke"});
            }
        };
        tk->after(50, look);
        open();
        EXPECT_TRUE(seen) << name;
        // The fixture's fake again.
        tk->define_command("tk_messageBox", [](const Args&) { return std::string("ok"); });
    }

    // The main window in the language `code` on a fresh window, centred as the program does.
    void show_in(const std::string& code) {
        restart();
        tk->call({"wm", "withdraw", "."});
        choose(ui->lang_combo, ui->lang_var, language_name(code));
        ASSERT_EQ(i18n().current_lang, code);
        centre_window(*tk);
        ASSERT_TRUE(pump_until([this] { return mapped("."); }, 5000));
    }

    void close(const std::string& top) { tk->try_call({"destroy", top}); }

    int judged = 0;
};

TEST_F(EveryWindow, EveryTextFitsInEveryLanguage) {
    for (const char* code : {"fr", "en", "de", "es"}) {
        SCOPED_TRACE(code);
        show_in(code);
        judge(".", "main-start");

        // A game on board 20 in beginner mode with a hint shown, then on board 100.
        tk->set_var(ui->beginner_mode_var, "1");
        start_human_game();
        set_position({2, 4}, Player::HUMAN, Player::HUMAN);
        tk->call({ui->hint_button, "invoke"});
        centre_window(*tk);
        ASSERT_TRUE(pump_until([this] { return mapped("."); }, 5000));
        judge(".", "main-board20-beginner-hint");

        ui->_open_history();
        ASSERT_NE(ui->side_windows->history_window, nullptr);
        judge(ui->side_windows->history_window->window, "history");
        close(ui->side_windows->history_window->window);

        ui->_open_review();
        judge(newest_toplevel(".review"), "review");
        close(newest_toplevel(".review"));

        ui->_export_game_dialog();
        judge(newest_toplevel(".export"), "export");
        close(newest_toplevel(".export"));

        ui->_show_ai_stats();
        judge(newest_toplevel(".stats"), "stats");
        close(newest_toplevel(".stats"));

        ASSERT_FALSE(add_to_record(record_file,
                                   {FinishedGame{utc_now_text(), 20, 4, true, true, 9},
                                    FinishedGame{utc_now_text(), 100, 1, false, false, 4}}));
        ui->_show_record();
        judge(newest_toplevel(".record"), "record");
        close(newest_toplevel(".record"));

        // The practice windows, once their first puzzle is drawn.
        for (const auto& [kind, name] :
             {std::pair{PracticeFlow::Kind::puzzles, "puzzles"},
              std::pair{PracticeFlow::Kind::mistakes, "mistakes"}}) {
            ui->_open_practice(kind);
            ASSERT_NE(ui->practice_window, nullptr);
            const std::string preparing = line_text(T("puzzle.preparing"));
            pump_until([&] { return text(ui->practice_window->prompt_label) != preparing; }, 10000);
            judge(ui->practice_window->window, name);
            ui->practice_window->close();
            pump(20);
        }

        judge_message_box("victory", [this] {
            tk->ask_yes_no(T("victory.title"),
                           T("victory.message") + "\n\n" + T("export.prompt_message"));
        });
        judge_message_box("defeat", [this] {
            tk->ask_yes_no(T("defeat.title"),
                           T("defeat.message") + "\n\n" + T("export.prompt_message"));
        });
        judge_message_box("help", [this] { tk->show_info(T("help.title"), T("help.content")); });

        message_box_answers = {"yes", "no"};
        tk->call({ui->resign_button, "invoke"});
        choose(ui->grid_combo, ui->grid_size_var, "100");
        start_human_game();
        set_position({2, 4}, Player::HUMAN, Player::HUMAN, 100);
        tk->call({ui->hint_button, "invoke"});
        judge(".", "main-board100");
        message_box_answers = {"yes", "no"};
        tk->call({ui->resign_button, "invoke"});
        judge(".", "main-board100-between-games");
        ui->_open_review();
        judge(newest_toplevel(".review"), "review-board100");
        close(newest_toplevel(".review"));

        // The board modes of a finished game: the analysis board, learning from one's mistakes.
        for (const auto& [button, name] : {std::pair{ui->analysis_button, "analysis-board"},
                                           std::pair{ui->learn_button, "learn-from-mistakes"}}) {
            tk->call({button, "invoke"});
            if (ui->board_mode() == nullptr) continue;  // nothing to learn from in this game
            judge(".", name);
            for (int i = 0; i < 3 && ui->board_mode() != nullptr; ++i) {
                ui->_on_mode_key(ModeKey::escape);
                pump(20);
            }
        }
    }
    std::cout << judged << " windows judged on " << screen_name() << std::endl;
    EXPECT_TRUE(background_errors.empty()) << background_errors.front();
}

}  // namespace
}  // namespace tolvane::testing
