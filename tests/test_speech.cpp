// The spoken game: every event's sentence in every language through a recording speaker, and
// (RealService, run by tests/speech_service.sh) a move said through a real speech-dispatcher
// that the script starts, reaching it in the game's language.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "build_paths.hpp"
#include "i18n.hpp"
#include "locations.hpp"
#include "speech.hpp"

namespace tolvane {
namespace {

struct Said {
    std::string text, lang;
    bool operator==(const Said&) const = default;
};

class RecordingSpeaker : public Speaker {
public:
    void say(const std::string& text, const std::string& lang) override {
        said.push_back({text, lang});
    }
    std::vector<Said> said;
};

class Speech : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, ::testing::TempDir());
    }
    void TearDown() override { i18n().set_language("fr"); }
};

// Each event gives one sentence, in the game's language, naming its numbers; the same sentence
// in another language is another text.
TEST_F(Speech, EveryEventHasItsSentenceInEveryLanguage) {
    struct Event {
        const char* name;
        std::function<void(GameSpeech&)> happen;
        std::vector<std::string> named;  // what the sentence must hold
    };
    const std::vector<Event> events = {
        {"computer move", [](GameSpeech& s) { s.computer_move(14); }, {"14"}},
        {"won", [](GameSpeech& s) { s.result(true); }, {}},
        {"lost", [](GameSpeech& s) { s.result(false); }, {}},
        {"winning hint", [](GameSpeech& s) { s.hint(7, true); }, {"7"}},
        {"all-lose hint", [](GameSpeech& s) { s.hint(9, false); }, {"9"}},
        {"turn line", [](GameSpeech& s) { s.turn_line("A turn line"); }, {"A turn line"}},
        {"focused number", [](GameSpeech& s) { s.focus_number(12, NumberState::free); }, {"12"}},
        {"focused played number",
         [](GameSpeech& s) { s.focus_number(13, NumberState::played); },
         {"13"}},
        {"focused playable number",
         [](GameSpeech& s) { s.focus_number(15, NumberState::playable); },
         {"15"}},
        {"playable numbers",
         [](GameSpeech& s) { s.playable_numbers({2, 4, 6, 8, 10, 12, 14, 16}); },
         {"2, 4, 6, 8, 10, 12, 14", "16"}},
        {"no playable number", [](GameSpeech& s) { s.playable_numbers({}); }, {}},
    };
    std::map<std::string, std::set<std::string>> texts_by_event;
    for (const char* code : {"fr", "en", "de", "es"}) {
        SCOPED_TRACE(code);
        i18n().set_language(code);
        for (const Event& e : events) {
            SCOPED_TRACE(e.name);
            auto speaker = std::make_shared<RecordingSpeaker>();
            GameSpeech speech(speaker);
            speech.set_enabled(true);
            e.happen(speech);
            ASSERT_EQ(speaker->said.size(), 1u);
            const Said& said = speaker->said[0];
            EXPECT_EQ(said.lang, code);
            EXPECT_FALSE(said.text.empty());
            EXPECT_EQ(said.text.find('{'), std::string::npos) << said.text;  // every slot filled
            for (const std::string& part : e.named) {
                EXPECT_NE(said.text.find(part), std::string::npos) << said.text;
            }
            texts_by_event[e.name].insert(said.text);
        }
    }
    // Translated: four languages, four sentences (the bare number and the given line aside).
    for (const Event& e : events) {
        const std::string name = e.name;
        if (name == "turn line" || name == "focused number") continue;
        EXPECT_EQ(texts_by_event[name].size(), 4u) << name;
    }
}

TEST_F(Speech, NothingIsSaidWhileOffNorATurnLineTwice) {
    i18n().set_language("en");
    auto speaker = std::make_shared<RecordingSpeaker>();
    GameSpeech speech(speaker);
    speech.computer_move(3);  // off by default
    speech.turn_line("Your turn");
    EXPECT_TRUE(speaker->said.empty());
    speech.set_enabled(true);
    speech.turn_line("Your turn");  // the line did not change while off: not said again
    speech.turn_line("The AI is thinking");
    speech.turn_line("The AI is thinking");
    speech.turn_line("Your turn");
    EXPECT_EQ(speaker->said, (std::vector<Said>{{"The AI is thinking", "en"}, {"Your turn", "en"}}));
    speech.set_enabled(false);
    speech.hint(4, true);
    EXPECT_EQ(speaker->said.size(), 2u);
    GameSpeech silent;  // no speaker at all
    silent.set_enabled(true);
    EXPECT_FALSE(silent.enabled());
    silent.computer_move(3);
}

