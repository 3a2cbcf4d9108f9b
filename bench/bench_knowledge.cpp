// The knowledge base at the scale of a long-running analyser: one board of 1,000,000 entries
// (about 175 MB on disk). The file is generated in a temporary directory at start.
//
//   bench_knowledge [--entries=N] [google benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "knowledge_base.hpp"
#include "knowledge_file.hpp"
#include "rules.hpp"

namespace {

namespace fs = std::filesystem;
using tolvane::KnowledgeBase;

// Writes a synthetic store of board 100 to a temporary directory and times the knowledge base on
// it. main sets g_entries, then generate writes the current file and an older-form twin and
// collects g_sample; the benchmarks read these globals, so they have to run after it. Those that
// measure loading, memory or a fresh memo open their own KnowledgeBase. The others share one
// instance, loaded before the first timed loop that needs it, so an update made by one benchmark
// is seen by those after it.
constexpr int GRID = 100;
std::size_t g_entries = 1000000;
fs::path g_dir;
std::vector<std::vector<int>> g_sample;  // a few stored positions, for the child queries

// Resident set size in bytes.
long rss_bytes() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Positions of board 100 in breadth-first order from the empty position, as the analyser's
// scan fills a store: every depth complete up to the last, which is partly filled.
void generate() {
    char tmpl[] = "/tmp/tolvane-kb-bench-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    g_dir = tmpl;
    tolvane::kb::Board board;
    board.reserve(g_entries);
    // The same positions as an older store wrote them: "depth" and no timestamp.
    tolvane::kb::Board older;
    older.reserve(g_entries);
    std::vector<std::vector<int>> layer{{}};
    double ts = 1734265804.123456;
    std::size_t n = 0;
    while (n < g_entries && !layer.empty()) {
        std::vector<std::vector<int>> next;
        for (const auto& moves : layer) {
            if (n == g_entries) break;
            const tolvane::GameState state(moves, GRID);
            const auto tree = state.available_moves();
            tolvane::kb::Slot s;
            s.outcome = static_cast<tolvane::Outcome>(n % 3);
            // Every fourth entry stays below certainty: n = 100 has n % 97 = 3 and gets 0.5 +
            // 3/200 = 0.515, and the highest remainder, 96, gives 0.98. The same entries get no
            // best moves, because nbest is n % 4 as well.
            s.confidence = n % 4 ? 1.0 : 0.5 + static_cast<double>(n % 97) / 200;
            s.timestamp = ts;
            ts += 0.0137;
            // A quarter without best moves (positions lost outright), the others with 1 to 3.
            const std::size_t nbest = n % 4;
            s.shape = nbest ? tolvane::kb::Slot::USUAL_WITH_BEST : tolvane::kb::Slot::USUAL;
            for (std::size_t k = 0; k < tree.size() && k < nbest; ++k) {
                s.best[s.nbest++] = static_cast<std::uint8_t>(tree[k]);
            }
            board.put(KnowledgeBase::position_key(moves), s);
            tolvane::kb::Slot o = s;
            // Three field codes are packed four bits apart, the first in the lowest bits. The
            // timestamp and best moves copied from s stay in the slot, but this shape does not
            // name them.
            o.shape = tolvane::kb::Slot::OUTCOME | tolvane::kb::Slot::CONFIDENCE << 4 |
                      tolvane::kb::Slot::DEPTH << 8;
            older.put(KnowledgeBase::position_key(moves), o);
            // Spreads the sample over the whole store: with 1,000,000 entries n hits 0, 100003 and
            // so on to 900027, ten positions. The first entry is among them, so one entry is
            // enough for a non-empty sample.
            if (n % 100003 == 0) g_sample.push_back(moves);
            ++n;
            // Children past the wanted total would never be stored, so no parent adds more once
            // next is that large; the check comes before a parent's moves, so the last parent may
            // overshoot.
            if (next.size() < g_entries) {
                for (int m : tree) {
                    auto child = moves;
                    child.push_back(m);
                    next.push_back(std::move(child));
                }
            }
        }
        layer = std::move(next);
    }
    std::string text;
    tolvane::kb::write_file(board, GRID, text);
    std::ofstream(g_dir / "sequences_100.json", std::ios::binary) << text;
    text.clear();
    tolvane::kb::write_file(older, GRID, text);
    fs::create_directories(g_dir / "older");
    std::ofstream(g_dir / "older" / "sequences_100.json", std::ios::binary) << text;
}

// The console lines of the store go nowhere during the runs.
struct Quiet {
    // Works because sink is declared before old and so is built first. The destructor puts the old
    // buffer back before sink goes away, so std::cout never points at a dead buffer.
    Quiet() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(old); }
    std::ostringstream sink;
    std::streambuf* old;
};

