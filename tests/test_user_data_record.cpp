// The player's record file: read whole, changed under its lock in one step, a broken file kept
// aside, an older file read and upgraded, counts that stop at the largest count.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "player_record.hpp"
#include "record_summary.hpp"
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

FinishedGame game(int board, int level, bool won, int start_moves = 0) {
    FinishedGame g;
    g.ended = "2026-01-31T20:15:03Z";
    g.board = board;
    g.level = level;
    g.human_won = won;
    g.moves = 11;
    g.start_moves = start_moves;
    return g;
}

// The console's lines while `body` runs.
template <class Body>
std::string console_of(Body body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

// The board members are written as the first record files were; the later members follow.
TEST(PlayerRecordFile, GamesAddUpByBoardAndLevelAndComeBack) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    const PlayerRecord none = load_record(file);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.unreadable);

    FinishedGame helped = game(20, 4, true);
    helped.human_opened = false;
    helped.hints = 2;
    helped.take_backs = 1;
    ASSERT_FALSE(add_to_record(file, {game(20, 4, false), helped, game(100, 1, true),
                                      game(20, 2, false), game(20, 4, true, 6)},
                               {PuzzleResult{"2026-02-01T08:00:00Z", 30, 2, true}}));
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
  },
  "from_position": {
    "20": {
      "games": 1,
      "wins": 1,
      "losses": 0
    }
  },
  "puzzles": {
    "30": {
      "2": {
        "solved": 1,
        "failed": 0
      }
    }
  },
  "puzzle_streaks": {
    "30": {
      "streak": 1,
      "best": 1
    }
  },
  "game_list": [
    ["2026-01-31T20:15:03Z",20,4,"human","loss",11,0,0,0],
    ["2026-01-31T20:15:03Z",20,4,"computer","win",11,2,1,0],
    ["2026-01-31T20:15:03Z",100,1,"human","win",11,0,0,0],
    ["2026-01-31T20:15:03Z",20,2,"human","loss",11,0,0,0],
    ["2026-01-31T20:15:03Z",20,4,"human","win",11,0,0,6]
  ],
  "puzzle_list": [
    ["2026-02-01T08:00:00Z",30,2,"solved"]
  ]
})");
    const PlayerRecord back = load_record(file);
    EXPECT_FALSE(back.unreadable);
    EXPECT_EQ(back.lines.at(20).at(4), (RecordLine{2, 1, 1}));
    EXPECT_EQ(back.lines.at(100).at(1), (RecordLine{1, 1, 0}));
    EXPECT_EQ(back.from_position.at(20), (RecordLine{1, 1, 0}));
    ASSERT_EQ(back.games.size(), 5u);
    EXPECT_EQ(back.games[1], helped);
    EXPECT_EQ(record_json(back), read_file(file));
    EXPECT_TRUE(kept_aside(dir.path()).empty());
}

// A file of the first form (board members only) is read as it is and keeps every count when
// the next game is added; a member of a later version's is kept as it is.
TEST(PlayerRecordFile, AnOlderFileIsUpgradedWithoutLosingACount) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    write_file(file, R"({"20": {"4": {"games": 7, "wins": 3, "losses": 4}},
                        "50": {"1": {"games": 2, "wins": 2, "losses": 0}}})");
    ASSERT_FALSE(add_to_record(file, {game(50, 1, false)}));
    PlayerRecord r = load_record(file);
    EXPECT_EQ(r.lines.at(20).at(4), (RecordLine{7, 3, 4}));
    EXPECT_EQ(r.lines.at(50).at(1), (RecordLine{3, 2, 1}));
    EXPECT_EQ(r.games.size(), 1u);

    write_file(file, R"({"20": {"4": {"games": 1, "wins": 1, "losses": 0}},
                        "achievements": {"first": true}})");
    ASSERT_FALSE(add_to_record(file, {game(20, 4, true)}));
    r = load_record(file);
    EXPECT_EQ(r.lines.at(20).at(4), (RecordLine{2, 2, 0}));
    EXPECT_EQ(r.others.dump(), R"({"achievements":{"first":true}})");
    EXPECT_TRUE(kept_aside(dir.path()).empty());
}

