// The background analyser with the production engine.
//
//   CertainAnswer/<store size>: a request for a certain stored position of board 20, the
//     analyser idle (the store, filled breadth-first without the empty position, gives the
//     scan nothing).
//     Time per iteration is the caller's round trip; "take_to_answer_us" is the time from the
//     analyser taking the request to delivering the answer.
//   ReplyAfterCertain/<thinking time>: the player replies 50 ms after a certain answer, while
//     the analyser explores with the rest of that answer's thinking time; time per iteration
//     is the wait for the answer to the reply (the reply goes to the engine).
//   FreeMode/<board>/<store size>: positions stored per second by free mode over 3 s, from a
//     store filled breadth-first from the empty position; "engine_share" is the part of that
//     time spent in the engine (the rest: scans, lookups, the loop's pauses; saves come at
//     most once a minute).
//   Scan/<board>/<store size>, Save/<board>/<store size>: the two other costs of one position
//     (a save of one changed board).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analyzer.hpp"
#include "engine.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using Clock = std::chrono::steady_clock;

using test_support::TempDir;

// Stores `count` positions of `grid` in breadth-first order from the empty position (which
// is left out unless `with_root`): every depth complete but the last, as free mode leaves it.
void fill_breadth_first(KnowledgeBase& kb, int grid, std::size_t count, bool with_root) {
    std::vector<std::vector<int>> layer = {{}};
    std::size_t stored = 0;
    std::size_t generated = 1;
    while (stored < count && !layer.empty()) {
        std::vector<std::vector<int>> next;
        for (const auto& p : layer) {
            if (stored >= count) break;
            if (!p.empty() || with_root) {
                kb.update(grid, p, "unknown", 0.5, 0);
                ++stored;
            }
            for (int m : GameState(p, grid).available_moves()) {
                if (generated >= count + 1) break;  // enough positions for the store
                auto child = p;
                child.push_back(m);
                next.push_back(std::move(child));
                ++generated;
            }
        }
        layer = std::move(next);
    }
}

// Board 20 holds only 28,113 positions reachable by tree moves. A larger store for board 20
// keeps half of them there (so that free mode still finds work) and the rest on board 100:
// every save writes all boards, and the scan of board 20 reads only its own keys.
constexpr std::size_t BOARD_20_SHARE = 14000;

std::size_t total_entries(const KnowledgeBase& kb) {
    std::size_t n = 0;
    for (int g : kb.grid_sizes()) n += kb.count(g);
    return n;
}

void build_store(KnowledgeBase& kb, int grid, std::size_t size, bool with_root = true) {
    if (grid == 20 && size > BOARD_20_SHARE) {
        fill_breadth_first(kb, 20, BOARD_20_SHARE, with_root);
        fill_breadth_first(kb, 100, size - BOARD_20_SHARE, with_root);
    } else {
        // Free mode needs the empty position to start from: "0" is the root alone.
        fill_breadth_first(kb, grid, with_root ? std::max<std::size_t>(size, 1) : size, with_root);
    }
}

