// The spoken game in the main window, through a recording speaker: the setting (off by default,
// kept in the preferences), what is said as a game goes, and a service that cannot be had.

#include <nlohmann/json.hpp>

#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

struct Said {
    std::string text, lang;
};

class RecordingSpeaker : public Speaker {
public:
    void say(const std::string& text, const std::string& lang) override {
        said.push_back({text, lang});
    }
    std::vector<Said> said;
    bool holds(const std::string& text) const {
        for (const Said& s : said) {
            if (s.text == text) return true;
        }
        return false;
    }
};

std::string filled(std::string text, const std::string& slot, const std::string& value) {
    return text.replace(text.find(slot), slot.size(), value);
}

class SpokenGame : public WindowTest {
protected:
    static void SetUpTestSuite() { ProcessData::quiet_store(); }
    void SetUp() override {
        WindowTest::SetUp();
        saved_factory_ = TolvaneUI::speaker_factory();
        TolvaneUI::speaker_factory() = [this](DispatcherSpeaker::StateFn on_state,
                                              std::function<void()>) {
            ++speakers_made;
            if (refuse) on_state(false, "connection refused");
            speaker = std::make_shared<RecordingSpeaker>();
            return speaker;
        };
        wrap_turn_drivers = [](TurnDrivers& d) { d.start_worker = [](std::function<void()>) {}; };
    }
    void TearDown() override {
        TolvaneUI::speaker_factory() = saved_factory_;
        WindowTest::TearDown();
    }
    void turn_on() {
        tk->set_var(ui->speak_var, "0");
        tk->call({ui->speak_check, "invoke"});
        pump(20);
    }

    std::shared_ptr<RecordingSpeaker> speaker;
    int speakers_made = 0;
    bool refuse = false;

private:
    std::function<std::shared_ptr<Speaker>(DispatcherSpeaker::StateFn, std::function<void()>)>
        saved_factory_;
};

TEST_F(SpokenGame, OffByDefaultThenKeptInThePreferences) {
    start_ui();
    EXPECT_EQ(var(ui->speak_var), "0");
    EXPECT_EQ(text(ui->speak_check), T("speech.setting"));
    EXPECT_EQ(speakers_made, 0);  // no service asked while off
    turn_on();
    EXPECT_EQ(speakers_made, 1);
    EXPECT_TRUE(ui->speech.enabled());
    EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["speak"], true);
    restart();
    EXPECT_EQ(var(ui->speak_var), "1");
    EXPECT_EQ(speakers_made, 2);
    tk->call({ui->speak_check, "invoke"});
    EXPECT_FALSE(ui->speech.enabled());
    EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["speak"], false);
    // The other settings are still there: the format is only extended.
    const auto saved = nlohmann::ordered_json::parse(read_file(prefs_file));
    for (const char* key : {"language", "player_name", "last_grid", "last_time_budget", "level"}) {
        EXPECT_TRUE(saved.contains(key)) << key;
    }
}

TEST_F(SpokenGame, TheGameIsToldAsItGoesInItsLanguage) {
    start_ui();
    choose(ui->lang_combo, ui->lang_var, language_name("de"));
    turn_on();
    ASSERT_NE(speaker, nullptr);
    start_human_game();
    EXPECT_TRUE(speaker->holds(T("game.your_turn")));
    // The computer answered 4 to the human's 2.
    set_position({2, 4}, Player::HUMAN, Player::HUMAN);
    EXPECT_TRUE(speaker->holds(filled(T("speech.computer_move"), "{n}", "4")));
    const std::size_t before = speaker->said.size();
    ui->_update_display();  // nothing new: nothing said
    EXPECT_EQ(speaker->said.size(), before);

    tk->call({ui->hint_button, "invoke"});
    const auto hint = fields().hint;
    ASSERT_TRUE(hint);
    EXPECT_TRUE(speaker->holds(filled(T(hint->winning ? "speech.hint" : "speech.hint_all_lose"),
                                      "{n}", std::to_string(hint->move))));

    // F2: the numbers that may be played.
    tk->call({"focus", "-force", "."});
    tk->call({"event", "generate", ".", "<KeyPress-F2>"});
    const std::vector<int> legal = fields().state->get_all_legal_moves();
    EXPECT_TRUE(speaker->holds(filled(T("speech.playable"), "{moves}", spoken_list(legal))));

    // The focus on a number says it, with what it is.
    tk->call({"focus", "-force", ui->board.buttons[1]});
    tk->call({"event", "generate", ui->board.buttons[1], "<FocusIn>"});
    EXPECT_TRUE(speaker->holds(filled(T("speech.number_played"), "{n}", "2")));
    tk->call({"event", "generate", ui->board.buttons[legal[0] - 1], "<FocusIn>"});
    EXPECT_TRUE(speaker->holds(
        filled(T("speech.number_playable"), "{n}", std::to_string(legal[0]))));

    // A resignation: the result.
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    EXPECT_TRUE(speaker->holds(T("speech.lost")));
    for (const Said& s : speaker->said) EXPECT_EQ(s.lang, "de") << s.text;
    EXPECT_TRUE(background_errors.empty());
}

// A service that cannot be had: the setting says so, no message box, the game plays on.
TEST_F(SpokenGame, WithoutAServiceTheSettingSaysSoAndTheGamePlaysOn) {
    refuse = true;
    start_ui();
    turn_on();
    pump_until([this] { return ui->speech_unavailable; }, 2000);
    EXPECT_TRUE(ui->speech_unavailable);
    EXPECT_FALSE(ui->speech.enabled());
    EXPECT_EQ(text(ui->speak_check), T("speech.unavailable"));
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
    start_human_game();
    tk->call({ui->board.buttons[1], "invoke"});
    EXPECT_EQ(fields().state->moves(), (std::vector<int>{2}));
    EXPECT_TRUE(speaker->said.empty());
    // Still told in another language.
    choose(ui->lang_combo, ui->lang_var, language_name("en"));
    EXPECT_EQ(text(ui->speak_check), T("speech.unavailable"));
}

}  // namespace
}  // namespace tolvane::testing
