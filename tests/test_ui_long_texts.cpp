// Every text of the catalogue at its longest, in every window and dialog: nothing may be wider
// or taller than the X server draws (32767 pixels), or the server's refusal ends the program.

#include <string>
#include <vector>

#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

// The X protocol's limit on a window's or a picture's side.
constexpr int X_LIMIT = 32767;

class LongTexts : public WindowTest {
protected:
    static void SetUpTestSuite() { ProcessData::quiet_store(); }
    void SetUp() override {
        WindowTest::SetUp();
        saved_texts_ = i18n().texts;
        // The computer's turn shows its thinking line; no worker is needed for that.
        wrap_turn_drivers = [](TurnDrivers& d) { d.start_worker = [](std::function<void()>) {}; };
    }
    void TearDown() override {
        WindowTest::TearDown();
        i18n().texts = saved_texts_;
        i18n().set_language("fr");
    }

    // French, every key holding `text`.
    void every_key(const std::string& text) {
        TextMap map;
        for (const char* key : TEXT_KEYS) map.emplace_back(key, text);
        i18n().texts = {{"fr", map}};
        i18n().set_language("fr");
    }

    // Every window under `path` (itself included) drawn within the limit.
    void expect_drawable(const std::string& path) {
        tk->update();
        const int width = std::stoi(tk->call({"winfo", "reqwidth", path}));
        const int height = std::stoi(tk->call({"winfo", "reqheight", path}));
        EXPECT_LT(width, X_LIMIT) << path;
        EXPECT_LT(height, X_LIMIT) << path;
        for (const std::string& child : tk->call_list({"winfo", "children", path})) {
            expect_drawable(child);
        }
    }

    // A real message box of Tk's, drawn, then answered.
    void real_message_box(const std::string& title, const std::string& message) {
        tk->define_command("tk_messageBox", [this](const Args& args) {
            std::vector<Word> words{"::tk::MessageBox"};
            for (const std::string& a : args) words.emplace_back(a);
            return tk->call(words);
        });
        bool drawn = false;
        tk->after(100, [&] {
            const std::string box = ".__tk__messagebox";
            if (!tk->window_exists(box)) return;
            expect_drawable(box);
            drawn = true;
            for (const char* button : {".no", ".ok"}) {
                if (tk->window_exists(box + button)) tk->call({box + button, "invoke"});
            }
        });
        tk->ask_yes_no(title, message);
        EXPECT_TRUE(drawn) << title.substr(0, 20);
    }

private:
    std::vector<std::pair<std::string, TextMap>> saved_texts_;
};

std::string times(const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

TEST_F(LongTexts, EveryKeyAtTheCapIsDrawnEverywhere) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"wide letters", times("W", MAX_TEXT_BYTES)},
        {"emoji", times("\U0001F916", MAX_TEXT_BYTES / 4)},
        {"a wide ligature", times("\uFDFD", MAX_TEXT_BYTES / 3)},
        {"words", times("WWWWWWW ", MAX_TEXT_BYTES / 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.text.size(), MAX_TEXT_BYTES);
        every_key(c.text);
        restart();
        centre_window(*tk);
        ASSERT_TRUE(pump_until([this] { return mapped("."); }, 5000));
        expect_drawable(".");
        EXPECT_EQ(text(ui->new_game_button), line_text(c.text));
        // The language list, opened.
        tk->call({"ttk::combobox::Post", ui->lang_combo});
        expect_drawable(ui->lang_combo + ".popdown");
        tk->call({"ttk::combobox::Unpost", ui->lang_combo});

        // A game on the large board, in beginner mode: the human's turn, then the computer's
        // thinking line.
        choose(ui->grid_combo, ui->grid_size_var, "100");
        tk->set_var(ui->beginner_mode_var, "1");
        start_human_game();
        set_position({2, 4}, Player::HUMAN, 100);
        expect_drawable(".");
        set_position({2, 4, 8}, Player::HUMAN, 100);
        EXPECT_EQ(text(ui->turn_label), line_text(c.text));
        expect_drawable(".");
        ui->turns->computer_turn(fields().game_number);  // the thinking line, drawn at once
        EXPECT_EQ(text(ui->turn_label), line_text(c.text));
        expect_drawable(".");

        ui->_open_history();
        ASSERT_NE(ui->side_windows->history_window, nullptr);
        expect_drawable(ui->side_windows->history_window->window);
        ui->_export_game_dialog();
        expect_drawable(newest_toplevel(".export"));
        tk->call({"destroy", newest_toplevel(".export")});
        ui->_show_ai_stats();
        expect_drawable(newest_toplevel(".stats"));
        ui->_open_review();
        expect_drawable(newest_toplevel(".review"));
        ui->_show_record();
        expect_drawable(newest_toplevel(".record"));

        real_message_box(T("victory.title"),
                         T("victory.message") + "\n\n" + T("export.prompt_message"));
        real_message_box(T("help.title"), T("help.content"));
        EXPECT_TRUE(background_errors.empty()) << background_errors.front().substr(0, 200);
    }
}

}  // namespace
}  // namespace tolvane::testing