TEST_F(Speech, SpokenListsNameEveryNumber) {
    i18n().set_language("en");
    EXPECT_EQ(spoken_list({}), "");
    EXPECT_EQ(spoken_list({22}), "22");
    EXPECT_EQ(spoken_list({22, 26}), "22 or 26");
    EXPECT_EQ(spoken_list({1, 2, 3, 4, 5, 6, 7}), "1, 2, 3, 4, 5, 6 or 7");
}

// A service that cannot be reached: told once, with why, and every sentence dropped without
// waiting.
TEST_F(Speech, AMissingServiceIsToldOnceAndSentencesAreDropped) {
    const char* old = std::getenv("SPEECHD_ADDRESS");
    const std::string saved = old != nullptr ? old : "";
    const std::string nowhere = "unix_socket:" + ::testing::TempDir() + "/no-such-speechd.sock";
    setenv("SPEECHD_ADDRESS", nowhere.c_str(), 1);
    struct Told {
        std::mutex mutex;
        int times = 0;
        bool available = true;
        std::string why;
        bool ended = false;
    };
    auto told = std::make_shared<Told>();
    {
        DispatcherSpeaker speaker(
            [told](bool available, const std::string& why) {
                std::lock_guard<std::mutex> lock(told->mutex);
                ++told->times;
                told->available = available;
                told->why = why;
            },
            [told] {
                std::lock_guard<std::mutex> lock(told->mutex);
                told->ended = true;
            });
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) speaker.say("a sentence", "fr");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(told->mutex);
                if (told->ended) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (old != nullptr) {
        setenv("SPEECHD_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("SPEECHD_ADDRESS");
    }
    std::lock_guard<std::mutex> lock(told->mutex);
    EXPECT_TRUE(told->ended);
    EXPECT_EQ(told->times, 1);
    EXPECT_FALSE(told->available);
    EXPECT_FALSE(told->why.empty());
}

// Through the real service that tests/speech_service.sh started: the computer's move, said in
// German, reaches it as German; a French one after it as French.
TEST(RealService, AMoveReachesTheServiceInTheGamesLanguage) {
    const char* said_file = std::getenv("TOLVANE_SPEECH_SAID");
    if (said_file == nullptr) GTEST_SKIP() << "run through tests/speech_service.sh";
    set_location_bases_for_testing(TOLVANE_TEST_RESOURCE_BASE, ::testing::TempDir());
    std::mutex mutex;
    std::optional<bool> available;
    auto speaker = std::make_shared<DispatcherSpeaker>([&](bool ok, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        available = ok;
    });
    GameSpeech speech(speaker);
    speech.set_enabled(true);
    auto filled = [](std::string text, int n) {
        return text.replace(text.find("{n}"), 3, std::to_string(n));
    };
    std::string content;
    auto wait_for = [&](const std::string& line) {
        for (int i = 0; i < 300; ++i) {
            std::ifstream in(said_file);
            std::stringstream buffer;
            buffer << in.rdbuf();
            content = buffer.str();
            if (content.find(line) != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // One sentence at a time: a sentence that arrives while the service's module is still
    // busy with the one before may be cut short by the service itself.
    i18n().set_language("de");
    speech.computer_move(14);
    const std::string german = "de|" + i18n().get("speech.computer_move");
    wait_for(filled(german, 14));
    i18n().set_language("fr");
    speech.computer_move(9);
    const std::string french = "fr|" + i18n().get("speech.computer_move");
    wait_for(filled(french, 9));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(available, std::optional<bool>(true));
    }
    EXPECT_NE(content.find(filled(german, 14)), std::string::npos) << content;
    EXPECT_NE(content.find(filled(french, 9)), std::string::npos) << content;
    EXPECT_LT(content.find(filled(german, 14)), content.find(filled(french, 9))) << content;
    i18n().set_language("fr");
}

}  // namespace
}  // namespace tolvane
