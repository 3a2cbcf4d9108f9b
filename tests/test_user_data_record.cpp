// The player's record file: read whole, written whole in one step, a broken file kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_record.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<fs::path> kept_aside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("tolvane_record.json.unreadable-", 0) == 0) {
            found.push_back(e.path());
        }
    }
    return found;
}

TEST(PlayerRecordFile, GamesAddUpByBoardAndLevelAndComeBack) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    const PlayerRecord none = load_record(file);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.unreadable);

    ASSERT_TRUE(record_game(file, 20, 4, false));
    ASSERT_TRUE(record_game(file, 20, 4, true));
    ASSERT_TRUE(record_game(file, 100, 1, true));
    ASSERT_TRUE(record_game(file, 20, 2, false));
    EXPECT_EQ(read_file(file), R"({
  "20": {
    "2": {
      "games": 1,
      "wins": 0,
      "losses": 1
    },
    "4": {
      "games": 2,
      "wins": 1,
      "losses": 1
    }
  },
  "100": {
    "1": {
      "games": 1,
      "wins": 1,
      "losses": 0
    }
  }
})");
    const PlayerRecord back = load_record(file);
    EXPECT_FALSE(back.unreadable);
    EXPECT_EQ(back.lines.at(20).at(4), (RecordLine{2, 1, 1}));
    EXPECT_EQ(back.lines.at(100).at(1), (RecordLine{1, 1, 0}));
    EXPECT_TRUE(kept_aside(dir.path()).empty());
}

// Whatever cannot be read as a record gives an empty one; the next game's save keeps the old
// bytes under another name and starts the record anew.
TEST(PlayerRecordFile, ABrokenFileGivesAnEmptyRecordAndIsKeptAside) {
    for (const char* broken : {"not json", "[]", "{\"20\": 3}", "{\"x\": {}}", "{\"020\": {}}",
                               "{\"20\": {\"4\": {\"games\": -1, \"wins\": 0, \"losses\": 0}}}",
                               "{\"20\": {\"4\": {\"games\": 1, \"wins\": 1}}}", ""}) {
        SCOPED_TRACE(broken);
        TempDir dir;
        const fs::path file = dir.path() / "tolvane_record.json";
        write_file(file, broken);
        const PlayerRecord r = load_record(file);
        EXPECT_TRUE(r.empty());
        EXPECT_TRUE(r.unreadable);
        ASSERT_TRUE(record_game(file, 30, 3, true));
        const auto aside = kept_aside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_file(aside[0]), broken);
        EXPECT_EQ(load_record(file).lines.at(30).at(3), (RecordLine{1, 1, 0}));
    }
    // A directory in the way is neither read nor replaced.
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    fs::create_directory(file);
    EXPECT_TRUE(load_record(file).unreadable);
    EXPECT_FALSE(record_game(file, 20, 4, true));
    EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
}  // namespace tolvane
