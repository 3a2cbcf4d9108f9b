// The export dialog, driven in a real Tk with the save-file dialog and the message boxes faked.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <regex>
#include <thread>

#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

TEST(ExportName, TrimmedWithTheFixedDefault) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Joueur"},
        {"   \t ", "Joueur"},
        {"  Zo\u00eb  ", "Zo\u00eb"},
        {"Ana Maria", "Ana Maria"},
        {"\tLe Joueur\n", "Le Joueur"},
        // No-break, ideographic and other Unicode spaces count as white space too; inside the
        // name they stay.
        {"\u00a0Zo\u00eb\u3000", "Zo\u00eb"},
        {"\u2003 \u00a0", "Joueur"},
        {"Ana\u00a0Maria\u202f", "Ana\u00a0Maria"},
        // Letters whose UTF-8 shares bytes with a space are not cut: U+00E0 is C3 A0.
        {"\u00e0", "\u00e0"},
    };
    for (const auto& [field, expected] : cases) {
        EXPECT_EQ(export_player_name(field), expected) << "[" << field << "]";
    }
}

TEST(ExportName, InitialFileIsLocalTimeOfTheGivenMoment) {
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 0;
    moment.tm_mday = 5;
    moment.tm_hour = 7;
    moment.tm_min = 3;
    moment.tm_sec = 9;
    moment.tm_isdst = -1;
    EXPECT_EQ(export_initial_file(std::mktime(&moment)), "tolvane_20260105_070309.txt");
}

class ExportDialogTest : public SideTest {
protected:
    void SetUp() override {
        SideTest::SetUp();
        set_position({2, 4}, Player::HUMAN);
    }