// Whatever cannot be read as a record gives an empty one; the next game's save keeps the old
// bytes under another name and starts the record anew.
TEST(PlayerRecordFile, ABrokenFileGivesAnEmptyRecordAndIsKeptAside) {
    for (const char* broken :
         {"not json", "[]", "{\"20\": 3}", "{\"x\": {}, \"20\": 1}", "{\"020\": {}}",
          "{\"20\": {\"4\": {\"games\": -1, \"wins\": 0, \"losses\": 0}}}",
          "{\"20\": {\"4\": {\"games\": 1, \"wins\": 1}}}", "",
          // A count past the largest one would read back as another number.
          "{\"20\": {\"4\": {\"games\": 9223372036854775808, \"wins\": 0, \"losses\": 0}}}",
          "{\"20\": {\"4\": {\"games\": 1.5, \"wins\": 0, \"losses\": 0}}}",
          "{\"game_list\": [[\"yesterday\", 20, 4, \"human\", \"win\", 3, 0, 0, 0]]}",
          "{\"game_list\": [[\"2026-01-31T20:15:03Z\", 20, 4, \"human\", \"draw\", 3, 0, 0, 0]]}",
          "{\"game_list\": [[\"2026-01-31T20:15:03Z\", 20, 4, \"human\", \"win\", 3, 0, 0]]}",
          "{\"puzzle_list\": [[\"2026-01-31T20:15:03Z\", 20, 4, \"maybe\"]]}",
          "{\"puzzle_streaks\": {\"20\": {\"streak\": 1}}}",
          "{\"puzzles\": {\"20\": {\"x\": {\"solved\": 1, \"failed\": 0}}}}",
          "{\"from_position\": {\"20\": {\"games\": 1}}}"}) {
        SCOPED_TRACE(broken);
        TempDir dir;
        const fs::path file = dir.path() / "tolvane_record.json";
        write_file(file, broken);
        const PlayerRecord r = load_record(file);
        EXPECT_TRUE(r.empty());
        EXPECT_TRUE(r.unreadable);
        ASSERT_FALSE(add_to_record(file, {game(30, 3, true)}));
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
    EXPECT_TRUE(add_to_record(file, {game(20, 4, true)}));
    EXPECT_TRUE(fs::is_directory(file));
}

// The largest count stays the largest; lists keep their last elements, the counts every game.
TEST(PlayerRecordFile, CountsStopAtTheLargestAndListsKeepTheLatest) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    write_file(file, "{\"20\": {\"4\": {\"games\": 9223372036854775807, \"wins\": "
                     "9223372036854775807, \"losses\": 0}}}");
    ASSERT_FALSE(add_to_record(file, {game(20, 4, true), game(20, 4, false)}));
    const PlayerRecord r = load_record(file);
    EXPECT_FALSE(r.unreadable);
    EXPECT_EQ(r.lines.at(20).at(4), (RecordLine{LLONG_MAX, LLONG_MAX, 1}));

    PlayerRecord many;
    for (std::size_t i = 0; i < MAX_LISTED_GAMES; ++i) many.add(game(20, 4, i % 2 == 0));
    FinishedGame last = game(30, 1, true);
    last.moves = 3;
    many.add(last);
    EXPECT_EQ(many.games.size(), MAX_LISTED_GAMES);
    EXPECT_EQ(many.games.back(), last);
    EXPECT_EQ(many.lines.at(20).at(4).games, static_cast<long long>(MAX_LISTED_GAMES));
}

// A record larger than the old 1 MB cap is a record like any other; one beyond what the game
// reads is left as it is, never kept aside or replaced, and the game waits in memory.
TEST(PlayerRecordFile, ALargeFileIsReadAndAFileBeyondTheCapIsLeftAlone) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    PlayerRecord large;
    for (int level = 1; level <= 30000; ++level) large.lines[20][level] = RecordLine{5, 2, 3};
    write_file(file, record_json(large));
    ASSERT_GT(fs::file_size(file), std::size_t{1} << 20);
    ASSERT_FALSE(add_to_record(file, {game(20, 7, true)}));
    PlayerRecord r = load_record(file);
    EXPECT_EQ(r.lines.at(20).size(), 30000u);
    EXPECT_EQ(r.lines.at(20).at(7), (RecordLine{6, 3, 3}));
    EXPECT_TRUE(kept_aside(dir.path()).empty());

    fs::resize_file(file, MAX_RECORD_BYTES + 1);  // sparse: nothing is written
    r = load_record(file);
    EXPECT_TRUE(r.too_large);
    EXPECT_FALSE(r.unreadable);
    EXPECT_TRUE(add_to_record(file, {game(20, 7, true)}));
    EXPECT_EQ(fs::file_size(file), MAX_RECORD_BYTES + 1);
    EXPECT_TRUE(kept_aside(dir.path()).empty());
}

// A streak counts the puzzles solved in a row on one board; a failure ends it, the best stays.
TEST(PlayerRecordFile, PuzzleStreaksAndGrades) {
    PlayerRecord r;
    for (bool solved : {true, true, true, false, true}) {
        r.add(PuzzleResult{"2026-01-31T20:15:03Z", 20, solved ? 3 : 1, solved});
    }
    r.add(PuzzleResult{"2026-01-31T20:15:03Z", 30, 2, true});
    EXPECT_EQ(r.streaks.at(20), (PuzzleStreak{1, 3}));
    EXPECT_EQ(r.streaks.at(30), (PuzzleStreak{1, 1}));
    EXPECT_EQ(r.puzzles.at(20).at(3), (PuzzleLine{4, 0}));
    EXPECT_EQ(r.puzzles.at(20).at(1), (PuzzleLine{0, 1}));
    EXPECT_EQ(r.puzzle_results.size(), 6u);
}

