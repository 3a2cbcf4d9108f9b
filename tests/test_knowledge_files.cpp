// The knowledge files: exact layout, round trips, bringing entries up to date, bad files,
// failed saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include "file_io.hpp"
#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"

namespace tolvane {
// GCC names the sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLVANE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature would
// reject the call even behind a defined() check on the same line. The macro's one use is to skip
// the test that takes every file descriptor.
#define TOLVANE_TEST_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using testing_kb::read_text;
using testing_kb::TempDir;
using testing_kb::write_text;

// The reference text for the layout: two-space indent, one list element per line, no newline after
// the last brace, and best_moves left out where there is none. Several tests derive other inputs
// from it. One cuts it in half to get a truncated file, and another swaps the first "20" it finds
// for "30", so the board size has to stay the first place where those two digits occur.
const std::string EXAMPLE = R"({
  "grid_size": 20,
  "sequences": {
    "2-4-8-16": {
      "outcome": "lose",
      "confidence": 0.9,
      "depth_analyzed": 0,
      "timestamp": 1734265804.52
    },
    "2-4-8-16-1": {
      "outcome": "win",
      "confidence": 1.0,
      "depth_analyzed": 0,
      "timestamp": 1734265805.03,
      "best_moves": [
        19,
        17,
        13,
        11
      ]
    }
  },
  "total_sequences": 2
})";

// Board 20's file under the name the store itself uses. Tests that put content here before
// building a KnowledgeBase depend on the constructor loading it.
fs::path file20(const TempDir& d) { return d.path() / "sequences_20.json"; }

// The number after each "timestamp" member replaced by T, in either layout.
std::string without_timestamps(std::string s) {
    // Saved files have a space after the colon and to_json() has none, so both spellings are
    // searched. The shorter one also matches in the spaced layout, where the next character is a
    // space and no digits are collected, so the T already put there is left alone.
    for (const std::string member : {"\"timestamp\": ", "\"timestamp\":"}) {
        // The search resumes at p + 1 and the replacement happens behind p, so the position stays
        // valid although the string changes length.
        for (std::size_t p = s.find(member); p != std::string::npos; p = s.find(member, p + 1)) {
            const std::size_t start = p + member.size();
            std::size_t end = start;
            // strchr also finds the terminating NUL of its search string, so a NUL byte in the
            // text would count as part of the number without the last condition.
            while (end < s.size() && std::strchr("0123456789.eE+-", s[end]) && s[end] != '\0') {
                ++end;
            }
            // An empty run means that the value is not a number, or that this is the other layout.
            // Inserting T there would corrupt the text being compared: "timestamp": "y" has to
            // come out unchanged.
            if (end > start) s.replace(start, end - start, "T");
        }
    }
    return s;
}

// The keys come back in the store's own order and are not sorted here, so the comparisons in the
// tests also check that file order and insertion order survive.
std::vector<std::string> keys_of(const KnowledgeBase& kb, int grid) {
    std::vector<std::string> keys;
    for (const auto& [k, e] : kb.grid_snapshot(grid)) keys.push_back(k);
    return keys;
}

// rfind(prefix, 0) == 0 is a starts-with test, so an empty prefix lists the whole directory.
// Directory iteration has no defined order; callers therefore check the count, or compare listings
// of a folder with at most one entry.
std::vector<fs::path> aside_files(const TempDir& d, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(d.path())) {
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    }
    return out;
}

// Loading and saving with no update in between must not change a byte: 0.9 and 1.0 keep their
// spelling, the members keep their order and the timestamps are not renewed.
TEST(KnowledgeFiles, ExampleFileIsWrittenBackByteForByte) {
    TempDir dir;
    write_text(file20(dir), EXAMPLE);
    ::testing::internal::CaptureStdout();
    // The constructor does the loading and prints one line for a board whose file it read. The
    // other four boards have no file here and print nothing, which the exact comparison below
    // checks as well.
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 2 séquences\n");
    EXPECT_EQ(keys_of(kb, 20), (std::vector<std::string>{"2-4-8-16", "2-4-8-16-1"}));
    kb.save();
    EXPECT_EQ(read_text(file20(dir)), EXAMPLE);
    EXPECT_FALSE(fs::exists(dir.path() / "sequences_20.json.tmp"));
}

TEST(KnowledgeFiles, UpdatesAreWrittenInTheLayout) {
    TempDir dir;
    KnowledgeBase kb(dir.path());
    kb.update(20, {2, 4, 8, 16}, "lose", 0.9, 0);
    // The best moves go in unsorted, from 19 down to 11, and must be written in that order, since
    // the list is compared as text with the example.
    kb.update(20, {2, 4, 8, 16, 1}, "win", 1.0, 0, {19, 17, 13, 11});
    kb.save();
    EXPECT_EQ(without_timestamps(read_text(file20(dir))), without_timestamps(EXAMPLE));
    // Boards without entries get no file.
    for (int n : {30, 40, 50, 100}) {
        EXPECT_FALSE(fs::exists(dir.path() / ("sequences_" + std::to_string(n) + ".json")));
    }
}

TEST(KnowledgeFiles, LongAndLargeBestMoveListsUseTheSameLayout) {
    TempDir dir;
    KnowledgeBase kb(dir.path());
    // 300 does not exist on a board of 100 and is still stored: update() takes the moves as given
    // and does not check them against the board. The empty position gets the empty string as its
    // key.
    kb.update(100, {}, "win", 0.5, 12, {2, 4, 6, 8, 10, 12, 14, 16, 18, 300});
    // A negative depth is kept too, and an empty move list leaves the best_moves member out
    // instead of writing an empty array.
    kb.update(100, {2}, "unknown", 0.25, -3, {});
    kb.save();
    const std::string expected = R"({
  "grid_size": 100,
  "sequences": {
    "": {
      "outcome": "win",
      "confidence": 0.5,
      "depth_analyzed": 12,
      "timestamp": T,
      "best_moves": [
        2,
        4,
        6,
        8,
        10,
        12,
        14,
        16,
        18,
        300
      ]
    },
    "2": {
      "outcome": "unknown",
      "confidence": 0.25,
      "depth_analyzed": -3,
      "timestamp": T
    }
  },
  "total_sequences": 2
})";
    EXPECT_EQ(without_timestamps(read_text(dir.path() / "sequences_100.json")), expected);
    EXPECT_EQ(kb.get(100, {})->best_moves(),
              (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 300}));
}

