// Exact search on the hardest ordinary position, and best-move calls over random games.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "engine.hpp"
#include "engine_literal.hpp"

using namespace tolvane;

namespace {

const GameState HARD({14, 7}, 30);
constexpr int HARD_LIMIT = 5;

void BM_Board30_14_7_Fast(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(minimax_search(HARD, HARD_LIMIT));
}
BENCHMARK(BM_Board30_14_7_Fast)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Board30_14_7_Literal(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(literal::minimax_search(HARD, HARD_LIMIT));
}
BENCHMARK(BM_Board30_14_7_Literal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every position of random legal games on one board size.
std::vector<std::vector<int>> corpus(int n, int games) {
    std::mt19937 rng(static_cast<unsigned>(n) * 7919u);
    std::vector<std::vector<int>> out;
    for (int g = 0; g < games; ++g) {
        std::vector<int> moves;
        while (true) {
            const std::vector<int> legal = GameState(moves, n).get_all_legal_moves();
            if (legal.empty()) break;
            out.push_back(moves);
            moves.push_back(legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)]);
        }
    }
    return out;
}

// All calls of one pass over the corpus; `worst_ms` is the slowest single call seen, which
// includes whatever else the machine did meanwhile; `worst_position_ms` is the slowest
// position taken at its fastest pass, the figure of the position itself.
void BM_FindBestMove_RandomGames(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const auto positions = corpus(n, 200);
    double worst = 0;
    std::vector<double> fastest(positions.size(), 1e300);
    for (auto _ : st) {
        for (size_t i = 0; i < positions.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(find_best_move(n, positions[i], 1.0));
            const std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - start;
            worst = std::max(worst, ms.count());
            fastest[i] = std::min(fastest[i], ms.count());
        }
    }
    st.counters["positions"] = static_cast<double>(positions.size());
    st.counters["worst_ms"] = worst;
    st.counters["worst_position_ms"] = *std::max_element(fastest.begin(), fastest.end());
}
BENCHMARK(BM_FindBestMove_RandomGames)
    ->Arg(20)
    ->Arg(30)
    ->Arg(40)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
