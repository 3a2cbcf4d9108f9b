// Exact search on the hardest ordinary position; best-move calls (new and old choice) and the
// exact value over random games.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "engine.hpp"
#include "engine_literal.hpp"
#include "exact_value.hpp"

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
// includes whatever else the machine did meanwhile; `median_position_ms` and
// `worst_position_ms` take each position at its fastest pass, the figures of the positions.
template <class Call>
void time_random_games(benchmark::State& st, Call call) {
    const int n = static_cast<int>(st.range(0));
    const auto positions = corpus(n, 200);
    double worst = 0;
    std::vector<double> fastest(positions.size(), 1e300);
    for (auto _ : st) {
        for (size_t i = 0; i < positions.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            call(n, positions[i]);
            const std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - start;
            worst = std::max(worst, ms.count());
            fastest[i] = std::min(fastest[i], ms.count());
        }
    }
    st.counters["positions"] = static_cast<double>(positions.size());
    st.counters["worst_ms"] = worst;
    std::sort(fastest.begin(), fastest.end());
    st.counters["median_position_ms"] = fastest[fastest.size() / 2];
    st.counters["worst_position_ms"] = fastest.back();
}

void BM_FindBestMove_RandomGames(benchmark::State& st) {
    time_random_games(st, [](int n, const std::vector<int>& moves) {
        benchmark::DoNotOptimize(find_best_move(n, moves, 1.0));
    });
}

// The old choice (depth-limited search and heuristic alone), for comparison.
void BM_SearchBestMove_RandomGames(benchmark::State& st) {
    time_random_games(st, [](int n, const std::vector<int>& moves) {
        benchmark::DoNotOptimize(search_best_move(n, moves, 1.0));
    });
}

void BM_ExactValue_RandomGames(benchmark::State& st) {
    time_random_games(st, [](int n, const std::vector<int>& moves) {
        benchmark::DoNotOptimize(exact_value(GameState(moves, n)));
    });
}

// The five boards of the game, in milliseconds.
void on_every_board(benchmark::internal::Benchmark* b) {
    for (int n : {20, 30, 40, 50, 100}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FindBestMove_RandomGames)->Apply(on_every_board);
BENCHMARK(BM_SearchBestMove_RandomGames)->Apply(on_every_board);
BENCHMARK(BM_ExactValue_RandomGames)->Apply(on_every_board);

}  // namespace

BENCHMARK_MAIN();
