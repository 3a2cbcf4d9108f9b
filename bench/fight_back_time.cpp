// How long the computer takes to choose its move in lost positions of random games: the whole
// turn as the analyser takes it (exact value, search, fight back), per board, as a separate
// process. `build/bench/fight_back_time [BOARD...] [--positions N] [--budget S] [--seed S]`:
// one line per board with the median, the 90th percentile and the worst, in seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "exact_value.hpp"
#include "move_choice.hpp"

using namespace tolvane;

namespace {

// A lost position with a choice from each of `count` random games (moves drawn among the legal
// ones other than 1, the cut drawn along the game).
std::vector<std::vector<int>> lost_positions(int n, int count, std::mt19937& rng) {
    std::vector<std::vector<int>> out;
    while (static_cast<int>(out.size()) < count) {
        std::vector<int> game;
        for (;;) {
            const GameState s(game, n);
            const std::vector<int> legal = s.get_all_legal_moves();
            if (legal.empty()) break;
            std::vector<int> plain;
            for (int m : legal) {
                if (m != 1) plain.push_back(m);
            }
            if (plain.empty()) plain = legal;
            game.push_back(plain[std::uniform_int_distribution<std::size_t>(0, plain.size() - 1)(rng)]);
        }
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, game.size() - 1)(rng);
        std::vector<int> moves(game.begin(), game.begin() + static_cast<long>(cut));
        const GameState s(moves, n);
        if (s.get_all_legal_moves().size() < 2) continue;
        if (exact_value(s).outcome != Outcome::lose) continue;
        out.push_back(moves);
    }
    return out;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> boards;
    int positions = 300;
    double budget = 5.0;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--positions" && i + 1 < argc) {
            positions = std::atoi(argv[++i]);
        } else if (a == "--budget" && i + 1 < argc) {
            budget = std::atof(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            boards.push_back(std::atoi(argv[i]));
        }
    }
    if (boards.empty()) boards = {20, 30, 40, 50};
    std::printf("thinking time %.1f s, %d lost positions of random games per board\n", budget,
                positions);
    for (int n : boards) {
        std::mt19937 rng(seed + static_cast<unsigned>(n));
        std::vector<double> seconds;
        for (const auto& moves : lost_positions(n, positions, rng)) {
            TurnRequest turn;
            turn.grid = n;
            turn.moves = moves;
            turn.budget = budget;
            turn.start = std::chrono::steady_clock::now();
            const TurnChoice choice = choose_move(turn, {});
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                            turn.start)
                                  .count());
            if (!choice.move) return 1;
        }
        std::printf("board %d: median %.4f s, 90%% %.4f s, worst %.4f s\n", n,
                    quantile(seconds, 0.5), quantile(seconds, 0.9),
                    *std::max_element(seconds.begin(), seconds.end()));
    }
    return 0;
}
