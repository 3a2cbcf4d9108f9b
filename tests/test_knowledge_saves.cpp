// Which boards a save writes, how a board whose saves keep failing is reported, and loading
// files larger than the parser's window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "knowledge_file.hpp"
#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing_kb::read_text;
using testing_kb::TempDir;
using testing_kb::write_text;

// Builds the name the store looks for, with the board number unpadded: 30 gives sequences_30.json.
// Tests place files here by hand and later inspect what a save left.
fs::path file_of(const TempDir& d, int n) {
    return d.path() / ("sequences_" + std::to_string(n) + ".json");
}

// A save replaces a file by renaming a new one onto it: a rewritten file has a new inode.
ino_t inode(const fs::path& p) {
    // A missing file gives 0, so a file that appears counts as changed and two absences as equal.
    // During a rename the old and new file exist together, so one rewrite cannot reuse the number.
    // Over several rewrites an old number may come back, so keep a comparison to a single rewrite.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Loads a store and drops the lines it prints. The caller's pointer owns the store, and the
// returned raw pointer is valid only as long as that owner keeps it. GoogleTest allows one stdout
// capture at a time, so do not call this while another is open.
KnowledgeBase* quiet_load(std::unique_ptr<KnowledgeBase>& kb, const TempDir& dir) {
    ::testing::internal::CaptureStdout();
    kb = std::make_unique<KnowledgeBase>(dir.path());
    ::testing::internal::GetCapturedStdout();
    return kb.get();
}

// Must match a save of board 30 byte for byte, including the absence of a final line break,
// because one test compares the whole text. Others cut it at "30", at the last "1" and at
// "timestamp", so a change here has to keep those places findable.
const std::string STORE_LAYOUT = R"({
  "grid_size": 30,
  "sequences": {
    "2": {
      "outcome": "win",
      "confidence": 1.0,
      "depth_analyzed": 0,
      "timestamp": 1734265804.52
    }
  },
  "total_sequences": 1
})";

// The file of each of these boards, in the store's layout with the one entry above.
void write_boards(const TempDir& dir, std::initializer_list<int> sizes) {
    for (int n : sizes) {
        std::string t = STORE_LAYOUT;
        // The first "30" in the layout is the value of grid_size, so only that is replaced. The
        // new number may be longer: 100 takes three characters where 30 took two.
        t.replace(t.find("30"), 2, std::to_string(n));
        write_text(file_of(dir, n), t);
    }
}