void CertainAnswer(benchmark::State& state) {
    TempDir dir;
    KnowledgeBase kb(dir.path());
    build_store(kb, 20, static_cast<std::size_t>(state.range(0)), false);
    const std::vector<int> position = {2, 1};
    kb.update(20, position, "win", 1.0, 0, {19, 17, 13, 11});
    for (int p : {11, 13, 17, 19}) kb.update(20, {2, 1, p}, "lose", 1.0, 0);
    // Without the empty position in the store free mode has nothing to study: the analyser
    // idles between requests.
    ContinuousAnalyzer analyzer(kb);
    double taken_to_answer = 0;
    double worst = 0;
    for (auto _ : state) {
        const std::optional<int> move = analyzer.request_move(20, position, 0.2);
        if (!move) state.SkipWithError("no answer");
        const double s = analyzer.last_answer_seconds();
        taken_to_answer += s;
        worst = std::max(worst, s);
    }
    state.counters["take_to_answer_us"] =
        benchmark::Counter(taken_to_answer * 1e6 / static_cast<double>(state.iterations()));
    state.counters["worst_take_to_answer_us"] = worst * 1e6;
    state.counters["store"] = static_cast<double>(total_entries(kb));
    analyzer.stop();
}
BENCHMARK(CertainAnswer)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void ReplyAfterCertain(benchmark::State& state) {
    const double budget = static_cast<double>(state.range(0));
    TempDir dir;
    KnowledgeBase kb(dir.path());
    // Board 30 gives the exploration something to study.
    build_store(kb, 30, 2000);
    kb.update(20, {}, "win", 1.0, 0, {4});
    ContinuousAnalyzer analyzer(kb);
    const std::vector<int> replies = {8, 12, 16, 20, 2, 1};
    std::size_t i = 0;
    double worst = 0;
    for (auto _ : state) {
        if (analyzer.request_move(20, {}, budget) != 4) state.SkipWithError("no certain answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto posted = Clock::now();
        const std::optional<int> move =
            analyzer.request_move(20, {4, replies[i++ % replies.size()]}, budget);
        const double waited = std::chrono::duration<double>(Clock::now() - posted).count();
        if (!move) state.SkipWithError("no answer to the reply");
        state.SetIterationTime(waited);
        worst = std::max(worst, waited);
    }
    state.counters["worst_wait_ms"] = worst * 1e3;
    analyzer.stop();
}
BENCHMARK(ReplyAfterCertain)
    ->Arg(10)
    ->Arg(30)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void FreeMode(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        TempDir dir;
        KnowledgeBase kb(dir.path());
        build_store(kb, grid, size);
        const std::size_t before = total_entries(kb);
        std::atomic<long long> engine_ns{0};
        std::atomic<long long> engine_calls{0};
        const auto timed_engine = [&](int g, const std::vector<int>& moves, double budget) {
            const auto start = Clock::now();
            EngineResult r = find_best_move(g, moves, budget);
            engine_ns +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            ++engine_calls;
            return r;
        };
        const auto start = Clock::now();
        auto analyzer = std::make_unique<ContinuousAnalyzer>(kb, timed_engine);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::size_t stored = total_entries(kb) - before;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        analyzer.reset();  // finishes the step in progress
        state.SetIterationTime(elapsed);
        state.counters["positions_per_s"] = static_cast<double>(stored) / elapsed;
        state.counters["engine_share"] = static_cast<double>(engine_ns.load()) * 1e-9 / elapsed;
        state.counters["engine_ms_per_call"] = engine_calls
                                                   ? static_cast<double>(engine_ns.load()) * 1e-6 /
                                                         static_cast<double>(engine_calls.load())
                                                   : 0.0;
        state.counters["store"] = static_cast<double>(before);
    }
}
BENCHMARK(FreeMode)
    ->ArgsProduct({{20, 100}, {0, 100000, 1000000}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The analyser's search for its next position: ten growing depths from the memo up.
void Scan(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    TempDir dir;
    KnowledgeBase kb(dir.path());
    build_store(kb, grid, static_cast<std::size_t>(state.range(1)));
    const auto scan = [&] {
        const int first = std::max(kb.min_depth(grid), 6);
        for (int d = first; d < first + 10; ++d) {
            if (auto p = kb.find_unanalyzed_position(grid, d)) return p;
        }
        return std::optional<std::vector<int>>();
    };
    scan();  // the first scan raises the memo to the frontier
    for (auto _ : state) benchmark::DoNotOptimize(scan());
    state.counters["store"] = static_cast<double>(total_entries(kb));
    state.counters["memo"] = kb.min_depth(grid);
}
BENCHMARK(Scan)->ArgsProduct({{20, 100}, {0, 100000, 1000000}})->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    TempDir dir;
    KnowledgeBase kb(dir.path());
    build_store(kb, grid, static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        // A save writes only the boards that changed.
        kb.update(grid, {}, "unknown", 0.5, 0);
        kb.save();
    }
    state.counters["store"] = static_cast<double>(total_entries(kb));
    double bytes = 0;
    for (const auto& f : fs::directory_iterator(dir.path())) {
        bytes += static_cast<double>(f.file_size());
    }
    state.counters["files_MB"] = bytes / 1e6;
}
BENCHMARK(Save)->ArgsProduct({{20, 100}, {0, 100000, 1000000}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
