// Puzzles judged from outside: every puzzle of many seeds per board and grade held against the
// plain solver of tests/brute_force.hpp (legal game, won for the side to move, winning moves,
// grade) where it finishes, the mean share of winning moves per grade, and the time to make a
// puzzle (median and worst, over the first thousand seeds on one thread). Then one thread per
// board for the checks.
//
//   puzzle_check [--seeds N] [--budget POSITIONS] [--unplayed K] [--follow POSITIONS]
//   (default 10000 seeds; the solver asked with a budget of 100000 positions, on boards 20 to 40
//   always, on the larger ones where at most K = 40 numbers are unplayed; elsewhere the plans
//   followed up to 20000 positions each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "puzzle_check.hpp"

using namespace tolvane;

namespace {

struct Row {
    puzzle_check::Counts counts;
    long long missing = 0;  // seeds that gave no puzzle
    std::vector<double> ms;  // time to make a puzzle, on one thread with nothing else running
};

// Seeds timed per board and grade, before the checks start their threads.
constexpr std::uint64_t TIMED_SEEDS = 1000;

void run_board(int grid, std::uint64_t seeds, std::size_t budget, int unplayed,
               std::size_t follow, std::vector<Row>& rows) {
    brute::Solver solver(grid, budget);
    for (int grade = MIN_PUZZLE_GRADE; grade <= MAX_PUZZLE_GRADE; ++grade) {
        Row& row = rows[static_cast<std::size_t>(grade - MIN_PUZZLE_GRADE)];
        for (std::uint64_t seed = 0; seed < seeds; ++seed) {
            const auto p = make_puzzle(grid, grade, seed);
            if (!p) {
                ++row.missing;
                continue;
            }
            puzzle_check::check(*p, grid, grade, solver, row.counts,
                                grid <= 40 ? grid : unplayed, follow);
            if (solver.positions() > 4'000'000) solver.forget();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seeds = 10'000;
    std::size_t budget = 100'000;
    int unplayed = 40;
    std::size_t follow = 20'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seeds")) seeds = std::stoull(argv[i + 1]);
        if (!std::strcmp(argv[i], "--budget")) budget = std::stoull(argv[i + 1]);
        if (!std::strcmp(argv[i], "--unplayed")) unplayed = std::stoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--follow")) follow = std::stoull(argv[i + 1]);
    }
    std::vector<std::vector<Row>> rows(BOARD_SIZES.size(),
                                       std::vector<Row>(MAX_PUZZLE_GRADE - MIN_PUZZLE_GRADE + 1));
    for (std::size_t b = 0; b < BOARD_SIZES.size(); ++b) {
        for (int grade = MIN_PUZZLE_GRADE; grade <= MAX_PUZZLE_GRADE; ++grade) {
            auto& ms = rows[b][static_cast<std::size_t>(grade - MIN_PUZZLE_GRADE)].ms;
            for (std::uint64_t seed = 0; seed < std::min(seeds, TIMED_SEEDS); ++seed) {
                const auto start = std::chrono::steady_clock::now();
                make_puzzle(BOARD_SIZES[b], grade, seed);
                ms.push_back(std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
            }
        }
    }
    std::vector<std::thread> threads;
    for (std::size_t b = 0; b < BOARD_SIZES.size(); ++b) {
        threads.emplace_back(run_board, BOARD_SIZES[b], seeds, budget, unplayed, follow,
                             std::ref(rows[b]));
    }
    for (auto& t : threads) t.join();
    std::printf("%5s %5s %8s %8s %8s %8s %8s %10s %9s %9s\n", "board", "grade", "puzzles",
                "missing", "solved", "proved", "failed", "share", "median_ms", "worst_ms");
    long long failures = 0;
    for (std::size_t b = 0; b < BOARD_SIZES.size(); ++b) {
        for (std::size_t g = 0; g < rows[b].size(); ++g) {
            Row& r = rows[b][g];
            std::sort(r.ms.begin(), r.ms.end());
            const auto& c = r.counts;
            failures += c.failures + r.missing;
            std::printf("%5d %5zu %8lld %8lld %8lld %8lld %8lld %10.4f %9.3f %9.3f\n",
                        BOARD_SIZES[b], g + MIN_PUZZLE_GRADE, c.puzzles, r.missing, c.solved,
                        c.proved, c.failures,
                        c.puzzles ? c.share_sum / static_cast<double>(c.puzzles) : 0.0,
                        r.ms.empty() ? 0.0 : r.ms[r.ms.size() / 2],
                        r.ms.empty() ? 0.0 : r.ms.back());
            for (const std::string& f : c.failed) std::printf("  FAILED %s\n", f.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