// The save has to rewrite the file although no update was made, because the input's compact layout
// differs from the expected text. That makes this the test of what the writer normalises and what
// it passes through.
TEST(KnowledgeFiles, AwkwardContentRoundTrips) {
    TempDir dir;
    // Compact input, unknown and nested members, escapes, odd number forms, an entry whose
    // "confidence" is text.
    write_text(
        file20(dir),
        "{\"total_sequences\": 99, \"grid_size\": 20, \"sequences\": {\n"
        " \"2-4\": {\"outcome\":\"win\",\"confidence\":1,\"depth_analyzed\":0,"
        "\"timestamp\":1734265804.52,\"note\":\"é\\\"\\\\\\n\\u0001\\u00e9\\ud83d\\ude00\\/\","
        "\"extra\":{\"a\":[],\"b\":{},\"c\":[1,2.50,1e-05,-0.0,true,false,null,"
        "123456789012345678901234567890,1E400]}},\n"
        " \"clé-ü\" : {\"outcome\":\"lose\",\"confidence\":0.95,\"depth_analyzed\":3,"
        "\"timestamp\":1.5E3,\"best_moves\":[]},\n"
        " \"\": {\"confidence\":\"high\",\"outcome\":\"unknown\",\"depth_analyzed\":0,"
        "\"timestamp\":1734265805.03,\"best_moves\":[2,4]}\r\n}\t}\n");
    // Structure is rebuilt: grid_size moves to the front and the count becomes 3 instead of the 99
    // in the input. Floating-point numbers get their shortest form, so 2.50 becomes 2.5 and 1.5E3
    // becomes 1500.0, while the integer 1, the 30-digit integer and 1E400 keep their text. Escapes
    // turn into plain UTF-8 where possible; the quote, the backslash, the newline and the control
    // character stay escaped.
    const std::string expected = R"({
  "grid_size": 20,
  "sequences": {
    "2-4": {
      "outcome": "win",
      "confidence": 1,
      "depth_analyzed": 0,
      "timestamp": 1734265804.52,
      "note": "é\"\\\n\u0001é😀/",
      "extra": {
        "a": [],
        "b": {},
        "c": [
          1,
          2.5,
          1e-05,
          -0.0,
          true,
          false,
          null,
          123456789012345678901234567890,
          1E400
        ]
      }
    },
    "clé-ü": {
      "outcome": "lose",
      "confidence": 0.95,
      "depth_analyzed": 3,
      "timestamp": 1500.0,
      "best_moves": []
    },
    "": {
      "confidence": "high",
      "outcome": "unknown",
      "depth_analyzed": 0,
      "timestamp": 1734265805.03,
      "best_moves": [
        2,
        4
      ]
    }
  },
  "total_sequences": 3
})";
    {
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 3 séquences\n");
        const auto e = kb.get(20, {});
        ASSERT_TRUE(e);
        // The text "high" reads as 0.0 through the accessor, yet the expected file still has it:
        // reading a member does not convert what is stored.
        EXPECT_EQ(e->confidence(), 0.0);
        EXPECT_EQ(e->outcome(), "unknown");
        // The input has the integer 1 and not 1.0, and both count as exactly one.
        EXPECT_TRUE(kb.get(20, {2, 4})->confidence_is_exactly_one());
        kb.save();
    }
    EXPECT_EQ(read_text(file20(dir)), expected);
    // Second round: the store reads its own file back to the same bytes.
    {
        ::testing::internal::CaptureStdout();
        // The normalised text has to be a fixed point. If a second load and save changed it again,
        // the files would drift from run to run.
        KnowledgeBase kb(dir.path());
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(keys_of(kb, 20), (std::vector<std::string>{"2-4", "clé-ü", ""}));
        kb.save();
    }
    EXPECT_EQ(read_text(file20(dir)), expected);
}

// Three entries cover the cases: "2" has only the older member depth, so depth_analyzed is added
// with the same 7 and a timestamp is made up; "4" has both depths and a time and is left alone;
// "6" lacks just the timestamp.
TEST(KnowledgeFiles, LoadingBringsEntriesUpToDate) {
    TempDir dir;
    write_text(file20(dir), R"({"sequences": {
        "2": {"outcome": "win", "confidence": 1.0, "depth": 7},
        "4": {"outcome": "lose", "confidence": 1.0, "depth": 2, "depth_analyzed": 5,
              "timestamp": 12.5},
        "6": {"outcome": "lose", "confidence": 0.5, "depth_analyzed": 0}}})");
    // Taken before the constructor runs, because a missing timestamp is filled in during loading.
    // The window from one second before to sixty after leaves room for rounding and a slow
    // machine.
    const double before =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    const auto two = kb.get(20, {2});
    ASSERT_TRUE(two && two->timestamp());
    EXPECT_GE(*two->timestamp(), before - 1);
    EXPECT_LE(*two->timestamp(), before + 60);
    const std::string ts = without_timestamps(two->to_json());
    // The added members follow the existing ones, and depth itself is kept beside depth_analyzed.
    EXPECT_EQ(ts,
              R"({"outcome":"win","confidence":1.0,"depth":7,"depth_analyzed":7,"timestamp":T})");
    // depth is 2 and depth_analyzed 5: an existing depth_analyzed is not overwritten by the older
    // member.
    EXPECT_EQ(
        kb.get(20, {4})->to_json(),
        R"({"outcome":"lose","confidence":1.0,"depth":2,"depth_analyzed":5,"timestamp":12.5})");
    EXPECT_TRUE(kb.get(20, {6})->timestamp().has_value());
    kb.save();
    const std::string text = without_timestamps(read_text(file20(dir)));
    EXPECT_NE(text.find(R"("2": {
      "outcome": "win",
      "confidence": 1.0,
      "depth": 7,
      "depth_analyzed": 7,
      "timestamp": T
    },)"),
              std::string::npos)
        << text;
}

// Member order belongs to the entry and is not fixed by the writer. What loading adds goes at the
// end, so in "6" depth_analyzed follows the timestamp. "10" starts empty and gains a timestamp but
// no depth_analyzed, as there is no depth to copy.
TEST(KnowledgeFiles, KnownMembersInAnyOrderComeBackInThatOrder) {
    TempDir dir;
    write_text(file20(dir), R"({"sequences": {
        "2": {"timestamp": 1.5, "outcome": "win"},
        "4": {"best_moves": [3], "depth_analyzed": 2, "depth": 2, "confidence": 1.0,
              "outcome": "lose", "timestamp": 2.5},
        "6": {"depth": 4, "best_moves": [9, 8, 7, 6, 5, 4, 3, 2, 1], "timestamp": 3.5},
        "8": {"depth": 4, "depth_analyzed": 5, "timestamp": 4.5},
        "10": {}}})");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(kb.get(20, {2})->confidence(), 0.0);
    // A confidence of 0.0 is also what an absent member reads as. has_member() is what tells the
    // two apart, and the member is not added to the file.
    EXPECT_FALSE(kb.get(20, {2})->has_member("confidence"));
    EXPECT_TRUE(kb.get(20, {4})->has_member("depth"));
    EXPECT_EQ(kb.get(20, {6})->best_moves(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The outcome is seen from the player to move in the child, so a child marked "lose" is a win
    // for whoever moves there: 4 is the winning child and 2, marked "win", the losing one. The
    // child 2 is returned although it has no confidence member.
    EXPECT_EQ(kb.find_winning_children(20, {}), std::vector<int>{4});
    EXPECT_EQ(kb.find_losing_children(20, {}), std::vector<int>{2});
    kb.save();
    EXPECT_EQ(without_timestamps(read_text(file20(dir))), R"({
  "grid_size": 20,
  "sequences": {
    "2": {
      "timestamp": T,
      "outcome": "win"
    },
    "4": {
      "best_moves": [
        3
      ],
      "depth_analyzed": 2,
      "depth": 2,
      "confidence": 1.0,
      "outcome": "lose",
      "timestamp": T
    },
    "6": {
      "depth": 4,
      "best_moves": [
        9,
        8,
        7,
        6,
        5,
        4,
        3,
        2,
        1
      ],
      "timestamp": T,
      "depth_analyzed": 4
    },
    "8": {
      "depth": 4,
      "depth_analyzed": 5,
      "timestamp": T
    },
    "10": {
      "timestamp": T
    }
  },
  "total_sequences": 5
})");
    // The comparison above blanks the times, so this line checks separately that an existing one
    // came through unchanged.
    EXPECT_NE(read_text(file20(dir)).find("\"timestamp\": 4.5\n"), std::string::npos);
}

