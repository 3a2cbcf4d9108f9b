// kb-stats and kb-resave of tolvane-engine.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "commands.hpp"
#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"

namespace tolvane {
namespace {

using testing_kb::read_text;
using testing_kb::TempDir;
using testing_kb::write_text;

TEST(KnowledgeTools, StatsCountWhatTheStatisticsWindowShows) {
    // The date is printed in local time, so the zone is fixed first; tzset makes the C library
    // take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    TempDir dir;
    // Certain are 2, 4 and 8, whose confidence is the number 1. The 0.995 of 6 and the string "1"
    // of 10 do not count. Wins and losses are taken among the certain ones only, hence 1 and 1.
    // The last update looks at every entry and comes from 6.
    write_text(dir.path() / "sequences_30.json", R"({"sequences": {
        "2": {"outcome": "win", "confidence": 1, "timestamp": 1734265804.52},
        "4": {"outcome": "lose", "confidence": 1.0, "timestamp": 1734265700.0},
        "6": {"outcome": "lose", "confidence": 0.995, "timestamp": 1734265900.0},
        "8": {"outcome": "unknown", "confidence": 1.0, "timestamp": 1.0},
        "10": {"outcome": "win", "confidence": "1", "timestamp": 2.0}}})");
    write_text(dir.path() / "sequences_40.json", "not JSON");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Returns 0 although board 40 cannot be read: such a board gets a line of zeros, the same as
    // one without a file.
    EXPECT_EQ(tool::run_kb_stats({dir.path().string()}), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        out,
        R"({"grid_size":20,"total":0,"certain":0,"wins":0,"losses":0,"last_update":null,"last_timestamp":null}
{"grid_size":30,"total":5,"certain":3,"wins":1,"losses":1,"last_update":"15/12/2024 12:31","last_timestamp":1734265900.0}
{"grid_size":40,"total":0,"certain":0,"wins":0,"losses":0,"last_update":null,"last_timestamp":null}
{"grid_size":50,"total":0,"certain":0,"wins":0,"losses":0,"last_update":null,"last_timestamp":null}
{"grid_size":100,"total":0,"certain":0,"wins":0,"losses":0,"last_update":null,"last_timestamp":null}
)");
    // The load lines stay off the JSON lines.
    EXPECT_NE(err.find("📚 Grille 30: 5 séquences"), std::string::npos) << err;
    EXPECT_NE(err.find("⚠️  Erreur chargement grille 40: "), std::string::npos) << err;
}

// The last update is the largest time even when every time is before 1970; a time far
// outside the calendar has no date.
TEST(KnowledgeTools, StatsOfTimesBefore1970AndBeyondTheCalendar) {
    setenv("TZ", "UTC", 1);
    tzset();
    TempDir dir;
    // The larger time is -100.5, which is 100.5 seconds before midnight and so falls in the minute
    // 23:58. A search for the maximum that began at 0 would miss both entries.
    write_text(dir.path() / "sequences_20.json",
               R"({"sequences": {"2": {"timestamp": -100.5}, "4": {"timestamp": -3600.0}}})");
    // 1e300 is still reported as the last timestamp, while the date is null because no calendar
    // date can be made from it.
    write_text(dir.path() / "sequences_30.json",
               R"({"sequences": {"2": {"timestamp": 1e300}, "4": {"timestamp": -1e300}}})");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tool::run_kb_stats({dir.path().string()}), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        out.substr(0, out.find("\n{\"grid_size\":40")),
        R"({"grid_size":20,"total":2,"certain":0,"wins":0,"losses":0,"last_update":"31/12/1969 23:58","last_timestamp":-100.5}
{"grid_size":30,"total":2,"certain":0,"wins":0,"losses":0,"last_update":null,"last_timestamp":1e+300})");
}

TEST(KnowledgeTools, ResaveWritesTheLayoutAndPrintsTheLoadLines) {
    TempDir dir;
    // Compact and without grid_size or total_sequences, so the expected text below can only come
    // from a rewrite that added both.
    write_text(
        dir.path() / "sequences_20.json",
        R"({"sequences":{"2":{"outcome":"win","confidence":1.0,"depth_analyzed":0,"timestamp":1.5}}})");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tool::run_kb_resave({dir.path().string()}), 0);
    // The whole output is compared, so a successful save must print nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 1 séquences\n");
    EXPECT_EQ(read_text(dir.path() / "sequences_20.json"), R"({
  "grid_size": 20,
  "sequences": {
    "2": {
      "outcome": "win",
      "confidence": 1.0,
      "depth_analyzed": 0,
      "timestamp": 1.5
    }
  },
  "total_sequences": 1
})");
}

