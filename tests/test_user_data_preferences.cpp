/*
 * Checks how the preferences record is loaded and saved, with each test working in its own
 * temporary folder. Loading lays the stored members over four defaults and falls back to those
 * defaults when the file can't be used, leaving it on disk. Saving goes through a temporary file
 * beside the real one, and a failure is told on the console instead of being thrown. The file's
 * path, the location bases and the translations are shared by the whole process, so the fixture
 * sets them before each test. Most checks compare compact dumps, which makes member order and
 * number type part of what is tested.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "i18n.hpp"
#include "locations.hpp"
#include "ordered_json_reader.hpp"
#include "preferences.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Points the process-wide paths and translations at known values. Tests may change them freely,
// since SetUp sets all of them again before the next test.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both bases lie in the temporary folder, so a path derived from them can't reach the real
        // user data.
        set_location_bases_for_testing(dir_.path(), dir_.path());
        file_ = dir_.path() / "tolvane_preferences.json";
        set_prefs_file_for_testing(file_);
        TranslationManager& tm = i18n();
        // The two languages give different names, so a default taken from the wrong one shows in
        // the record.
        tm.texts = {{"fr", {{"player.default", "Joueur"}}}, {"en", {{"player.default", "Player"}}}};
        tm.current_lang = "fr";
    }
    void TearDown() override { set_location_bases_for_testing({}, {}); }

    // The order of the assignments matters: the record keeps insertion order, and the tests
    // compare its dump as text.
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
    // Integers by default, so the dump has 10 and not 10.0; a stored value may still be a float.
    EXPECT_TRUE(prefs["last_grid"].is_number_integer());
    EXPECT_TRUE(prefs["last_time_budget"].is_number_integer());
    // Loading only reads: a missing file isn't created with the defaults.
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PreferencesTest, DefaultNameFollowsTheCurrentLanguageOrIsTheKey) {
    i18n().current_lang = "en";
    EXPECT_EQ(PreferencesManager::load()["player_name"], "Player");
    // Neither French nor English has player.default now, so the lookup ends with the key itself.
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
    // A stored member replaces its default in place, whatever its type: null and "" count as
    // values, not as absent. Unknown members follow the four.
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
    // The truncated case holds a valid "en" before it breaks off, yet "fr" is expected: nothing
    // read before the error is kept. In the last case \xc3 opens a two-byte sequence that \x28
    // can't continue.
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

// Hostile files: deep nesting, out-of-range numbers and oversized files give the defaults,
// and the file stays; huge objects load in one pass with the usual overlay.
TEST_F(PreferencesTest, HostileFilesGiveTheDefaultsOrLoadSoundly) {
    // Balanced arrays: nested(2) gives "[[]]".
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // Members m0 to m299999, then repeats. The last value wins but the first place is kept:
    // last_grid ends as 30, not 50, and "again" stands between m6 and m8.
    std::string many = "{";
    for (int i = 0; i < 300000; ++i) many += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    many += "\"last_grid\": 50, \"m7\": \"again\", \"last_grid\": 30}";
    const std::string defaults = defaults_with("Joueur").dump();
    // The enclosing object counts as a level, so MAX_JSON_NESTING - 1 arrays inside it just reach
    // the limit and one more exceeds it. For the deepest case kept, the expected text drops the
    // closing brace of the defaults and adds "zzz" before a new one.
    const struct {
        const char* what;
        std::string content;
        std::string expected;  // compact dump of the start of the loaded record
    } cases[] = {
        {"100,000 levels deep", "{\"zzz\": " + nested(100000) + "}", defaults},
        {"100,000 levels, never closed", "{\"zzz\": " + std::string(100000, '['), defaults},
        {"deepest nesting kept", "{\"zzz\": " + nested(MAX_JSON_NESTING - 1) + "}",
         defaults.substr(0, defaults.size() - 1) + ",\"zzz\":" + nested(MAX_JSON_NESTING - 1) +
             "}"},
        {"one level too deep", "{\"zzz\": " + nested(MAX_JSON_NESTING) + "}", defaults},
        {"number beyond the double range", R"({"language": "en", "last_time_budget": 1e400})",
         defaults},
        {"negative beyond the range", R"({"language": "en", "x": [-1e400]})", defaults},
        {"400-digit number", "{\"language\": \"en\", \"x\": " + std::string(400, '9') + "}",
         defaults},
        {"large but finite time kept for the window to judge", R"({"last_time_budget": 1e308})",
         R"({"language":"fr","player_name":"Joueur","last_grid":20,"last_time_budget":1e+308})"},
        {"300,000 members, repeated names merged",
         many,
         R"({"language":"fr","player_name":"Joueur","last_grid":30,"last_time_budget":10,"m0":0,"m1":1,"m2":2,"m3":3,"m4":4,"m5":5,"m6":6,"m7":"again","m8":8,)"},
        {"a file beyond the size limit",
         "{\"player_name\": \"" + std::string(MAX_PREFS_BYTES, 'x') + "\"}", defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file_, c.content);
        const Preferences prefs = PreferencesManager::load();
        // A prefix test, because the 300,000-member case lists only the first members. Where the
        // expected text ends with the record's closing brace, it still fixes the whole dump. The
        // message is cut to 300 characters to keep a failure readable.
        EXPECT_EQ(prefs.dump().rfind(c.expected, 0), 0u) << prefs.dump().substr(0, 300);
        EXPECT_EQ(read_file(file_), c.content);
    }
    write_file(file_, many);
    // last_grid is one of the four defaults and the second m7 merges into the first, so the
    // repeats add nothing to the count.
    EXPECT_EQ(PreferencesManager::load().size(), 4u + 300000u);
}

// A planted link under the temporary's name is removed, not written through.
TEST_F(PreferencesTest, SaveNeverWritesThroughAPlantedTemporaryLink) {
    TempDir outside;
    const fs::path target = outside.path() / "precious.txt";
    write_file(target, "precious");
    fs::path temp = file_;
    // Appends to the file name itself, giving tolvane_preferences.json.tmp, the name that save
    // uses for its temporary.
    temp += ".tmp";
    fs::create_symlink(target, temp);
    PreferencesManager::save(defaults_with("Zoë"));
    EXPECT_EQ(read_file(target), "precious");
    // symlink_status looks at the link itself and not at its target, so a link left behind would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    // Shows that the save was completed after the link was removed, not given up.
    EXPECT_EQ(PreferencesManager::load()["player_name"], "Zoë");
}

TEST_F(PreferencesTest, UnreadablePathGivesDefaults) {
    fs::create_directories(file_);  // a directory where the file should be
    EXPECT_EQ(PreferencesManager::load().dump(), defaults_with("Joueur").dump());
    // Frees the name for the pipe; remove works here because the directory is empty.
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
    // A double on purpose: it must be written as 10.0 and read back as a float, where the default
    // is an integer.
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
    // The order differs from that of the defaults and two of the four are absent: save writes the
    // record as given, without sorting or completing it.
    Preferences prefs = Preferences::object();
    prefs["last_time_budget"] = 2.5;
    prefs["language"] = "fr";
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
    // Lists the whole folder, which shows both that the temporary is gone and that no copy of the
    // bad file is kept.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"tolvane_preferences.json"});
}

// A save that fails is told in one console line, as a failed knowledge save is, once until
// its cause changes; the former file stays, and nothing reaches the caller.
TEST_F(PreferencesTest, FailedSaveIsToldOnceAndKeepsTheFormerFile) {
    // Returns what the run printed to standard output. An exception from save would escape and
    // fail the test, so this also checks that none reaches the caller.
    const auto console_of = [](const std::function<void()>& run) {
        ::testing::internal::CaptureStdout();
        run();
        return ::testing::internal::GetCapturedStdout();
    };
    const std::string head = "\u274c Erreur sauvegarde pr\u00e9f\u00e9rences: ";
    struct Case {
        const char* name;
        std::function<void()> arrange;  // puts the fault in place
        Preferences record;
        std::string cause;  // in the line
    };
    // Three causes at different stages: the temporary can't be written, the record can't be
    // serialized since \xff never occurs in UTF-8, and the folder doesn't exist.
    const std::vector<Case> cases = {
        {"a folder at the temporary's name",
         [this] { fs::create_directories(dir_.path() / "tolvane_preferences.json.tmp"); },
         defaults_with("Ana"), "tolvane_preferences.json.tmp"},
        // A name that cannot be written as UTF-8 JSON.
        {"a text that is not UTF-8", [] {}, defaults_with("\xff"), "UTF-8"},
        {"a missing folder",
         [this] {
             set_prefs_file_for_testing(dir_.path() / "missing" / "tolvane_preferences.json");
         },
         defaults_with("Ana"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order counts: the path is reset and a good file written before the fault is
        // arranged, as the last case moves the path elsewhere.
        set_prefs_file_for_testing(file_);
        write_file(file_, R"({"language": "en"})");
        c.arrange();
        // Each round ends with a successful save, so the first failure of the next one is told
        // again.
        const std::string first = console_of([&] { PreferencesManager::save(c.record); });
        EXPECT_EQ(first.rfind(head, 0), 0u) << first;
        EXPECT_NE(first.find(c.cause), std::string::npos) << first;
        // Exactly one line, even when the cause comes from a library's error text.
        EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
        // The same fault again: nothing more.
        EXPECT_EQ(console_of([&] { PreferencesManager::save(c.record); }), "");
        EXPECT_EQ(read_file(file_), R"({"language": "en"})");
        // Save doesn't create the missing folder to get its file written.
        EXPECT_FALSE(fs::exists(dir_.path() / "missing"));

        // Saving works again, and says so once.
        std::error_code ec;
        // Clears the folder left by the first case; in the others there is nothing to remove.
        fs::remove(dir_.path() / "tolvane_preferences.json.tmp", ec);
        set_prefs_file_for_testing(file_);
        EXPECT_EQ(console_of([&] { PreferencesManager::save(defaults_with("Zo\u00eb")); }),
                  "\u2705 Sauvegarde pr\u00e9f\u00e9rences r\u00e9tablie\n");
        // Only the first success after a failure is told; ordinary saves print nothing.
        EXPECT_EQ(console_of([&] { PreferencesManager::save(defaults_with("Zo\u00eb")); }), "");
    }
}

TEST_F(PreferencesTest, PrefsFileLiesUnderTheUserDataBaseAndCreatesIt) {
    const fs::path base = dir_.path() / "not" / "yet";
    set_location_bases_for_testing(base, base);
    // An empty path lifts the override from SetUp, so the path is derived from the bases again.
    set_prefs_file_for_testing({});
    EXPECT_EQ(PREFS_FILE(), base / "tolvane_preferences.json");
    // Asking for the path has created both missing levels, "not" and "yet", but not the file
    // itself.
    EXPECT_TRUE(fs::is_directory(base));
    EXPECT_FALSE(fs::exists(PREFS_FILE()));
    // Fixed once: later changes of the bases do not move it.
    set_location_bases_for_testing(dir_.path(), dir_.path());
    EXPECT_EQ(PREFS_FILE(), base / "tolvane_preferences.json");
}

}  // namespace
}  // namespace tolvane
