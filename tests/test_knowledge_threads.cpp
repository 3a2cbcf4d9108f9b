// The store used from the analyser's thread and the interface's thread at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "knowledge_file.hpp"
#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"

namespace tolvane {
namespace {

TEST(KnowledgeThreads, WritersReadersScansAndSavesTogether) {
    testing_kb::TempDir dir;
    KnowledgeBase kb(dir.path());
    // Stores the empty sequence, so the board starts with one entry. The last check asks for more
    // than 1 and thus proves that the analyser added some.
    kb.update(20, {}, "win", 1.0, 0);
    std::atomic<bool> done{false};
    std::thread analyser([&] {
        for (int i = 0; i < 300; ++i) {
            if (auto p = kb.find_unanalyzed_position(20, 4)) {
                // back() needs a sequence with at least one number in it.
                kb.update(20, *p, i % 2 ? "win" : "lose", i % 3 ? 1.0 : 0.5, 0, {p->back()});
            }
            kb.find_winning_children(20, {2});
            kb.find_losing_children(20, {});
            if (i % 50 == 0) kb.save();
        }
        done = true;
    });
    std::size_t last = 0;
    while (!done) {
        const auto snap = kb.grid_snapshot(20);
        // Entries are only added or replaced here, so a smaller snapshot than the one before would
        // mean a lost entry or a torn read.
        EXPECT_GE(snap.size(), last);
        last = snap.size();
        for (const auto& [key, e] : snap) {
            if (!e.outcome()) ADD_FAILURE() << key;
        }
        kb.get(20, {2});
        kb.count(20);
    }
    analyser.join();
    // Saves after the join, so nothing changes between this write and the comparison with the
    // reloaded store.
    kb.save();
    ::testing::internal::CaptureStdout();
    KnowledgeBase again(dir.path());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(again.count(20), kb.count(20));
    EXPECT_GT(again.count(20), 1u);
}

// Saves while entries keep coming: a reader of the knowledge file finds a whole file every
// time, one consistent state whose total matches its entries, never a part of a save.
TEST(KnowledgeThreads, ReadersOfTheFileSeeWholeSavesOnly) {
    testing_kb::TempDir dir;
    KnowledgeBase kb(dir.path());
    const auto file = dir.path() / "sequences_20.json";
    kb.update(20, {}, "win", 1.0, 0);
    kb.save();
    std::atomic<bool> done{false};
    std::thread analyser([&] {
        for (int i = 0; i < 200; ++i) {
            // The second number, i + 1, makes all 200 sequences distinct, so the board grows with
            // each step, up to 201 entries.
            kb.update(20, {2 * (i % 10 + 1), i + 1}, "lose", 1.0, 0, {i % 7 + 2});
            if (i % 20 == 0) kb.save();
        }
    });
    // A second thread saves at the same time, so two saves of one board can overlap.
    std::thread closer([&] {
        for (int i = 0; i < 20; ++i) kb.save();
    });
    // Waits for both writers in a thread of its own, which leaves the main thread free to read
    // until done is set.
    std::thread both([&] {
        analyser.join();
        closer.join();
        done = true;
    });
    std::size_t last = 1;
    int reads = 0;
    // Reads at least once even if the writers have already finished.
    while (!done || reads == 0) {
        const std::string text = testing_kb::read_text(file);
        kb::Board board;
        const auto err = kb::parse_file(text, 0.0, board);
        if (err) {
            ADD_FAILURE() << *err;
            // Leaves the loop but not the test: the thread must still be joined, as destroying a
            // joinable one ends the program.
            break;
        }
        const std::string total = "\"total_sequences\": " + std::to_string(board.size()) + "\n}";
        EXPECT_TRUE(text.ends_with(total)) << text.size();
        // An older state written over a newer one would show as a shrinking board.
        EXPECT_GE(board.size(), last);
        last = board.size();
        ++reads;
    }
    both.join();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sequences_20.json.tmp"));
}

}  // namespace
}  // namespace tolvane