// Writers on the same file never lose each other's games: each adds under the file's lock.
TEST(PlayerRecordFile, WritersAtTheSameMomentLoseNothing) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&file, w] {
            for (int i = 0; i < 50; ++i) {
                // A writer kept waiting too long tries again, as the game does at its next write.
                int tries = 0;
                while (add_to_record(file, {game(20, 1 + w, i % 2 == 0)}) && ++tries < 20) {
                }
                EXPECT_LT(tries, 20);
            }
        });
    }
    for (auto& t : writers) t.join();
    const PlayerRecord r = load_record(file);
    long long games = 0;
    for (const auto& [level, line] : r.lines.at(20)) games += line.games;
    EXPECT_EQ(games, 200);
    EXPECT_EQ(r.games.size(), 200u);
    // No temporary is left behind.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().extension() == ".tmp", false) << e.path();
    }
}

// A write that cannot be done (the lock held by another copy, a folder that is not there) says
// so in one line, keeps the game, and the next write brings it in.
TEST(PlayerRecordFile, AFailedWriteIsToldOnceAndKeptForTheNextOne) {
    TempDir dir;
    const fs::path file = dir.path() / "tolvane_record.json";
    set_record_file_for_testing(file);
    const std::string lock = file.string() + ".lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // another copy, as far as the game can tell
    const std::string held =
        console_of([] { EXPECT_FALSE(record_finished_game(game(20, 4, true))); });
    EXPECT_EQ(held.rfind("❌ Erreur sauvegarde palmarès: verrou ", 0), 0u) << held;
    EXPECT_EQ(std::count(held.begin(), held.end(), '\n'), 1) << held;
    EXPECT_EQ(record_waiting(), 1u);
    EXPECT_EQ(console_of([] { EXPECT_FALSE(record_finished_game(game(20, 4, false))); }), "");
    EXPECT_EQ(record_waiting(), 2u);
    ::close(fd);

    const std::string back = console_of([] { EXPECT_TRUE(record_puzzle_result(20, 1, true)); });
    EXPECT_EQ(back, "✅ Sauvegarde palmarès rétablie\n");
    EXPECT_EQ(record_waiting(), 0u);
    PlayerRecord r = load_record(file);
    EXPECT_EQ(r.lines.at(20).at(4), (RecordLine{2, 1, 1}));
    EXPECT_EQ(r.puzzles.at(20).at(1), (PuzzleLine{1, 0}));

    set_record_file_for_testing(dir.path() / "gone" / "tolvane_record.json");
    const std::string gone =
        console_of([] { EXPECT_FALSE(record_finished_game(game(30, 4, true))); });
    EXPECT_EQ(gone.rfind("❌ Erreur sauvegarde palmarès: ", 0), 0u) << gone;
    set_record_file_for_testing(file);
    EXPECT_TRUE(flush_record());
    EXPECT_EQ(load_record(file).lines.at(30).at(4), (RecordLine{1, 1, 0}));
    set_record_file_for_testing({});
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The window's figures: a board's last games in order, its win rate by level in groups, and
// the games as CSV.
TEST(RecordSummary, LastGamesRatesAndCsv) {
    PlayerRecord r;
    for (int i = 0; i < 25; ++i) r.add(game(20, 1 + i % 2, i % 3 == 0));
    r.add(game(30, 4, true));
    r.add(game(20, 1, true, 5));  // from a position: in the strip, not in the rates
    EXPECT_EQ(record_boards(r), (std::vector<int>{20, 30}));
    const auto last = last_games(r, 20, 20);
    ASSERT_EQ(last.size(), 20u);
    EXPECT_TRUE(last.back().from_position());
    EXPECT_EQ(last.front().human_won, 6 % 3 == 0);  // games 6 to 24 of board 20, then that one

    const auto rates = win_rate_by_level(r, 20, 10, 30);
    ASSERT_EQ(rates.at(1).size(), 2u);  // 13 games of level 1: 10, then 3
    EXPECT_EQ(rates.at(1)[0].games, 10);
    EXPECT_DOUBLE_EQ(rates.at(1)[0].rate, 4.0 / 10);  // i = 0, 6, 12, 18 won
    EXPECT_EQ(rates.at(1)[1].games, 3);
    EXPECT_EQ(win_rate_by_level(r, 20, 10, 1).at(1).size(), 1u);

    const std::string csv = record_csv(r);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2),
              "ended,board,level,opener,result,moves,hints,take_backs,start_moves\r\n");
    EXPECT_NE(csv.find("\r\n2026-01-31T20:15:03Z,20,1,human,win,11,0,0,5\r\n"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 28);
    EXPECT_EQ(csv_field("plain"), "plain");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\"\n"), "\"say \"\"hi\"\"\n\"");
}

}  // namespace
}  // namespace tolvane