// An update replaces the entry as a whole and does not merge members: the old depth and best_moves
// of "2" are gone afterwards. The key keeps its place, while the new key "8" goes behind "10", in
// order of arrival and not of value.
TEST(KnowledgeFiles, UpdateReplacesTheEntryAndKeepsItsPlace) {
    TempDir dir;
    write_text(file20(dir), R"({"sequences": {
        "2": {"outcome": "win", "confidence": 1.0, "depth": 7, "best_moves": [4]},
        "2-4": {"outcome": "lose", "confidence": 1.0, "depth_analyzed": 0, "timestamp": 1.5},
        "10": {"outcome": "lose", "confidence": 1.0, "depth_analyzed": 0, "timestamp": 1.5}}})");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    kb.update(20, {2}, "lose", 0.5, 0);
    kb.update(20, {8}, "win", 0.75, 0, {16});
    kb.update(20, {2, 4}, "win", 1.0, 0, {1});
    EXPECT_EQ(keys_of(kb, 20), (std::vector<std::string>{"2", "2-4", "10", "8"}));
    const auto two = kb.get(20, {2});
    EXPECT_FALSE(two->has_member("depth"));
    EXPECT_FALSE(two->has_member("best_moves"));
    EXPECT_EQ(kb.get(20, {2, 4})->best_moves(), std::vector<int>{1});
    kb.save();
    ::testing::internal::CaptureStdout();
    // A second store reads the saved file, so the order is shown to survive on disk and not just
    // in memory.
    KnowledgeBase again(dir.path());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(keys_of(again, 20), (std::vector<std::string>{"2", "2-4", "10", "8"}));
    EXPECT_EQ(again.get(20, {2})->outcome(), "lose");
    EXPECT_EQ(again.get(20, {8})->best_moves(), std::vector<int>{16});
}

// The rule holds at both levels: "2" occurs twice among the sequences, and its second value has
// outcome twice. The result is two entries, with "2" before "4" and the outcome "unknown".
TEST(KnowledgeFiles, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
    TempDir dir;
    write_text(file20(dir), R"({"sequences": {"2": {"outcome": "win"}, "4": {},
        "2": {"outcome": "lose", "outcome": "unknown"}}})");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 2 séquences\n");
    EXPECT_EQ(keys_of(kb, 20), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(kb.get(20, {2})->outcome(), "unknown");
}

// Objects with many members and a "sequences" member given again and again: repeated names
// keep the first place and the last value, the last "sequences" counts.
TEST(KnowledgeFiles, LargeObjectsAndManyRepeatedMembersLoadLikeSmallOnes) {
    TempDir dir;
    // Large enough for the cost of finding duplicates to matter: comparing each new name with the
    // earlier ones in turn would take about 50000 * 50000 / 2, or 1.25 billion comparisons.
    constexpr int MEMBERS = 50000;
    std::string many = "{";
    for (int i = 0; i < MEMBERS; ++i)
        many += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    // These repeat names near the front, in the middle of the early ones and at the very end. Each
    // must take its new value at its first position, which the expected text below spells out.
    many += "\"m7\": \"again\", \"m20\": [], \"m49999\": null}";
    std::string text = "{";
    // These 100000 objects hold the entry "4" and are replaced by the last one, which holds "2". A
    // count of 1 below therefore means that nothing was merged from the earlier ones.
    for (int i = 0; i < 100000; ++i) text += "\"sequences\": {\"4\": {}}, ";
    text += "\"sequences\": {\"2\": {\"outcome\": \"win\", \"extra\": " + many + "}}}";
    write_text(file20(dir), text);
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 1 séquences\n");
    const std::string json = kb.get(20, {2})->to_json();
    std::string expected = "{\"outcome\":\"win\",\"extra\":{";
    for (int i = 0; i < MEMBERS; ++i) {
        const std::string value = i == 7       ? "\"again\""
                                  : i == 20    ? "[]"
                                  : i == 49999 ? "null"
                                               : std::to_string(i);
        expected += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + value;
    }
    expected += "},\"timestamp\":";
    // A prefix comparison, because the timestamp that follows was made up at load time and cannot
    // be predicted.
    EXPECT_EQ(json.rfind(expected, 0), 0u);
}

// A named pipe or another special file in the place of a knowledge file: reported at once,
// without waiting for a writer, and kept aside like any unreadable file.
TEST(KnowledgeFiles, SpecialFilesInPlaceOfAKnowledgeFileAreReportedAtOnce) {
    TempDir dir;
    // Opening a pipe for reading normally waits until some process opens it for writing. No one
    // does here, so a loader using a plain blocking open would hang in the constructor.
    ASSERT_EQ(::mkfifo(file20(dir).c_str(), 0644), 0);
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(
        ::testing::internal::GetCapturedStdout().rfind("⚠️  Erreur chargement grille 20: ", 0),
        0u);
    EXPECT_TRUE(fs::is_fifo(file20(dir)));
    kb.update(20, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    kb.save();
    // The pipe is still in place until this save, the first one with an entry for board 20. Only
    // then is it moved away to make room for the regular file.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("🗃️  Grille 20: "),
              std::string::npos);
    const auto aside = aside_files(dir, "sequences_20.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    // What was set aside is the pipe itself, so the file was renamed and not read and copied.
    EXPECT_TRUE(fs::is_fifo(aside[0]));
    EXPECT_TRUE(fs::is_regular_file(file20(dir)));
}

// Both inputs are valid and compact. Had the save written these boards, the layout would have
// changed, so equality of the bytes shows that it did not. A file with no sequences member loads
// as an empty board rather than as an error.
TEST(KnowledgeFiles, BoardsWithoutEntriesLeaveTheirFilesAlone) {
    TempDir dir;
    const std::string empty_seq = R"({"grid_size":30,"sequences":{}})";
    const std::string no_seq = R"({"grid_size": 40})";
    write_text(dir.path() / "sequences_30.json", empty_seq);
    write_text(dir.path() / "sequences_40.json", no_seq);
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "📚 Grille 30: 0 séquences\n📚 Grille 40: 0 séquences\n");
    kb.update(20, {2}, "win", 1.0, 0);
    kb.save();
    EXPECT_EQ(read_text(dir.path() / "sequences_30.json"), empty_seq);
    EXPECT_EQ(read_text(dir.path() / "sequences_40.json"), no_seq);
    EXPECT_TRUE(fs::exists(file20(dir)));
}