// Each case starts board 30 from a different file and checks whether a save replaces it. What
// counts is the exact text a save would write, not just equal entries: other spacing, a wrong
// total or one extra line break is enough for a rewrite.
TEST(KnowledgeSaves, OnlyBoardsThatDifferFromTheirFilesAreWritten) {
    // The stale count is made by cutting the layout at its last "1" and appending 7, so the file
    // claims seven sequences but holds one.
    const struct {
        const char* what;
        std::string board30;  // the file of board 30 before the store loads it
        bool rewritten;
    } cases[] = {
        {"a file in the store's own layout", STORE_LAYOUT, false},
        {"another layout of the same entries",
         R"({"grid_size":30,"sequences":{"2":{"outcome":"win","confidence":1.0,)"
         R"("depth_analyzed":0,"timestamp":1734265804.52}},"total_sequences":1})",
         true},
        {"an entry upgraded on load (no timestamp)",
         R"({"grid_size": 30, "sequences": {"2": {"outcome": "win", "confidence": 1.0, )"
         R"("depth_analyzed": 0}}, "total_sequences": 1})",
         true},
        {"a stale count", STORE_LAYOUT.substr(0, STORE_LAYOUT.rfind("1\n}")) + "7\n}", true},
        {"a line break after the last brace", STORE_LAYOUT + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(file_of(dir, 30), c.board30);
        std::unique_ptr<KnowledgeBase> owner;
        KnowledgeBase& kb = *quiet_load(owner, dir);
        // Read after the load and before the save, so a different inode can come only from the
        // save.
        const ino_t before = inode(file_of(dir, 30));
        // Changes board 20 alone. The save then has real work to do, and board 30 must still be
        // judged on its own file.
        kb.update(20, {2}, "win", 1.0, 0);
        kb.save();
        EXPECT_EQ(inode(file_of(dir, 30)) != before, c.rewritten);
        if (c.rewritten) {
            // The store's layout (the upgraded entry has a new timestamp).
            const std::string head = STORE_LAYOUT.substr(0, STORE_LAYOUT.find("\"timestamp"));
            // rfind with position 0 can match only at the start, so a result of 0 means the file
            // begins with head.
            EXPECT_EQ(read_text(file_of(dir, 30)).rfind(head, 0), 0u);
        }

        // Once written or found the same, the board is left alone until it changes.
        const ino_t same = inode(file_of(dir, 30));
        const ino_t first20 = inode(file_of(dir, 20));
        kb.save();
        EXPECT_EQ(inode(file_of(dir, 30)), same);
        EXPECT_EQ(inode(file_of(dir, 20)), first20);
        // Now the roles are swapped: board 30 changes and board 20 does not. Sequence 4 is a new
        // key, so board 30 grows from one entry to two.
        kb.update(30, {4}, "lose", 0.5, 0);
        kb.save();
        EXPECT_NE(inode(file_of(dir, 30)), same);
        EXPECT_EQ(inode(file_of(dir, 20)), first20);
        // A second store reads the file back, which shows that the save kept the loaded entry 2
        // beside the added entry 4.
        EXPECT_EQ(KnowledgeBase(dir.path()).count(30), 2u);
    }
}

// After a save has found a board equal to its file, later saves do not look at that file again
// while the board is unchanged. An edit made from outside survives until then, and the next change
// replaces it with the store's own entries.
TEST(KnowledgeSaves, AnUnchangedBoardKeepsOutsideEditsUntilItChanges) {
    TempDir dir;
    write_text(file_of(dir, 30), STORE_LAYOUT);
    std::unique_ptr<KnowledgeBase> owner;
    KnowledgeBase& kb = *quiet_load(owner, dir);
    kb.save();  // finds board 30 the same as its file
    const std::string edited = "{\"sequences\": {}}";
    write_text(file_of(dir, 30), edited);
    kb.save();
    EXPECT_EQ(read_text(file_of(dir, 30)), edited);
    kb.update(30, {4}, "lose", 0.5, 0);
    kb.save();
    // Two entries prove that the outside edit was overwritten and not merged or reloaded: the
    // edited file had none, so starting from it would leave only sequence 4.
    EXPECT_EQ(KnowledgeBase(dir.path()).count(30), 2u);
}

TEST(KnowledgeSaves, AStoreReadInTheBackgroundAnswersOnlyOnceItsFilesAreIn) {
    TempDir dir;
    write_boards(dir, {20, 100});
    ::testing::internal::CaptureStdout();
    // The capture has to be open before the constructor and stay open until an operation has
    // waited for the load, since the load lines may be printed after the constructor returns.
    KnowledgeBase kb(dir.path(), KnowledgeBase::Loading::IN_BACKGROUND);
    // The first operation waits for the files; an update is never overwritten by the load.
    kb.update(20, {4}, "lose", 0.5, 0);
    // One entry comes from the file (2) and one from the update (4). A load finishing after the
    // update and replacing the board would leave 1.
    EXPECT_EQ(kb.count(20), 2u);
    EXPECT_EQ(kb.count(100), 1u);
    EXPECT_TRUE(kb.get(100, {2}).has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "📚 Grille 20: 1 séquences\n📚 Grille 100: 1 séquences\n");
    // Board 100 was only read, so loading in the background must still leave it known as equal to
    // its file, and the save passes it by.
    const ino_t before = inode(file_of(dir, 100));
    kb.save();
    EXPECT_EQ(inode(file_of(dir, 100)), before);
    EXPECT_EQ(KnowledgeBase(dir.path()).count(20), 2u);
}

// Unlike save, save_all also writes boards that equal their files. The inode shows that the file
// was replaced even though its bytes come out identical.
TEST(KnowledgeSaves, SaveAllRewritesEveryBoardWithEntries) {
    TempDir dir;
    write_text(file_of(dir, 30), STORE_LAYOUT);
    std::unique_ptr<KnowledgeBase> owner;
    KnowledgeBase& kb = *quiet_load(owner, dir);
    const ino_t before = inode(file_of(dir, 30));
    kb.save_all();
    EXPECT_NE(inode(file_of(dir, 30)), before);
    EXPECT_EQ(read_text(file_of(dir, 30)), STORE_LAYOUT);
    EXPECT_FALSE(fs::exists(file_of(dir, 20)));  // still no file for a board without entries
}

// Follows one board through failure, repeated failure, a new cause, recovery and a new failure.
// The store has to remember the last cause per board: the same cause again is silent, a different
// one prints one line, and success after failure prints one line.
TEST(KnowledgeSaves, AFailingBoardIsReportedOnceAgainOnANewCauseAndOnRecovery) {
    TempDir dir;
    std::unique_ptr<KnowledgeBase> owner;
    KnowledgeBase& kb = *quiet_load(owner, dir);
    // A directory with something in it at the file's own name makes the final rename fail, as a
    // file cannot be renamed onto a directory.
    const fs::path blocked_file = file_of(dir, 20) / "inside";
    // A directory at the temporary file's name makes the save fail earlier, when it opens that
    // file for writing, which gives a different cause in the message.
    const fs::path blocked_tmp = dir.path() / "sequences_20.json.tmp" / "inside";
    const auto save_lines = [&] {
        ::testing::internal::CaptureStdout();
        kb.save();
        return ::testing::internal::GetCapturedStdout();
    };
    // The part of the line both causes share. The text of the cause follows it, so comparing whole
    // lines tells one cause from another.
    const std::string replace = "❌ Erreur sauvegarde grille 20: ";

    // Created after the store has loaded, so the loader never meets the directory and prints
    // nothing about it.
    fs::create_directories(blocked_file);
    kb.update(20, {2}, "win", 1.0, 0);
    const std::string first = save_lines();
    EXPECT_EQ(first.rfind(replace, 0), 0u) << first;
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
    // The updates use 2, 4 and 6. Sequence 2 is already there, so the board ends with three
    // entries, the number expected on disk after the recovery.
    for (int i = 0; i < 3; ++i) {
        kb.update(20, {2 + 2 * i}, "win", 1.0, 0);
        EXPECT_EQ(save_lines(), "");
    }

    // Another cause is told once too.
    fs::create_directories(blocked_tmp);
    // No update comes before this save. The line appears because the board is still unsaved and is
    // tried again, now stopping at the temporary file.
    const std::string second = save_lines();
    EXPECT_EQ(second.rfind(replace, 0), 0u) << second;
    EXPECT_NE(second, first);
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << second;
    EXPECT_EQ(save_lines(), "");

    // A board still failing counts as changed: the save after the mend writes it.
    fs::remove_all(blocked_tmp.parent_path());
    fs::remove_all(blocked_file.parent_path());
    EXPECT_EQ(save_lines(), "✅ Sauvegarde grille 20 rétablie\n");
    EXPECT_EQ(KnowledgeBase(dir.path()).count(20), 3u);
    EXPECT_EQ(save_lines(), "");

    // Failing again after a recovery is news again.
    fs::remove(file_of(dir, 20));
    // The good file had to go first, because a directory cannot be created where a regular file
    // stands.
    fs::create_directories(blocked_file);
    // The recovery left the board equal to its file, so without a change the save would not try to
    // write it and nothing could fail.
    kb.update(20, {10}, "win", 1.0, 0);
    // The line equals the very first one. Recovery must clear the remembered cause, or this
    // failure would be taken for a repeat and stay silent.
    EXPECT_EQ(save_lines(), first);
}

// Files larger than the window the loader reads at a time.
TEST(KnowledgeSaves, LargeFilesLoadAsFromOneText) {
    kb::Board big;
    for (int i = 0; i < 70000; ++i) {
        kb::Slot s;
        s.outcome = static_cast<tolvane::Outcome>(i % 3);
        s.confidence = 0.5;
        // Quarters are exact in a double at this size, so each entry has its own time that
        // survives writing and reading unchanged.
        s.timestamp = 1734265804.25 + i;
        s.shape = kb::Slot::USUAL;
        big.put("2-" + std::to_string(i), s);
    }
    std::string text;
    kb::write_file(big, 20, text);
    // Guards the test itself: 8u << 20 is 8388608 bytes, about 120 for each of the 70000 entries.
    // With a smaller text the cases might no longer reach past the window.
    ASSERT_GT(text.size(), 8u << 20);
    // An entry far larger than the window, past its first refill.
    const std::size_t middle = text.find("\"2-30000\"");
    // Finds the brace that closes the sequences object. Entries close with four spaces of indent
    // and so do not match; text inserted here becomes one more member after the last entry.
    const std::size_t last = text.rfind("\n  },");
    const std::string huge = "{\"outcome\": \"win\", \"note\": \"" + std::string(6 << 20, 'x') + "\"}";

    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"many entries", text},
        {"a huge entry in the middle", text.substr(0, middle) + "\"huge\": " + huge + ",\n    " +
                                           text.substr(middle)},
        {"a fault far down", text.substr(0, text.size() - 100) + "]"},
        {"data after the document", text + " x"},
        {"an entry that is not an object, far down",
         text.substr(0, last) + ",\n    \"bad\": 5" + text.substr(last)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(file_of(dir, 20), c.content);
        kb::Board whole;
        // Parsing the whole text at once gives the reference, either a board or an error text. The
        // store, which reads the file piece by piece, has to agree with it.
        const std::optional<std::string> expected = kb::parse_file(c.content, 0.0, whole);
        ::testing::internal::CaptureStdout();
        KnowledgeBase kb(dir.path());
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (expected) {
            EXPECT_EQ(out, "⚠️  Erreur chargement grille 20: " + *expected + "\n");
            // A fault near the end rejects the whole file: the entries read before it must not
            // stay in the board.
            EXPECT_EQ(kb.count(20), 0u);
        } else {
            EXPECT_EQ(out, "📚 Grille 20: " + std::to_string(whole.size()) + " séquences\n");
            // Has to stop the test on a mismatch, since the loop below indexes the snapshot by
            // positions of the reference board.
            ASSERT_EQ(kb.count(20), whole.size());
            const auto snap = kb.grid_snapshot(20);
            // Compares a sample, 0, 997, 1994 and so on up to 69790, which makes 71 entries spread
            // over the whole board.
            for (std::size_t i = 0; i < whole.size(); i += 997) {
                EXPECT_EQ(snap[i].first, whole.key(i));
                EXPECT_EQ(snap[i].second.to_json(), whole.entry(i).to_json());
            }
        }
    }
}

