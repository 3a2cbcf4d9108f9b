/*
 * Checks loading and saving of the preferences: defaults when there is nothing usable, stored
 * members laid over them, and an exact text layout on writing. The fixture redirects the file and
 * both location bases into a temporary directory and fills the shared text catalogue by hand,
 * because the default player name comes from it. Records are mostly compared through dump(), so
 * member order and the difference between 10 and 10.0 count as much as the values. A failure in
 * load or save must not reach the caller.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "i18n.hpp"
#include "locations.hpp"
#include "preferences.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bases come first, because i18n() builds its catalogue from the resource base on
        // first use. Its texts are then replaced at every set-up, so a test may change them
        // without affecting the next.
        set_location_bases_for_testing(dir_.path(), dir_.path());
        file_ = dir_.path() / "tolvane_preferences.json";
        set_prefs_file_for_testing(file_);
        TranslationManager& tm = i18n();
        tm.texts = {{"fr", {{"player.default", "Joueur"}}}, {"en", {{"player.default", "Player"}}}};
        tm.current_lang = "fr";
    }
    void TearDown() override { set_location_bases_for_testing({}, {}); }

    static Preferences defaults_with(const std::string& player) {
        Preferences p = Preferences::object();
        p["language"] = "fr";
        p["player_name"] = player;
        p["last_grid"] = 20;
        p["last_time_budget"] = 10;
        return p;
    }

    TempDir dir_;
    fs::path file_;
};

TEST_F(PreferencesTest, NoFileGivesTheFourDefaultsInOrder) {
    const Preferences prefs = PreferencesManager::load();
    EXPECT_EQ(prefs.dump(), defaults_with("Joueur").dump());
    EXPECT_TRUE(prefs["last_grid"].is_number_integer());
    EXPECT_TRUE(prefs["last_time_budget"].is_number_integer());
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PreferencesTest, DefaultNameFollowsTheCurrentLanguageOrIsTheKey) {
    i18n().current_lang = "en";
    EXPECT_EQ(PreferencesManager::load()["player_name"], "Player");
    // French has no table now and the English one lacks the entry, so the key itself comes back as
    // the name.
    i18n().texts = {{"en", {{"menu.quit", "Quit"}}}};
    i18n().current_lang = "fr";
    EXPECT_EQ(PreferencesManager::load()["player_name"], "player.default");
}

TEST_F(PreferencesTest, StoredMembersOverlayTheDefaults) {
    struct Case {
        const char* name;
        const char* content;
        const char* expected;  // compact dump of the loaded record
    };
    // A stored member replaces the default in its place and an unknown one goes to the end: theme
    // stands first in its file but fifth in the dump. Values are neither checked nor converted, so
    // null and an empty name stay instead of giving way to the default.
    const std::vector<Case> cases = {
        {"language only", R"({"language": "en"})",
         R"({"language":"en","player_name":"Joueur","last_grid":20,"last_time_budget":10})"},
        {"extra member kept after the four", R"({"theme": "dark", "last_grid": 50})",
         R"({"language":"fr","player_name":"Joueur","last_grid":50,"last_time_budget":10,"theme":"dark"})"},
        {"unexpected types returned as stored", R"({"last_grid": "abc", "last_time_budget": null})",
         R"({"language":"fr","player_name":"Joueur","last_grid":"abc","last_time_budget":null})"},
        {"empty object", "{}",
         R"({"language":"fr","player_name":"Joueur","last_grid":20,"last_time_budget":10})"},
        {"empty name stays empty", R"({"player_name": ""})",
         R"({"language":"fr","player_name":"","last_grid":20,"last_time_budget":10})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file_, c.content);
        EXPECT_EQ(PreferencesManager::load().dump(), c.expected);
    }
}

TEST_F(PreferencesTest, BadFileGivesDefaultsAndStaysOnDisk) {
    // The array and 42 are valid JSON but not objects; the others do not parse. In the last one
    // the byte c3 opens a two-byte character, which the bracket after it cannot complete.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"array", R"(["language", "en"])"},
        {"not json", "language = en"},
        {"truncated", R"({"language": "en", )"},
        {"empty", ""},
        {"number", "42"},
        {"invalid utf-8", "{\"player_name\": \"\xc3\x28\"}"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        write_file(file_, content);
        EXPECT_EQ(PreferencesManager::load().dump(), defaults_with("Joueur").dump());
        EXPECT_EQ(read_file(file_), content);
    }
}

TEST_F(PreferencesTest, UnreadablePathGivesDefaults) {
    fs::create_directories(file_);  // a directory where the file should be
    EXPECT_EQ(PreferencesManager::load().dump(), defaults_with("Joueur").dump());
    // mkfifo fails if the name is taken, so the empty directory has to go first.
    fs::remove(file_);
    // A named pipe would keep the start waiting for a writer.
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(PreferencesManager::load().dump(), defaults_with("Joueur").dump());
}

TEST_F(PreferencesTest, SaveWritesTheExactLayout) {
    Preferences prefs = Preferences::object();
    prefs["language"] = "de";
    prefs["player_name"] = "Zoé Müller";
    prefs["last_grid"] = 20;
    // A float, unlike last_grid: it must be written as 10.0 and read back as a float, while 20
    // stays an integer. The expected text also fixes two-space indentation, unescaped UTF-8 and no
    // newline at the end.
    prefs["last_time_budget"] = 10.0;
    PreferencesManager::save(prefs);
    EXPECT_EQ(read_file(file_),
              "{\n"
              "  \"language\": \"de\",\n"
              "  \"player_name\": \"Zoé Müller\",\n"
              "  \"last_grid\": 20,\n"
              "  \"last_time_budget\": 10.0\n"
              "}");
    const Preferences back = PreferencesManager::load();
    EXPECT_EQ(back["player_name"], "Zoé Müller");
    EXPECT_TRUE(back["last_time_budget"].is_number_float());
    EXPECT_EQ(back.dump(), prefs.dump());
}

TEST_F(PreferencesTest, SaveKeepsGivenOrderAndShortestNumbers) {
    Preferences prefs = Preferences::object();
    prefs["last_time_budget"] = 2.5;
    prefs["language"] = "fr";
    // 0.1 has no exact binary form, so the shortest text that reads back as the same number is
    // expected, not a long row of digits.
    prefs["ratio"] = 0.1;
    prefs["big"] = 30.0;
    PreferencesManager::save(prefs);
    EXPECT_EQ(read_file(file_),
              "{\n  \"last_time_budget\": 2.5,\n  \"language\": \"fr\",\n  \"ratio\": 0.1,\n"
              "  \"big\": 30.0\n}");
}

TEST_F(PreferencesTest, SaveReplacesABadFileAndLeavesNoTemporaryFile) {
    write_file(file_, "not json");
    Preferences prefs = defaults_with("Ana");
    PreferencesManager::save(prefs);
    EXPECT_EQ(PreferencesManager::load()["player_name"], "Ana");
    std::vector<std::string> names;
    // The directory is new for each test, so a file left behind by the save would show up as a
    // second name.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"tolvane_preferences.json"});
}

TEST_F(PreferencesTest, FailedSaveIsSilentAndKeepsNothing) {
    set_prefs_file_for_testing(dir_.path() / "missing" / "tolvane_preferences.json");
    EXPECT_NO_THROW(PreferencesManager::save(defaults_with("Ana")));
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));

    // A name that cannot be written as UTF-8 JSON: nothing reaches the caller, the old file stays.
    set_prefs_file_for_testing(file_);
    write_file(file_, R"({"language": "en"})");
    // The byte ff occurs nowhere in valid UTF-8. Saving has to fail before the existing file is
    // touched, or its old content would be lost.
    Preferences bad = defaults_with("\xff");
    EXPECT_NO_THROW(PreferencesManager::save(bad));
    EXPECT_EQ(read_file(file_), R"({"language": "en"})");
}

TEST_F(PreferencesTest, PrefsFileLiesUnderTheUserDataBaseAndCreatesIt) {
    const fs::path base = dir_.path() / "not" / "yet";
    set_location_bases_for_testing(base, base);
    // An empty path lifts the override from SetUp, so the next PREFS_FILE() works the path out
    // from the base. The bases must be set before that call, because its result is kept.
    set_prefs_file_for_testing({});
    EXPECT_EQ(PREFS_FILE(), base / "tolvane_preferences.json");
    EXPECT_TRUE(fs::is_directory(base));
    EXPECT_FALSE(fs::exists(PREFS_FILE()));
    // Fixed once: later changes of the bases do not move it.
    set_location_bases_for_testing(dir_.path(), dir_.path());
    EXPECT_EQ(PREFS_FILE(), base / "tolvane_preferences.json");
}

}  // namespace
}  // namespace tolvane
