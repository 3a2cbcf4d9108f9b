// The store used from the analyser's thread and the interface's thread at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "knowledge_base.hpp"
#include "knowledge_test_util.hpp"

namespace tolvane {
namespace {

TEST(KnowledgeThreads, WritersReadersScansAndSavesTogether) {
    testing_kb::TempDir dir;
    KnowledgeBase kb(dir.path());
    kb.update(20, {}, "win", 1.0, 0);
    std::atomic<bool> done{false};
    std::thread analyser([&] {
        for (int i = 0; i < 300; ++i) {
            if (auto p = kb.find_unanalyzed_position(20, 4)) {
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
        EXPECT_GE(snap.size(), last);
        last = snap.size();
        for (const auto& [key, e] : snap) {
            if (!e.outcome()) ADD_FAILURE() << key;
        }
        kb.get(20, {2});
        kb.count(20);
    }
    analyser.join();
    kb.save();
    ::testing::internal::CaptureStdout();
    KnowledgeBase again(dir.path());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(again.count(20), kb.count(20));
    EXPECT_GT(again.count(20), 1u);
}

}  // namespace
}  // namespace tolvane