TEST(KnowledgeFiles, MissingFilesAndDanglingLinksLoadSilently) {
    TempDir dir;
    fs::create_symlink(dir.path() / "nowhere.json", file20(dir));
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    for (int n : kb.grid_sizes()) EXPECT_EQ(kb.count(n), 0u);
    kb.update(20, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    kb.save();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // symlink_status() does not follow links, so this looks at the name itself: the save put a
    // regular file there in place of the link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file20(dir))));
}

TEST(KnowledgeFiles, OtherBoardSizesAreSavedAfterTheFiveInFirstUseOrder) {
    TempDir dir;
    KnowledgeBase kb(dir.path());
    kb.update(7, {2}, "win", 1.0, 0);
    kb.update(3, {2}, "win", 1.0, 0);
    kb.update(20, {2}, "win", 1.0, 0);
    // The five standard boards are listed even while empty. 7 comes before 3 because it was used
    // first, so the order is not by size.
    EXPECT_EQ(kb.grid_sizes(), (std::vector<int>{20, 30, 40, 50, 100, 7, 3}));
    kb.save();
    EXPECT_TRUE(fs::exists(dir.path() / "sequences_7.json"));
    EXPECT_TRUE(fs::exists(dir.path() / "sequences_3.json"));
    // Only the five board sizes are loaded.
    ::testing::internal::CaptureStdout();
    KnowledgeBase again(dir.path());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 1 séquences\n");
    // The file for board 7 exists on disk at this point, but a new store does not look for it, so
    // entries on such a board do not come back by themselves.
    EXPECT_EQ(again.count(7), 0u);
}

// A value of the wrong type reads as missing, zero or an empty list, and its text is still written
// back, so loading and saving a file loses nothing that the accessors cannot interpret.
TEST(KnowledgeFiles, MemberTypesAreNotCheckedAndComeBackAsTheyWere) {
    TempDir dir;
    write_text(file20(dir), R"({"sequences": {"2": {"outcome": 5, "confidence": "high",
        "depth_analyzed": "x", "timestamp": "y", "best_moves": "z"},
        "4": {"outcome": "win", "confidence": null, "depth_analyzed": 0, "timestamp": 1.0,
        "best_moves": [2, "4", 6.0]}}})");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    const auto two = kb.get(20, {2});
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->outcome());
    EXPECT_EQ(two->confidence(), 0.0);
    EXPECT_FALSE(two->timestamp());
    EXPECT_TRUE(two->best_moves().empty());
    // One element that is not an integer empties the whole list as read: [2, "4", 6.0] gives no
    // moves at all, not just the 2.
    EXPECT_TRUE(kb.get(20, {4})->best_moves().empty());
    kb.save();
    EXPECT_EQ(read_text(file20(dir)), R"({
  "grid_size": 20,
  "sequences": {
    "2": {
      "outcome": 5,
      "confidence": "high",
      "depth_analyzed": "x",
      "timestamp": "y",
      "best_moves": "z"
    },
    "4": {
      "outcome": "win",
      "confidence": null,
      "depth_analyzed": 0,
      "timestamp": 1.0,
      "best_moves": [
        2,
        "4",
        6.0
      ]
    }
  },
  "total_sequences": 2
})");
}