// The window moving through the text at every entry boundary: the same board, or the same
// failure, as from the whole text.
TEST(KnowledgeSaves, SmallWindowsReadAsTheWholeText) {
    kb::Board board;
    for (int i = 0; i < 200; ++i) {
        kb::Slot s;
        s.outcome = static_cast<tolvane::Outcome>(i % 3);
        s.confidence = i % 2 ? 1.0 : 0.5;
        s.timestamp = 1734265804.5 + i;
        s.shape = kb::Slot::USUAL;
        board.put("4-" + std::to_string(i), s);
    }
    std::string text;
    kb::write_file(board, 20, text);
    const std::size_t mid = text.find("\"4-100\"");
    // Insertions at mid go just before the key "4-100", so a member followed by a comma keeps the
    // JSON valid. Cutting three characters from the end turns the final "200", line break and
    // brace into a bare "20", leaving the document unclosed.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"usual entries", text},
        {"a general entry and another member",
         text.substr(0, mid) + "\"x\": {\"depth\": 3, \"odd\": [1, {\"a\": null}]},\n    " +
             text.substr(mid)},
        {"a fault in the middle", text.substr(0, mid) + "\"x\": {\"outcome\": tru}, " +
                                      text.substr(mid)},
        {"cut short", text.substr(0, text.size() - 3)},
        {"data after the document", text + "\n\n  {}"},
        {"white space wider than the window before, between and after the entries",
         std::string(5000, ' ') + text.substr(0, mid) + std::string(3000, '\n') +
             text.substr(mid) + std::string(7000, '\t')},
        {"a fault after lines of white space",
         text.substr(0, mid) + std::string(2500, '\n') + "  ?" + text.substr(mid)},
        {"an entry larger than the window",
         text.substr(0, mid) + "\"big\": {\"note\": \"" + std::string(9000, 'z') + "\"},\n    " +
             text.substr(mid)},
        {"a number member at every place of the window",
         "{\"grid_size\": 20, \"total_sequences\": 123456789012, \"sequences\": {}, \"n\": [" +
             [] {
                 std::string n;
                 // The numbers grow from one digit to nine, so their starts shift against the
                 // window's edge and some get split by it. The largest, 699 * 1000003, still fits
                 // an int.
                 for (int i = 0; i < 700; ++i) n += std::to_string(1000003 * i) + ", ";
                 return n;
             }() +
             "7]}"},
        {"not an object after white space", std::string(5000, ' ') + "[1, 2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kb::Board whole;
        // Both readers get the same 5.0, so a difference between their results cannot come from
        // that argument.
        const std::optional<std::string> expected = kb::parse_file(c.content, 5.0, whole);
        std::string expected_text;
        if (!expected) kb::write_file(whole, 20, expected_text);
        for (const std::size_t window : {std::size_t{600}, std::size_t{1024}, std::size_t{4096}}) {
            SCOPED_TRACE(window);
            std::size_t at = 0;
            const kb::ReadMore more = [&](std::string& buf, std::size_t want, bool& eof) {
                const std::size_t n = std::min(want, c.content.size() - at);
                buf.append(c.content, at, n);
                at += n;
                // The end is reported only by a call that delivers nothing. The last bytes arrive
                // without it, so the parser must ask once more before it may treat the text as
                // complete.
                eof = n == 0;
                return std::optional<std::string>();
            };
            kb::Board streamed;
            const kb::ParseOutcome got =
                kb::parse_stream(more, c.content.size(), 5.0, streamed, window);
            if (expected) {
                // A fault is told at its line and column in the whole text.
                EXPECT_EQ(got.error, expected);
                continue;
            }
            // Stops here on an unexpected error. The message is evaluated only on failure, so the
            // empty optional is not dereferenced when all is well.
            ASSERT_FALSE(got.error) << *got.error;
            std::string streamed_text;
            kb::write_file(streamed, 20, streamed_text);
            // Boards are compared through their written form, which covers keys, order and values
            // in one check.
            EXPECT_EQ(streamed_text, expected_text);
        }
    }
}

