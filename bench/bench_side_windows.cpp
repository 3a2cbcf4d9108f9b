// The statistics window over a long-running store: one board of 1,000,000 entries, the others
// empty. Measures the copy of the board, the figures counted on it, and the whole window
// opening (needs a display; skipped without one).
//
//   bench_side_windows [--entries=N] [google benchmark flags]

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "side_windows.hpp"
#include "tk_layer.hpp"

namespace {

namespace fs = std::filesystem;
using tolvane::KnowledgeBase;

constexpr int GRID = 100;
std::size_t g_entries = 1000000;
fs::path g_dir;
KnowledgeBase* g_kb = nullptr;

// Distinct positions of three moves; the store does not check them against the rules.
void fill() {
    std::string pattern = (fs::temp_directory_path() / "tolvane-bench-side-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_dir = pattern;
    g_kb = new KnowledgeBase(g_dir / "knowledge");
    for (std::size_t i = 0; i < g_entries; ++i) {
        const int a = static_cast<int>(i / 10000) + 1;
        const int b = static_cast<int>(i / 100 % 100) + 1;
        const int c = static_cast<int>(i % 100) + 1;
        const char* outcome = i % 3 == 0 ? "win" : i % 3 == 1 ? "lose" : "unknown";
        g_kb->update(GRID, {a, b, c}, outcome, i % 2 == 0 ? 1.0 : 0.5, 0);
    }
}

void BM_StatsSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        auto copy = g_kb->grid_snapshot(GRID);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["entries"] = static_cast<double>(g_kb->count(GRID));
}
BENCHMARK(BM_StatsSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatsFigures(benchmark::State& state) {
    for (auto _ : state) {
        tolvane::BoardStats stats = tolvane::board_stats(g_kb->grid_snapshot(GRID));
        benchmark::DoNotOptimize(stats.certain);
    }
}
BENCHMARK(BM_StatsFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the menu choice to the window drawn: five snapshots, the figures, the widgets.
void BM_StatsWindowOpen(benchmark::State& state) {
    std::unique_ptr<tolvane::TkApp> tk;
    try {
        tk = std::make_unique<tolvane::TkApp>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const std::string path = ".stats" + std::to_string(++n);
        tolvane::show_stats_window(*tk, g_kb, path);
        tk->update();
        state.PauseTiming();
        tk->call({"destroy", path});
        tk->update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatsWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0) {
            g_entries = std::stoul(argv[i] + 10);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    fill();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
