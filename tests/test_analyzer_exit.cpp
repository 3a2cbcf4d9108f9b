// The process-wide analyser is never destroyed and its thread may still be inside an engine
// call when the program ends: that end must be an ordinary exit with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "analyzer.hpp"
#include "engine.hpp"
#include "knowledge_base.hpp"
#include "test_analyzer_support.hpp"

namespace tolvane {
namespace {

enum ChildFailure { STOP_TOO_SHORT = 3, STOP_TOO_LONG, NOT_SAVED, ANSWERED_AFTER_STOP };

std::atomic<bool> engine_started{false};
std::atomic<bool> engine_may_end{false};  // never set

// A real engine kept busy for longer than any test: the step is mid-way when the process ends.
EngineResult endless_engine(int grid, const std::vector<int>& moves, double budget) {
    engine_started = true;
    while (!engine_may_end) find_best_move(20, {}, budget);
    return find_best_move(grid, moves, budget);
}

[[noreturn]] void run_child(const std::filesystem::path& dir, bool stop_first) {
    alarm(30);  // a hang ends the child by a signal, which the parent reports
    auto* kb = new KnowledgeBase(dir);
    kb->update(50, {2}, "unknown", 0.5, 0);
    auto* analyzer = new ContinuousAnalyzer(*kb, endless_engine);
    while (!engine_started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (stop_first) {
        const auto start = std::chrono::steady_clock::now();
        analyzer->stop();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took < 1.9) std::exit(STOP_TOO_SHORT);
        if (took > 4.0) std::exit(STOP_TOO_LONG);
        if (!std::filesystem::exists(dir / "sequences_50.json")) std::exit(NOT_SAVED);
        if (analyzer->request_move(50, {2}, 0.05).has_value()) std::exit(ANSWERED_AFTER_STOP);
    }
    std::exit(0);  // static destructors run while the analyser thread is still busy
}

TEST(AnalyzerProcessEnd, ExitWhileTheAnalyserIsMidStepEndsWithStatusZero) {
    for (const bool stop_first : {false, true}) {
        SCOPED_TRACE(stop_first ? "after stop, which gives up waiting after 2 s" : "without stop");
        testing_ai::TempDir dir;
        engine_started = false;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) run_child(dir.path(), stop_first);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
}  // namespace tolvane
