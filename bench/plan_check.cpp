// The plan judged from outside and timed: every plan of random games followed against every
// reply to the end by the plain solver (tests/plan_check.hpp), all positions on boards 20 and 30
// and the last plies on the larger boards; then the time of the pairs on board 100, median and
// worst, as a process of its own.
//
//   plan_check [--games N] [--from-end K] [--part check|time] [--every-move yes|no]
//   (default 300 games per board, the last 10 plies on boards 40 to 100, both parts, and the
//   plan after every legal move too, which proves the lost positions lost)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exact_value.hpp"
#include "plan_check.hpp"

using namespace tolvane;

namespace {

int check(int games, std::size_t from_end, bool every_move) {
    std::vector<plan_check::Counts> counts(BOARD_SIZES.size());
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t b = 0; b < BOARD_SIZES.size(); ++b) {
        threads.emplace_back([&, b] {
            const int n = BOARD_SIZES[b];
            std::mt19937_64 rng(1000 + static_cast<unsigned>(n));
            for (int g = 0; g < games; ++g) {
                const std::vector<int> game = plan_check::random_game(n, rng);
                const std::size_t first =
                    n <= 30 || game.size() < from_end ? 0 : game.size() - from_end;
                for (std::size_t k = first; k <= game.size(); ++k) {
                    const std::vector<int> moves(game.begin(),
                                                 game.begin() + static_cast<long>(k));
                    // The plain solver's value where it is cheap to ask: beyond board 30 it
                    // finishes only near the end, and the plans prove the rest.
                    plan_check::check_position(n, moves, 1'000'000, n <= 30 ? 300'000 : 30'000,
                                               every_move, counts[b]);
                }
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::fprintf(stderr, "board %d done after %.0f s\n", n, took.count());
        });
    }
    for (auto& t : threads) t.join();
    std::printf("%5s %10s %14s %12s %9s %9s %8s\n", "board", "plans", "lines", "positions",
                "too_long", "failures", "values");
    long long failures = 0;
    for (std::size_t b = 0; b < BOARD_SIZES.size(); ++b) {
        const auto& c = counts[b];
        failures += c.failures;
        std::printf("%5d %10lld %14.4g %12lld %9lld %9lld %8lld\n", BOARD_SIZES[b], c.positions,
                    c.lines, c.followed, c.too_long, c.failures, c.values);
        for (const std::string& f : c.failed) std::printf("  FAILED %s\n", f.c_str());
    }
    return failures == 0 ? 0 : 1;
}

void report(const char* what, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    std::printf("%-40s %7zu positions: median %7.1f us, 99%% %7.1f us, worst %7.1f us\n", what,
                us.size(), us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

// A loaded machine stops a process for milliseconds at times: each position is timed a few
// times and its fastest run kept, the cost of the work itself.
constexpr int REPEATS = 5;

template <class Work>
double fastest_of(int repeats, Work work) {
    double best = 1e300;
    std::size_t keep = 0;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        keep += work();
        best = std::min(best, std::chrono::duration<double, std::micro>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    if (keep == static_cast<std::size_t>(-1)) std::printf(" ");  // keeps the work
    return best;
}

void time_pairs(int games) {
    std::mt19937_64 rng(77);
    std::vector<double> pairs_us, plan_us;
    for (int g = 0; g < games; ++g) {
        const std::vector<int> game = plan_check::random_game(100, rng);
        for (std::size_t k = 0; k < game.size(); ++k) {
            const GameState state(std::vector<int>(game.begin(), game.begin() + static_cast<long>(k)),
                                  100);
            const ExactValue value = exact_value(state);
            const int move = value.outcome == Outcome::win ? value.winning_moves.front() : game[k];
            pairs_us.push_back(fastest_of(REPEATS, [&] { return plan_after(state, move).size(); }));
            if (value.outcome != Outcome::win) continue;
            plan_us.push_back(fastest_of(REPEATS, [&] { return plan_for(state).pairs.size(); }));
        }
    }
    report("board 100, pairs after a move", pairs_us);
    report("board 100, won position, whole plan", plan_us);
}

}  // namespace

int main(int argc, char** argv) {
    int games = 300;
    std::size_t from_end = 10;
    std::string part;
    bool every_move = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--games")) games = std::stoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--from-end")) from_end = std::stoul(argv[i + 1]);
        if (!std::strcmp(argv[i], "--part")) part = argv[i + 1];
        if (!std::strcmp(argv[i], "--every-move")) every_move = std::strcmp(argv[i + 1], "no");
    }
    int status = 0;
    if (part.empty() || part == "check") status = check(games, from_end, every_move);
    if (part.empty() || part == "time") time_pairs(games);
    return status;
}