// The tool writes only while it holds the folder's lock: a game that holds it (or anything
// at the lock file's name that cannot be locked) makes it refuse, writing nothing.
TEST(KnowledgeTools, ResaveRefusesWhileTheFolderIsHeld) {
    // Not in the store's layout, so a resave that went ahead would change these bytes and be
    // noticed.
    const std::string file = R"({"sequences":{"2":{"outcome":"win","confidence":1.0}}})";
    const struct {
        const char* what;
        bool game_holds;  // else a directory has the lock file's name
    } cases[] = {{"a game holds it", true}, {"a directory at the lock file's name", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(dir.path() / "sequences_20.json", file);
        // Declared after dir, so the store is destroyed, and its lock released, before the folder
        // is removed.
        std::unique_ptr<KnowledgeBase> game;
        if (c.game_holds) {
            ::testing::internal::CaptureStdout();
            game = std::make_unique<KnowledgeBase>(dir.path());
            // The game's store and the tool run in the same process here, so the lock has to shut
            // out a second holder within one process too.
            ASSERT_TRUE(game->claim_folder());
            ::testing::internal::GetCapturedStdout();
        } else {
            std::filesystem::create_directory(dir.path() / "tolvane-u.lock");
        }
        const auto listing = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                names.insert(e.path().filename().string());
            }
            return names;
        };
        // Taken once the obstacle is in place, so the lock file or directory is in both lists and
        // only what the tool adds would differ.
        const std::set<std::string> before = listing();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(tool::run_kb_resave({dir.path().string()}), 1);
        // Not even the load lines appear, as opposed to a resave that goes ahead.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "tolvane-engine kb-resave: " + dir.path().string() +
                           " is in use by a running copy of the game (or its lock file "
                           "tolvane-u.lock cannot be locked); nothing was written\n");
        EXPECT_EQ(read_text(dir.path() / "sequences_20.json"), file);
        EXPECT_EQ(listing(), before);
    }
}

// A board that cannot be written is a failure of the command, not only a line.
TEST(KnowledgeTools, ResaveFailsWhenABoardCannotBeWritten) {
    TempDir dir;
    const std::string file = R"({"sequences":{"2":{"outcome":"win","confidence":1.0}}})";
    write_text(dir.path() / "sequences_20.json", file);
    // A directory at the temporary file's name stops the save before it touches the real file,
    // which therefore keeps its old bytes.
    std::filesystem::create_directories(dir.path() / "sequences_20.json.tmp" / "inside");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tool::run_kb_resave({dir.path().string()}), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("❌ Erreur sauvegarde grille 20: "), std::string::npos) << out;
    EXPECT_EQ(read_text(dir.path() / "sequences_20.json"), file);
}

// A mistyped folder is an error, and nothing is made on the way.
TEST(KnowledgeTools, AMissingFolderIsAnErrorAndNothingIsCreated) {
    // The missing path lacks two levels. Checking the upper one, typo, at the end is enough to
    // show that neither was created.
    TempDir dir;
    const std::string missing = (dir.path() / "typo" / "knowledge").string();
    write_text(dir.path() / "a-file", "x");
    const std::string not_a_folder = (dir.path() / "a-file").string();
    // Both commands take the same arguments, so each is run against a missing path and a regular
    // file, four runs in all.
    for (const auto& run : {tool::run_kb_stats, tool::run_kb_resave}) {
        for (const std::string& path : {missing, not_a_folder}) {
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(run({path}), 1);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
            const std::string err = ::testing::internal::GetCapturedStderr();
            // The text starts at the colon because the part before it differs between the
            // commands; it must end with the path exactly as given.
            EXPECT_NE(err.find(": no such folder: " + path + "\n"), std::string::npos) << err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "typo"));
    EXPECT_EQ(read_text(dir.path() / "a-file"), "x");
}

// Both commands want exactly one argument. Too few or too many gives 2, which a script can tell
// from the 1 of a command that was called properly but failed.
TEST(KnowledgeTools, WrongArgumentsAreUsageErrors) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tool::run_kb_stats({}), 2);
    EXPECT_EQ(tool::run_kb_resave({"a", "b"}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