// What the reader holds stays within its window, whatever the file holds besides the entries:
// white space is passed, and a file that is no knowledge file is left after its first bytes.
TEST(KnowledgeSaves, PaddingAndForeignFilesCostNoMoreThanTheWindow) {
    const std::string entry = R"("2": {"outcome": "win", "confidence": 1.0})";
    const std::size_t pad = 8 << 20;
    const struct {
        const char* what;
        std::string head;
        char fill;
        std::string tail;
        bool loads;
        std::size_t read_at_most;  // bytes taken from the source
    } cases[] = {
        {"white space before the document", "", ' ', "{\"sequences\": {" + entry + "}}", true, SIZE_MAX},
        {"white space between the entries", "{\"sequences\": {" + entry + ",", '\n',
         R"("4": {"outcome": "lose"}}})", true, SIZE_MAX},
        {"white space after the document", "{\"sequences\": {" + entry + "}}", '\t', "", true,
         SIZE_MAX},
        {"NUL bytes", "", '\0', "", false, 64 << 10},
        {"white space, then no object", "", ' ', "[]", false, SIZE_MAX},
    };
    // 65536 bytes, a 128th of the padding, so a reader that collected the white space would break
    // the limit at once.
    constexpr std::size_t window = 64 << 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t total = c.head.size() + pad + c.tail.size();
        std::size_t at = 0, largest = 0;
        // Makes up the text one byte at a time from head, fill and tail, so the padding never
        // exists as a string. At head.size() + pad it hands out tail[0].
        const kb::ReadMore more = [&](std::string& buf, std::size_t want, bool& eof) {
            for (std::size_t n = 0; n < want && at < total; ++n, ++at) {
                if (at < c.head.size()) {
                    buf.push_back(c.head[at]);
                } else if (at < c.head.size() + pad) {
                    buf.push_back(c.fill);
                } else {
                    buf.push_back(c.tail[at - c.head.size() - pad]);
                }
            }
            // Here the end is reported together with the last byte, unlike the source in the test
            // above. The parser has to accept both ways.
            eof = at == total;
            // Measured after the bytes are added and including what the parser had left in the
            // buffer, so it records the buffer at its fullest.
            largest = std::max(largest, buf.size());
            return std::optional<std::string>();
        };
        kb::Board board;
        const kb::ParseOutcome got = kb::parse_stream(more, total, 5.0, board, window);
        EXPECT_EQ(!got.error, c.loads) << got.error.value_or("");
        EXPECT_LE(largest, window);
        EXPECT_LE(at, c.read_at_most);
    }
}