// kb is declared after q and destroyed before it, within the iteration: the time covers the
// release of the entries as well as the load, and console output from either is swallowed.
void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        Quiet q;
        KnowledgeBase kb(g_dir);
        benchmark::DoNotOptimize(kb.count(GRID));
    }
    state.counters["entries"] = static_cast<double>(g_entries);
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(g_dir / "sequences_100.json")) / 1e6;
}

void BM_MemoryPerEntry(benchmark::State& state) {
    for (auto _ : state) {
        // Freed pages still held by the allocator would be reused by the load and hide part of its
        // cost, so they go back to the system before each reading.
        malloc_trim(0);
        const long before = rss_bytes();
        // uordblks leaves out large blocks that the allocator maps directly, so hblkhd is added to
        // count them.
        const auto heap_before = mallinfo2().uordblks + mallinfo2().hblkhd;
        Quiet q;
        KnowledgeBase kb(g_dir);
        malloc_trim(0);
        const long after = rss_bytes();
        const auto heap_after = mallinfo2().uordblks + mallinfo2().hblkhd;
        state.counters["rss_bytes_per_entry"] =
            static_cast<double>(after - before) / static_cast<double>(kb.count(GRID));
        state.counters["heap_bytes_per_entry"] =
            (static_cast<double>(heap_after) - static_cast<double>(heap_before)) /
            static_cast<double>(kb.count(GRID));
    }
}

// Entries in the older form are brought up to date on load and stay compact.
void BM_LoadOlderFile(benchmark::State& state) {
    for (auto _ : state) {
        malloc_trim(0);
        const long before = rss_bytes();
        Quiet q;
        KnowledgeBase kb(g_dir / "older");
        malloc_trim(0);
        state.counters["rss_bytes_per_entry"] =
            static_cast<double>(rss_bytes() - before) / static_cast<double>(kb.count(GRID));
    }
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(g_dir / "older" / "sequences_100.json")) / 1e6;
}

KnowledgeBase& shared_store() {
    static KnowledgeBase* kb = [] {
        Quiet q;
        return new KnowledgeBase(g_dir);
    }();
    return *kb;
}

void BM_Save(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    for (auto _ : state) kb.save();
}

void BM_FindUnanalyzedFreshMemo(benchmark::State& state) {
    for (auto _ : state) {
        // A search raises the store's memo, so each iteration needs a newly loaded store; loading
        // it, and freeing it below, are kept out of the time.
        state.PauseTiming();
        auto kb = [] {
            Quiet q;
            return std::make_unique<KnowledgeBase>(g_dir);
        }();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kb->find_unanalyzed_position(GRID, 6));
        state.counters["memo_after"] = kb->min_depth(GRID);
        state.PauseTiming();
        kb.reset();
        state.ResumeTiming();
    }
}

void BM_FindUnanalyzedWarmMemo(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    kb.find_unanalyzed_position(GRID, 6);
    for (auto _ : state) benchmark::DoNotOptimize(kb.find_unanalyzed_position(GRID, 6));
}

void BM_WinningChildren(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kb.find_winning_children(GRID, g_sample[i++ % g_sample.size()]));
    }
}

void BM_LosingChildren(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kb.find_losing_children(GRID, g_sample[i++ % g_sample.size()]));
    }
}

void BM_Get(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(kb.get(GRID, g_sample[i++ % g_sample.size()]));
}

void BM_UpdateExisting(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    std::size_t i = 0;
    for (auto _ : state) {
        kb.update(GRID, g_sample[i++ % g_sample.size()], "win", 1.0, 0, {3, 5});
    }
}

void BM_Snapshot(benchmark::State& state) {
    KnowledgeBase& kb = shared_store();
    for (auto _ : state) benchmark::DoNotOptimize(kb.grid_snapshot(GRID));
}

// Registration order is running order by default: memory is measured first, before shared_store
// fills the heap. Fixed iteration counts keep the library from repeating the slow runs to reach
// its minimum time.
BENCHMARK(BM_MemoryPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOlderFile)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUnanalyzedFreshMemo)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUnanalyzedWarmMemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinningChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LosingChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateExisting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snapshot)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0) {
            g_entries = std::stoul(argv[i] + 10);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    generate();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Any value of the variable, even an empty one, keeps the directory. Passing ec makes a failed
    // removal silent instead of an exception.
    if (!std::getenv("TOLVANE_BENCH_KEEP")) fs::remove_all(g_dir, ec);
    return 0;
}