    std::string open_dialog() {
        ui->_export_game_dialog();
        const std::string d = newest_toplevel(".export");
        EXPECT_TRUE(tk->window_exists(d));
        return d;
    }
    std::string entry(const std::string& d) { return d + ".frame.entry"; }
    std::string name_field(const std::string& d) {
        return tk->get_var(cget(entry(d), "-textvariable"));
    }
    void type_name(const std::string& d, const std::string& name) {
        tk->set_var(cget(entry(d), "-textvariable"), name);
    }
    void press_export(const std::string& d) { tk->call({d + ".frame.buttons.export", "invoke"}); }
    void press_return(const std::string& d) {
        // A key event goes to the focus window, which a loaded X server may not have given
        // the entry yet: wait until it has (a few seconds at most).
        for (int i = 0; i < 500; ++i) {
            tk->call({"focus", "-force", entry(d)});
            tk->update();
            if (tk->call({"focus"}) == entry(d)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        tk->call({"event", "generate", entry(d), "<Return>"});
        tk->update();
    }
};

TEST_F(ExportDialogTest, ModalTransientDialogWithTheMainWindowsName) {
    tk->set_var(ui->player_name_var, "Camille");
    const std::string d = open_dialog();
    tk->update();
    EXPECT_EQ(tk->call({"wm", "title", d}), T("export.title"));
    EXPECT_EQ(tk->call({"wm", "transient", d}), ".");
    EXPECT_EQ(tk->call({"wm", "resizable", d}), "0 0");
    EXPECT_EQ(tk->call({"grab", "current"}), d);
    EXPECT_EQ(tk->call({"grab", "status", d}), "local");
    EXPECT_EQ(tk->call({"focus", "-lastfor", d}), entry(d));
    EXPECT_EQ(name_field(d), "Camille");

    // Editing the dialog's field leaves the main window's name alone.
    type_name(d, "Dominique");
    EXPECT_EQ(tk->get_var(ui->player_name_var), "Camille");

    // The cancel button closes the dialog and ends the grab.
    tk->call({d + ".frame.buttons.cancel", "invoke"});
    EXPECT_FALSE(tk->window_exists(d));
    EXPECT_EQ(tk->call({"grab", "current"}), "");
    EXPECT_TRUE(calls_of("tk_getSaveFile").empty());
}

TEST_F(ExportDialogTest, OlderDialogTakesTheGrabBackWhenTheNewerCloses) {
    // The end of a game offers the export while a dialog opened from the history is still up.
    const std::string older = open_dialog();
    const std::string newer = open_dialog();
    tk->update();
    EXPECT_EQ(tk->call({"grab", "current"}), newer);
    tk->call({newer + ".frame.buttons.cancel", "invoke"});
    tk->update();
    EXPECT_EQ(tk->call({"grab", "current"}), older);
    tk->call({older + ".frame.buttons.cancel", "invoke"});
    EXPECT_EQ(tk->call({"grab", "current"}), "");
}

TEST_F(ExportDialogTest, GrabKeepsClicksAwayFromTheMainWindow) {
    // Generated events pass any grab; only a click of the real pointer shows what it blocks.
    // Other tests may share the display: work in its right-hand part, where their windows do
    // not go, and click only when our own button is the window under the pointer.
    if (!run_program({"xdotool", "version"})) GTEST_SKIP() << "xdotool is not available";
    if (std::stoi(tk->call({"winfo", "screenwidth", "."})) < 1800 ||
        std::stoi(tk->call({"winfo", "screenheight", "."})) < 1000) {
        GTEST_SKIP() << "the screen is too small to keep clear of other tests";
    }
    tk->call({"wm", "geometry", ".", "+1350+380"});
    const std::string d = open_dialog();
    tk->call({"wm", "geometry", d, "+1350+100"});  // above the main window, not over it
    pump(200);
    ASSERT_EQ(tk->call({"grab", "current"}), d);
    auto click = [this](const std::string& b) {
        tk->call({"raise", "."});
        pump(100);
        const int x = std::stoi(tk->call({"winfo", "rootx", b})) + 5;
        const int y = std::stoi(tk->call({"winfo", "rooty", b})) + 5;
        if (tk->call({"winfo", "containing", x, y}) != b) return false;
        EXPECT_TRUE(run_program(
            {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
        pump(200);
        return true;
    };
    if (!click(ui->history_button)) GTEST_SKIP() << "another window covers the main window";
    EXPECT_EQ(ui->side_windows->history_window, nullptr);

    // Once the dialog is gone the same click opens the history: the click itself works.
    tk->call({d + ".frame.buttons.cancel", "invoke"});
    if (!click(ui->history_button)) GTEST_SKIP() << "another window covers the main window";
    // A loaded X server may deliver the click late: give it a few seconds.
    for (int i = 0; i < 100 && ui->side_windows->history_window == nullptr; ++i) pump(30);
    EXPECT_NE(ui->side_windows->history_window, nullptr);
}

TEST_F(ExportDialogTest, SaveDialogSetUpAndNameWrittenTrimmed) {
    struct Case {
        std::string field;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"", "Joueur"}, {"   ", "Joueur"}, {"  Zo\u00eb  ", "Zo\u00eb"}};
    int n = 0;
    for (const auto& c : cases) {
        dialogs.clear();
        const std::string d = open_dialog();
        type_name(d, c.field);
        const fs::path file = dir / ("game" + std::to_string(++n) + ".txt");
        save_file_answers.push_back(file.string());
        const std::time_t before = std::time(nullptr);
        press_export(d);
        const std::time_t after = std::time(nullptr);

        const auto saves = calls_of("tk_getSaveFile");
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].option("-defaultextension"), ".txt");
        EXPECT_EQ(tk->split_list(saves[0].option("-filetypes")),
                  (std::vector<std::string>{"{Text files} *.txt", "{All files} *.*"}));
        const std::string initial = saves[0].option("-initialfile");
        EXPECT_TRUE(initial == export_initial_file(before) || initial == export_initial_file(after))
            << initial;

        const std::string written = read_file(file);
        EXPECT_NE(written.find("1. " + c.written + ": 2\n"), std::string::npos) << written;
        const auto boxes = calls_of("tk_messageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].option("-title"), T("export.success_title"));
        EXPECT_EQ(boxes[0].option("-parent"), d);
        EXPECT_FALSE(tk->window_exists(d)) << "success closes the dialog";
    }
}

TEST_F(ExportDialogTest, ReturnInTheNameFieldExportsLikeTheButton) {
    const std::string d = open_dialog();
    type_name(d, " Ren\u00e9 ");
    const fs::path file = dir / "by return.txt";
    save_file_answers.push_back(file.string());
    press_return(d);
    ASSERT_EQ(calls_of("tk_getSaveFile").size(), 1u);
    EXPECT_NE(read_file(file).find("1. Ren\u00e9: 2\n"), std::string::npos);
    EXPECT_FALSE(tk->window_exists(d));
}

TEST_F(ExportDialogTest, CancelledSaveDialogKeepsTheDialogAndWritesNothing) {
    const std::string d = open_dialog();
    press_export(d);  // no answer queued: the save-file dialog is cancelled
    EXPECT_EQ(calls_of("tk_getSaveFile").size(), 1u);
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
    EXPECT_TRUE(tk->window_exists(d));
    for (const auto& file : fs::directory_iterator(dir)) {
        EXPECT_NE(file.path().extension(), ".txt") << file.path();
    }
    EXPECT_EQ(tk->call({"grab", "current"}), d);
}

TEST_F(ExportDialogTest, FailureKeepsTheDialogAndASecondTryCanSucceed) {
    const std::string d = open_dialog();
    save_file_answers.push_back((dir / "no such folder" / "game.txt").string());
    press_export(d);
    auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-icon"), "error");
    EXPECT_EQ(boxes[0].option("-title"), T("export.error_title"));
    EXPECT_EQ(boxes[0].option("-message"), T("export.error"));
    EXPECT_EQ(boxes[0].option("-parent"), d);
    EXPECT_TRUE(tk->window_exists(d));

    save_file_answers.push_back((dir / "game.txt").string());
    press_export(d);
    boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].option("-icon"), "info");
    EXPECT_TRUE(fs::exists(dir / "game.txt"));
    EXPECT_FALSE(tk->window_exists(d));
}

// A named pipe at the chosen name: the dialog answers at once with its own message, writes
// nothing there, and stays open for another name.
TEST_F(ExportDialogTest, NamedPipeIsRefusedWithAMessageOfItsOwn) {
    const std::string d = open_dialog();
    const fs::path pipe = dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    save_file_answers.push_back(pipe.string());
    press_export(d);
    const auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-icon"), "error");
    EXPECT_EQ(boxes[0].option("-title"), T("export.error_title"));
    EXPECT_EQ(boxes[0].option("-message"), T("export.not_a_file"));
    EXPECT_NE(T("export.not_a_file"), "export.not_a_file");
    EXPECT_EQ(boxes[0].option("-parent"), d);
    EXPECT_TRUE(tk->window_exists(d));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
}

TEST_F(ExportDialogTest, ChosenPathIsOnlyAPath) {
    const std::string d = open_dialog();
    // Run in the test's directory: a command run from the name would leave "ran" there.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const std::string name = "[exec touch ran] $env(HOME) {x; 100%d.txt";
    save_file_answers.push_back((dir / name).string());
    press_export(d);
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(dir / name));
    EXPECT_FALSE(fs::exists(dir / "ran"));
    EXPECT_TRUE(background_errors.empty());
}

TEST_F(ExportDialogTest, FileNameTimeIsTakenWhenTheExportStarts) {
    const std::string d = open_dialog();
    const std::string at_opening = export_initial_file(std::time(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    press_export(d);
    const auto saves = calls_of("tk_getSaveFile");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].option("-initialfile"), at_opening);
}

}  // namespace
}  // namespace tolvane::testing