// Running out of memory while reading says nothing of the text: the reader tells it apart
// from a fault of the file, wherever it happens, and leaves no entries behind.
TEST(KnowledgeSaves, AReadThatRunsOutOfMemoryIsNoFaultOfTheFile) {
    std::string text = "{\"sequences\": {";
    for (int i = 0; i < 400; ++i) {
        text += (i ? ",\n\"" : "\"") + std::to_string(i) + R"(": {"outcome": "win"})";
    }
    text += "}}";
    const struct {
        const char* what;
        std::size_t fail_after;  // calls of the source that succeed first
        bool fault_in_text;      // the text is faulty besides
    } cases[] = {
        {"at the first read", 0, false},
        {"among the entries", 3, false},
        {"before the fault of a faulty text", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last 200 bytes and puts a "?" there. The fault lies far behind what three
        // reads with a window of 600 reach, so memory runs out first.
        const std::string content = c.fault_in_text ? text.substr(0, text.size() - 200) + "?" : text;
        std::size_t at = 0, calls = 0;
        const kb::ReadMore more = [&](std::string& buf, std::size_t want, bool& eof) {
            // With fail_after 0 the first call throws, with 3 the fourth. Only that one call
            // throws, so a reader that carried on afterwards would get more text and not report
            // the failure.
            if (calls++ == c.fail_after) throw std::bad_alloc();
            const std::size_t n = std::min(want, content.size() - at);
            buf.append(content, at, n);
            at += n;
            eof = n == 0;
            return std::optional<std::string>();
        };
        kb::Board board;
        const kb::ParseOutcome got = kb::parse_stream(more, content.size(), 5.0, board, 600);
        EXPECT_TRUE(got.out_of_memory);
        EXPECT_EQ(got.error, "mémoire insuffisante");
        // After three good reads some entries may already have been stored, so the parser has to
        // clear the board before returning.
        EXPECT_TRUE(board.empty());
    }
}

TEST(KnowledgeSaves, BoardsLoadedSideBySideReportInTheirOrder) {
    TempDir dir;
    // Written from the largest board to the smallest, so the ascending order of the lines cannot
    // come from the order in which the files were made.
    write_boards(dir, {100, 50, 40, 30, 20});
    write_text(file_of(dir, 40), "not json");
    ::testing::internal::CaptureStdout();
    KnowledgeBase kb(dir.path());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find("⚠️")),
              "📚 Grille 20: 1 séquences\n📚 Grille 30: 1 séquences\n");
    EXPECT_NE(out.find("⚠️  Erreur chargement grille 40: "), std::string::npos) << out;
    // Takes what follows the line break after the warning, which also requires the warning to be a
    // single line between boards 30 and 50.
    EXPECT_EQ(out.substr(out.find("\n", out.find("⚠️")) + 1),
              "📚 Grille 50: 1 séquences\n📚 Grille 100: 1 séquences\n");
    // Board 40 is still listed although its file could not be read.
    EXPECT_EQ(kb.grid_sizes(), (std::vector<int>{20, 30, 40, 50, 100}));
}

}  // namespace
}  // namespace tolvane