// Files the loader refuses: the board starts empty, the file stays as it is until a save
// has something to write for that board, and then it is kept aside first.
TEST(KnowledgeFiles, UnreadableFilesAreReportedAndKeptAside) {
    // 100000 nested arrays have to end in an error line like the other inputs. A parser that calls
    // itself for each level with no limit could run out of stack here.
    const std::string deep = "{\"sequences\": {\"2\": {\"x\": " + std::string(100000, '[') +
                             std::string(100000, ']') + "}}}";
    // A well-formed file for board 30 placed under board 20's name. Its own grid_size gives it
    // away, and its position must not enter the wrong board.
    const std::string thirty = R"({"grid_size": 30, "sequences": {"21": {"outcome": "lose"}}})";
    const struct {
        const char* what;
        std::string content;
        std::string why = "";  // what the line says after the board size, when it matters
    } cases[] = {
        {"not JSON", "this is not JSON", "JSON invalide ligne 1 colonne 1 : valeur attendue"},
        {"empty file", ""},
        {"white space only", " \n\t\r\n  ", "JSON invalide ligne 3 colonne 3 : fin de fichier"},
        {"NUL bytes", std::string(64, '\0'), "JSON invalide ligne 1 colonne 1 : valeur attendue"},
        {"another board's file", thirty,
         "« grid_size » vaut 30 : fichier d'une autre grille que la 20"},
        {"grid_size after the entries",
         R"({"sequences": {"2": {"outcome": "win"}}, "grid_size": 100})",
         "« grid_size » vaut 100"},
        {"grid_size a text", R"({"grid_size": "20", "sequences": {}})",
         "« grid_size » n'est pas un nombre entier"},
        {"grid_size with a fraction", R"({"grid_size": 20.0, "sequences": {}})",
         "« grid_size » n'est pas un nombre entier"},
        {"truncated", EXAMPLE.substr(0, EXAMPLE.size() / 2)},
        {"top level an array", R"([{"sequences": {}}])", "le document n'est pas un objet"},
        {"top level a text", R"("sequences")", "le document n'est pas un objet"},
        {"sequences an array", R"({"sequences": [1, 2]})"},
        {"sequences null", R"({"sequences": null})"},
        {"entry a number", R"({"sequences": {"2": {"outcome": "win"}, "4": 5}})"},
        {"entry an array", R"({"sequences": {"2": []}})"},
        {"data after the end", R"({"sequences": {}} {})"},
        {"byte-order mark", "\xEF\xBB\xBF{\"sequences\": {}}"},
        {"invalid UTF-8", "{\"sequences\": {\"\xFF\": {}}}"},
        {"overlong UTF-8", "{\"sequences\": {\"\xC0\xAF\": {}}}"},
        {"lone surrogate", R"({"sequences": {"\ud800": {}}})"},
        {"raw control character", "{\"sequences\": {\"a\tb\": {}}}"},
        {"bad escape", R"({"sequences": {"\q": {}}})"},
        {"leading zero", R"({"sequences": {"2": {"confidence": 01}}})"},
        {"bare fraction dot", R"({"sequences": {"2": {"confidence": 1.}}})"},
        {"NaN", R"({"sequences": {"2": {"confidence": NaN}}})"},
        {"trailing comma", R"({"sequences": {"2": {},}})"},
        {"single quotes", R"({'sequences': {}})"},
        {"deep nesting", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(file20(dir), c.content);
        ::testing::internal::CaptureStdout();
        {
            KnowledgeBase kb(dir.path());
            const std::string out = ::testing::internal::GetCapturedStdout();
            const std::string head = "⚠️  Erreur chargement grille 20: ";
            EXPECT_EQ(out.rfind(head, 0), 0u) << out;
            // There must be a reason after the heading, beyond the newline. This also keeps the
            // start position of the next search inside the string.
            EXPECT_GT(out.size(), head.size() + 1);
            // Searching from the end of the heading and expecting the match right there makes this
            // a prefix test. Where why is empty the search returns its start position, so such a
            // case passes with any reason.
            EXPECT_EQ(out.find(c.why, head.size()), head.size()) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
            EXPECT_EQ(kb.count(20), 0u);
            // A save with nothing for this board leaves the file alone.
            kb.update(30, {2}, "win", 1.0, 0);
            // Board 30 is given an entry so that this save has real work to do. The refused file
            // of board 20 must come through it untouched, with nothing set aside.
            kb.save();
            EXPECT_EQ(read_text(file20(dir)), c.content);
            EXPECT_TRUE(aside_files(dir, "sequences_20.json.unreadable-").empty());
            // The first save that replaces it keeps the old bytes aside, once.
            kb.update(20, {2}, "win", 1.0, 0);
            ::testing::internal::CaptureStdout();
            kb.save();
            // The second save has no unreadable file left to deal with. It must neither create
            // another aside file nor print a second line, which the count of 1 and the exact text
            // below check.
            kb.save();
            const std::string saved = ::testing::internal::GetCapturedStdout();
            const auto aside = aside_files(dir, "sequences_20.json.unreadable-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(read_text(aside[0]), c.content);
            EXPECT_EQ(saved, "🗃️  Grille 20: fichier illisible conservé sous " +
                                 aside[0].filename().string() + "\n");
        }
        ::testing::internal::CaptureStdout();
        // The replaced file is an ordinary knowledge file again. Only the new entry is in it, as
        // nothing was recovered from the refused content.
        KnowledgeBase again(dir.path());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "📚 Grille 20: 1 séquences\n📚 Grille 30: 1 séquences\n");
    }
}

TEST(KnowledgeFiles, AStrayTemporaryFileIsOverwritten) {
    TempDir dir;
    write_text(dir.path() / "sequences_20.json.tmp", "half a fi");
    KnowledgeBase kb(dir.path());
    kb.update(20, {2}, "win", 1.0, 0);
    kb.save();
    EXPECT_FALSE(fs::exists(dir.path() / "sequences_20.json.tmp"));
    EXPECT_NE(read_text(file20(dir)).find("\"2\": {"), std::string::npos);
}

// Whatever has the temporary's name when a save starts is removed, never written through: a
// link there must leave what it points to as it was, or not create it at all.
TEST(KnowledgeFiles, APlantedTemporaryLinkIsNeverWrittenThrough) {
    const struct {
        const char* what;
        bool target_is_file;  // else the link dangles
    } cases[] = {
        {"link to a file outside", true},
        {"dangling link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir outside;
        const fs::path target = outside.path() / "precious.txt";
        // Without this write the target does not exist and the link dangles. Opening the temporary
        // through such a link with plain create flags would make the target in the other
        // directory.
        if (c.target_is_file) write_text(target, "precious");
        const fs::path tmp = dir.path() / "sequences_20.json.tmp";
        fs::create_symlink(target, tmp);
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        kb.update(20, {2}, "win", 1.0, 0);
        kb.save();
        const std::string out = ::testing::internal::GetCapturedStdout();
        // A link under the temporary's name is no reason to fail: the save has to go through
        // without an error line.
        EXPECT_EQ(out.find("❌"), std::string::npos) << out;
        if (c.target_is_file) {
            EXPECT_EQ(read_text(target), "precious");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
        // exists() on the path alone would follow the link and report a dangling one as absent,
        // hence symlink_status(). The save must leave neither the link nor a temporary behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
        // The rename has to put a regular file in place. Had the link itself been renamed, the
        // knowledge file would now point outside the folder.
        EXPECT_FALSE(fs::is_symlink(file20(dir)));
        EXPECT_NE(read_text(file20(dir)).find("\"2\": {"), std::string::npos);
    }
}

// A file that cannot be read for want of descriptors is not damaged: its board starts
// empty, one line says why, and nothing this run learns on it replaces the file or sets it
// aside. The next run reads it whole.
TEST(KnowledgeFiles, AReadShortOfDescriptorsLeavesTheFileAndNeverWritesIt) {
#ifdef TOLVANE_TEST_SANITIZED
    // The sanitizers' runtime needs descriptors of its own (UBSan's type checks in the
    // loader threads fail without them); the plain build runs this.
    GTEST_SKIP() << "needs every descriptor taken";
#endif
    TempDir dir;
    std::string example30 = EXAMPLE;
    // The first "20" in the example is the value of grid_size. Without the change the loader would
    // refuse the file as another board's and the test would see the wrong error.
    example30.replace(example30.find("20"), 2, "30");
    write_text(file20(dir), EXAMPLE);
    write_text(dir.path() / "sequences_30.json", example30);
    std::unique_ptr<KnowledgeBase> kb;
    ::testing::internal::CaptureStdout();
    {
        // Every descriptor taken, as under a low "ulimit -n".
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit low = saved;
        // Just the soft limit is lowered, and to 256 at most, so that the loop below ends quickly.
        // The hard limit stays as it was, which is what allows the saved value to be set again
        // afterwards.
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> taken;
        // Runs until open() fails and keeps each descriptor for closing later.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        // Copied at once, because the constructor and the close() calls that follow may change
        // errno.
        const int why = errno;
        kb = std::make_unique<KnowledgeBase>(dir.path());
        for (int fd : taken) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Checked after the descriptors are closed and the limit is back. ASSERT_EQ returns from
        // the test on failure, and doing so earlier would leave the rest of the process without
        // descriptors.
        ASSERT_EQ(why, EMFILE);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string line = std::string(" : ") + std::strerror(EMFILE) +
                             " ; le fichier n'est pas en cause et ne sera pas réécrit pendant "
                             "cette partie\n";
    // Two lines, in board order, for the two boards that have a file. The three boards without one
    // stay silent even under the shortage.
    EXPECT_EQ(out, "⚠️  Erreur chargement grille 20: lecture impossible" + line +
                       "⚠️  Erreur chargement grille 30: lecture impossible" + line);
    EXPECT_EQ(kb->count(20), 0u);
    kb->update(20, {2}, "win", 1.0, 0);
    kb->update(30, {2}, "win", 1.0, 0);
    kb->update(40, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    kb->save();
    // Board 40 can be written, but 20 and 30 each hold an entry that stays in memory, so the
    // result is false although no error line is printed.
    EXPECT_FALSE(kb->save_all());  // not every board is on disk
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_text(file20(dir)), EXAMPLE);
    EXPECT_EQ(read_text(dir.path() / "sequences_30.json"), example30);
    // The prefix ends in a dot and so covers both a left-over temporary and an aside file.
    EXPECT_TRUE(aside_files(dir, "sequences_20.json.").empty());
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "sequences_40.json"));  // the others are saved
    kb.reset();
    ::testing::internal::CaptureStdout();
    KnowledgeBase again(dir.path());
    ::testing::internal::GetCapturedStdout();
    // Two entries are the example's own. The position learned under the shortage did not reach the
    // file.
    EXPECT_EQ(again.count(20), 2u);
    EXPECT_EQ(again.count(30), 2u);
}

// Two writers of one file (two processes where no lock could be had): a writer whose
// temporary was replaced by another's under the same name renames nothing over the file and
// leaves the other's temporary alone.
TEST(KnowledgeFiles, ATemporaryTakenByAnotherWriterIsNeitherRenamedNorRemoved) {
    TempDir dir;
    write_text(file20(dir), EXAMPLE);
    fs::path temp;
    {
        // The inner block matters: the destructor of the Replacement runs at its end, so the
        // checks after it cover the clean-up as well as the commit.
        file_io::Replacement out(file20(dir));
        temp = out.temp_path();
        ASSERT_TRUE(out.write("mine"));
        // Removing and writing anew gives a different file under the same name. The name alone
        // therefore cannot tell the writer whether the temporary is still its own.
        fs::remove(temp);
        write_text(temp, "theirs, half written");
        // commit() returns a message when it fails and an empty optional when it succeeds, so a
        // value is the wanted result here.
        const std::optional<std::string> err = out.commit();
        ASSERT_TRUE(err.has_value());
        EXPECT_NE(err->find("autre processus"), std::string::npos) << *err;
    }
    EXPECT_EQ(read_text(file20(dir)), EXAMPLE);
    EXPECT_EQ(read_text(temp), "theirs, half written");
}

// Valid files with out-of-range numbers, huge texts and many members load in one pass and
// come back as they were.
TEST(KnowledgeFiles, ExtremeButValidContentLoadsAndComesBack) {
    // 400 digits are far beyond what an integer type or a double can hold, as a double ends near
    // 1.8e308. Such a number survives only if its text is kept.
    const std::string digits400(400, '7');
    const std::string long_text(4 << 20, 'x');
    const struct {
        const char* what;
        std::string entry;
    } cases[] = {
        {"confidence beyond the double range", R"({"outcome": "win", "confidence": 1e400})"},
        {"negative beyond the range", R"({"outcome": "win", "confidence": -1e400})"},
        {"tiny beyond the range", R"({"outcome": "win", "timestamp": 1e-400})"},
        {"400-digit depth", "{\"depth_analyzed\": " + digits400 + "}"},
        {"400-digit best move", "{\"best_moves\": [" + digits400 + "]}"},
        {"such numbers nested", "{\"x\": [[1e999], {\"y\": -" + digits400 + "}]}"},
        {"a 4 MB text", "{\"outcome\": \"" + long_text + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(file20(dir), "{\"sequences\": {\"2\": " + c.entry + "}}");
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "📚 Grille 20: 1 séquences\n");
        const Entry e = kb.get(20, {2}).value();
        // The readers never fail, whatever the numbers.
        (void)e.confidence();
        (void)e.timestamp();
        // Holds for each case: most have no best_moves, and in the one that does, the 400-digit
        // number cannot be read as a move, so the list reads as empty.
        EXPECT_TRUE(e.best_moves().empty());
        kb.update(20, {4}, "win", 1.0, 0);
        kb.save();
        ::testing::internal::CaptureStdout();
        KnowledgeBase again(dir.path());
        ::testing::internal::GetCapturedStdout();
        // The comparison is with the entry as first loaded and not with the raw input, because
        // loading adds members such as a missing timestamp.
        EXPECT_EQ(without_timestamps(again.get(20, {2}).value().to_json()),
                  without_timestamps(e.to_json()));
    }
}

// A board that cannot be written: message, no temporary file left, old file intact, the
// other boards saved.
TEST(KnowledgeFiles, FailedSavesLeaveTheOldFileAndSaveTheOthers) {
    // A directory in the way makes the operation fail whatever the user's permissions, unlike a
    // read-only file, which root could still write. It has to be non-empty, since an empty one
    // could simply be removed.
    const struct {
        const char* what;
        const char* blocked;  // made a non-empty directory
    } cases[] = {
        {"temporary file cannot be created", "sequences_20.json.tmp"},
        {"knowledge file cannot be replaced", "sequences_20.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directories(dir.path() / c.blocked / "inside");
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        ::testing::internal::GetCapturedStdout();
        kb.update(20, {2}, "win", 1.0, 0);
        kb.update(30, {2}, "win", 1.0, 0);
        ::testing::internal::CaptureStdout();
        kb.save();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("❌ Erreur sauvegarde grille 20: ", 0), 0u) << out;
        // The one line printed has to report the failed save and not mention setting a file aside.
        EXPECT_EQ(out.find("mis de côté"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_TRUE(fs::is_directory(dir.path() / c.blocked / "inside"));
        // In the other case the blocking directory itself has the temporary's name, so its absence
        // can be asked for only here.
        if (std::string(c.blocked) == "sequences_20.json") {
            EXPECT_FALSE(fs::exists(dir.path() / "sequences_20.json.tmp"));
        }
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "sequences_30.json"));
    }
}

TEST(KnowledgeFiles, ADirectoryThatCannotBeCreatedLeavesAStoreInMemory) {
    TempDir dir;
    // A regular file as a parent in the path makes creating the folder fail for every user, root
    // included.
    write_text(dir.path() / "blocker", "a file, not a directory");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path() / "blocker" / "knowledge");
    // The constructor does not report the failure. It shows up at the first save, with one line
    // for each board that has entries.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    kb.update(20, {2}, "win", 1.0, 0);
    kb.update(50, {4}, "lose", 1.0, 0);
    EXPECT_EQ(kb.get(20, {2})->outcome(), "win");
    ::testing::internal::CaptureStdout();
    kb.save();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The line names the folder level that is in the way, not the temporary file.
    const std::string cause =
        ": création impossible du dossier " + (dir.path() / "blocker").string() + " : " +
        std::strerror(EEXIST) + "\n";
    EXPECT_EQ(out, "❌ Erreur sauvegarde grille 20" + cause + "❌ Erreur sauvegarde grille 50" +
                       cause);
}

TEST(KnowledgeFiles, AFolderRemovedWhileRunningIsMadeAgainAtTheNextSave) {
    TempDir dir;
    const fs::path folder = dir.path() / "a" / "knowledge";
    KnowledgeBase kb(folder);
    // The parent goes as well, so the save has to make two levels again and not just the last one.
    fs::remove_all(dir.path() / "a");
    kb.update(20, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    kb.save();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(keys_of(KnowledgeBase(folder), 20), std::vector<std::string>{"2"});
}

// One writer per folder: a second store on it keeps its entries in memory until the first
// store, the one that writes, is gone.
TEST(KnowledgeFiles, OnlyTheStoreThatClaimedTheFolderWritesIt) {
    TempDir dir;
    auto first = std::make_unique<KnowledgeBase>(dir.path());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(first->claim_folder());
    // The holder must not be shut out by its own lock, so asking again has to succeed and print
    // nothing.
    EXPECT_TRUE(first->claim_folder());  // a second claim by the holder changes nothing
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    first->update(20, {2}, "win", 1.0, 0);
    first->save();

    KnowledgeBase second(dir.path());
    ::testing::internal::CaptureStdout();
    // Both stores live in the same process, so the claim has to work between stores and not just
    // between processes. A traditional fcntl record lock would not do, as it does not conflict
    // within one process.
    EXPECT_FALSE(second.claim_folder());
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("🔒 Dossier " + dir.path().string() + " déjà utilisé", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(second.writes_files());
    EXPECT_EQ(keys_of(second, 20), std::vector<std::string>{"2"});  // it still reads
    second.update(20, {4}, "win", 1.0, 0);
    second.update(30, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    second.save();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The temporary store reads what is on disk: position 4, learned by the refused store, is not
    // there.
    EXPECT_EQ(keys_of(KnowledgeBase(dir.path()), 20), std::vector<std::string>{"2"});
    EXPECT_FALSE(fs::exists(dir.path() / "sequences_30.json"));

    // Destroying the store gives up its claim, which is what lets the third one succeed while the
    // second still exists.
    first.reset();
    KnowledgeBase third(dir.path());
    EXPECT_TRUE(third.claim_folder());
    third.update(20, {6}, "win", 1.0, 0);
    third.save();
    // The third store loaded "2" from the file and added "6". The entries of the second store
    // remain in that store's memory.
    EXPECT_EQ(keys_of(KnowledgeBase(dir.path()), 20), (std::vector<std::string>{"2", "6"}));
}

// Anything but a lockable regular file under the lock file's name may be another copy's
// doing: the store reads, writes nothing, and says so once. Nothing is made through a link.
TEST(KnowledgeFiles, AnythingButALockableFileAtTheLockNameMeansHeld) {
    // Lambdas without captures convert to a plain function pointer, so each case can carry its own
    // set-up step. The two folders are passed in because they are made anew for each round.
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& folder, const fs::path& outside);
    };
    const Case cases[] = {
        {"a dangling link",
         [](const fs::path& folder, const fs::path& outside) {
             fs::create_symlink(outside / "elsewhere", folder / "tolvane-u.lock");
         }},
        {"a link to a file outside",
         [](const fs::path& folder, const fs::path& outside) {
             write_text(outside / "elsewhere", "precious");
             fs::create_symlink(outside / "elsewhere", folder / "tolvane-u.lock");
         }},
        {"a link to a folder outside",
         [](const fs::path& folder, const fs::path& outside) {
             fs::create_directory(outside / "elsewhere");
             fs::create_symlink(outside / "elsewhere", folder / "tolvane-u.lock");
         }},
        {"a directory",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder / "tolvane-u.lock");
         }},
        {"a named pipe",
         [](const fs::path& folder, const fs::path&) {
             ASSERT_EQ(::mkfifo((folder / "tolvane-u.lock").c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir outside;
        c.prepare(dir.path(), outside.path());
        // Listed after the set-up, so that it includes what the case itself put there. The
        // dangling link starts with an empty folder, and a file made through the link would show
        // up in the later comparison.
        const auto outside_before = aside_files(outside, "");
        write_text(file20(dir), EXAMPLE);
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        const std::string loaded = ::testing::internal::GetCapturedStdout();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(kb.claim_folder());
        const std::string said = ::testing::internal::GetCapturedStdout();
        // An exact comparison: the message is the same whatever is found under the lock's name.
        // Neither save below may repeat it.
        EXPECT_EQ(said, "🔒 Dossier " + dir.path().string() +
                            " déjà utilisé par une autre copie du jeu : les connaissances de "
                            "cette partie ne seront pas enregistrées\n");
        EXPECT_FALSE(kb.writes_files());
        EXPECT_EQ(kb.count(20), 2u);  // it still reads
        kb.update(20, {2}, "win", 1.0, 0);
        kb.update(30, {2}, "win", 1.0, 0);
        ::testing::internal::CaptureStdout();
        kb.save();
        kb.save_all();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read_text(file20(dir)), EXAMPLE);
        EXPECT_FALSE(fs::exists(dir.path() / "sequences_30.json"));
        EXPECT_EQ(aside_files(outside, ""), outside_before);
        // True just for the case that links to a file, and there the content must be unchanged. A
        // missing path or a directory gives false.
        if (fs::is_regular_file(outside.path() / "elsewhere")) {
            EXPECT_EQ(read_text(outside.path() / "elsewhere"), "precious");
        }
    }
}

// A folder removed while the game runs, and made again by a save, is claimed again before
// anything is written in it: by this store when nobody else has, else by nobody.
TEST(KnowledgeFiles, AFolderMadeAgainIsClaimedAgainBeforeTheFirstWrite) {
    for (const bool other_copy_came : {false, true}) {
        SCOPED_TRACE(other_copy_came ? "another copy claimed it meanwhile" : "nobody else");
        TempDir dir;
        const fs::path folder = dir.path() / "knowledge";
        KnowledgeBase first(folder);
        ASSERT_TRUE(first.claim_folder());
        first.update(20, {2}, "win", 1.0, 0);
        first.save();
        // This deletes the lock file along with the folder. The first store may still hold its
        // lock on the deleted file, but that says nothing about a new file of the same name, so
        // the second store's claim below succeeds.
        fs::remove_all(folder);
        std::unique_ptr<KnowledgeBase> second;
        if (other_copy_came) {
            second = std::make_unique<KnowledgeBase>(folder);
            ASSERT_TRUE(second->claim_folder());
            second->update(20, {4}, "lose", 1.0, 0);
            second->save();
        }
        first.update(20, {6}, "win", 1.0, 0);
        ::testing::internal::CaptureStdout();
        first.save();
        const std::string said = ::testing::internal::GetCapturedStdout();
        // The refusal is printed when the other copy holds the folder, and not otherwise.
        // writes_files() has to agree with it.
        EXPECT_EQ(said.rfind("🔒 Dossier ", 0) == 0, other_copy_came) << said;
        EXPECT_EQ(first.writes_files(), !other_copy_came);
        ::testing::internal::CaptureStdout();
        KnowledgeBase reader(folder);
        ::testing::internal::GetCapturedStdout();
        // With no other copy, "2" is back although its file was deleted, since the save writes the
        // board from memory. With one, the file holds the other's "4" and nothing from the first
        // store.
        EXPECT_EQ(keys_of(reader, 20), other_copy_came ? std::vector<std::string>{"4"}
                                                       : (std::vector<std::string>{"2", "6"}));
        // Whoever wrote holds the new folder's lock.
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(reader.claim_folder());
        ::testing::internal::GetCapturedStdout();
    }
}

// A store kept from writing claims the folder at its first save after the holder let go, says
// so once, and writes what it learned over what the holder wrote meanwhile: a position both
// studied keeps the newer entry, one only the holder studied stays, a file the holder left
// damaged is kept aside.
TEST(KnowledgeFiles, AHeldFolderIsClaimedAgainOnceLetGoAndNothingIsLost) {
    TempDir dir;
    auto holder = std::make_unique<KnowledgeBase>(dir.path());
    ASSERT_TRUE(holder->claim_folder());
    holder->update(20, {2}, "win", 1.0, 0);
    holder->save();
    // This stays in the holder's memory for now, so the store created next loads "2" alone.
    holder->update(20, {4}, "win", 0.5, 0);  // saved later, but older than the store's

    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(kb.claim_folder());
    // Merging goes by timestamp, so the updates must be clearly apart in time. After this pause
    // the store's "4" is newer than the holder's; the pause further down makes the holder's "8"
    // newer than the store's.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kb.update(20, {4}, "lose", 1.0, 0);
    kb.update(20, {6}, "win", 1.0, 0);   // only here
    kb.update(20, {8}, "win", 0.5, 0);   // the holder's is newer
    kb.save();
    EXPECT_FALSE(kb.writes_files());
    const std::string held = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(held.begin(), held.end(), '\n'), 1) << held;  // the 🔒 line alone

    // What the holder studies and writes after the store read the files.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    holder->update(20, {8}, "lose", 1.0, 0);
    holder->update(20, {10}, "win", 1.0, 0);
    // The file now holds 2, 4, 8 and 10. The store's copy dates from before this save, so writing
    // it as it stands would lose "10" and the holder's newer "8".
    holder->save();
    holder.reset();
    write_text(dir.path() / "sequences_30.json", "{ damaged");

    ::testing::internal::CaptureStdout();
    // This one save claims the freed folder, reads the files again, merges them with the store's
    // entries and writes the result. The save after it finds the folder already claimed and prints
    // nothing.
    kb.save();
    kb.update(20, {12}, "win", 1.0, 0);
    kb.save();
    const std::string freed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(kb.writes_files());
    EXPECT_EQ(freed.rfind("🔓 Dossier " + dir.path().string() +
                              " de nouveau libre : les connaissances de cette partie y sont "
                              "enregistrées\n",
                          0),
              0u)
        << freed;
    EXPECT_EQ(std::count(freed.begin(), freed.end(), '\n'), 2) << freed;  // with the load error
    EXPECT_NE(freed.find("⚠️  Erreur chargement grille 30"), std::string::npos) << freed;

    ::testing::internal::CaptureStdout();
    const KnowledgeBase after(dir.path());
    ::testing::internal::GetCapturedStdout();
    // The holder's keys come first, in the order of its file, then "6", which only the store had,
    // and then "12", added after the merge.
    EXPECT_EQ(keys_of(after, 20), (std::vector<std::string>{"2", "4", "8", "10", "6", "12"}));
    EXPECT_EQ(after.get(20, {4})->outcome(), "lose");
    EXPECT_EQ(after.get(20, {8})->outcome(), "lose");
    EXPECT_EQ(after.get(20, {6})->outcome(), "win");
    // The damaged file is set aside on the first write of board 30, which has nothing yet.
    EXPECT_EQ(read_text(dir.path() / "sequences_30.json"), "{ damaged");
    // The first entry for board 30 gives the save something to write there, and that is what moves
    // the damaged file aside.
    kb.update(30, {2}, "win", 1.0, 0);
    ::testing::internal::CaptureStdout();
    kb.save();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(aside_files(dir, "sequences_30.json.unreadable-").size(), 1u);
    EXPECT_EQ(keys_of(KnowledgeBase(dir.path()), 30), std::vector<std::string>{"2"});
}

TEST(KnowledgeFiles, MissingDirectoryIsCreatedWithItsParents) {
    TempDir dir;
    const fs::path nested = dir.path() / "a" / "b" / "knowledge";
    KnowledgeBase kb(nested);
    EXPECT_EQ(kb.knowledge_dir, nested);
    // The folder exists as soon as the store does, before anything is saved.
    EXPECT_TRUE(fs::is_directory(nested));
    kb.update(20, {}, "win", 1.0, 0);
    kb.save();
    EXPECT_TRUE(fs::is_regular_file(nested / "sequences_20.json"));
}

// The moves are joined with hyphens in the order played and not sorted, so 100 then 50 gives
// "100-50". The same numbers in another order are another key.
TEST(KnowledgeFiles, PositionKeys) {
    const struct {
        std::vector<int> moves;
        const char* key;
    } cases[] = {{{}, ""}, {{2, 4, 12}, "2-4-12"}, {{100, 50}, "100-50"}, {{7}, "7"}};
    for (const auto& c : cases) EXPECT_EQ(KnowledgeBase::position_key(c.moves), c.key);
}

TEST(KnowledgeFiles, LookupsAndEntryShapes) {
    TempDir dir;
    KnowledgeBase kb(dir.path());
    // A board size the store has no entries for gives an empty result, just like an unknown
    // position on a known board.
    EXPECT_FALSE(kb.get(77, {}));
    EXPECT_FALSE(kb.get(20, {2}));
    kb.update(20, {}, "win", 1.0, 0);
    kb.update(20, {2}, "lose", 0.95, 0, {4, 8});
    EXPECT_EQ(kb.get(20, {})->to_json().find("best_moves"), std::string::npos);
    const std::string two = kb.get(20, {2})->to_json();
    EXPECT_NE(two.find(R"(,"best_moves":[4,8]})"), std::string::npos) << two;
    EXPECT_EQ(
        two.rfind(R"({"outcome":"lose","confidence":0.95,"depth_analyzed":0,"timestamp":)", 0), 0u);
    // Entries belong to one board: the position {2} is stored for 20 and must not be found for 30.
    EXPECT_FALSE(kb.get(30, {2}));
    EXPECT_TRUE(kb.grid_snapshot(77).empty());
}

}  // namespace
}  // namespace tolvane
