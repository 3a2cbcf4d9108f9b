// Board 100 early in the game, where no plain search reaches the end: games played out from
// lost positions of random games, the computer choosing as in play (the move choice within the
// thinking time) or by another rule, against opponents that keep to a winning move with
// probability 0.5, 0.75, 0.9 (else a random move that does not win) or play at random. The
// share of games the computer turns around, per rule and opponent. The opponents' winning moves
// come from the exact value (judged against a plain search on every board the search reaches).
//
//   build/bench/fight_back_games [--positions N] [--budget S] [--threads T] [--board N]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exact_value.hpp"
#include "move_choice.hpp"

using namespace tolvane;

namespace {

struct Opponent {
    const char* name;
    double keeps;  // below 0: uniformly random
};
const Opponent OPPONENTS[] = {{"level 1", 0.5}, {"level 2", 0.75}, {"level 3", 0.9}, {"random", -1}};
enum class Rule { fights_back, fewest_replies, random_move };
const char* const RULE_NAMES[] = {"fights back (the game's choice)", "fewest winning replies (before)",
                                  "a random legal move"};

template <class T>
const T& pick(const std::vector<T>& v, std::mt19937_64& rng) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

// The computer, lost, to move first after `moves`: true when the game turns around.
bool turns_around(int n, std::vector<int> moves, Rule rule, const Opponent& o, double budget,
                  std::mt19937_64& rng) {
    for (;;) {
        const GameState mine(moves, n);
        const std::vector<int> legal = mine.get_all_legal_moves();
        if (legal.empty()) return false;
        const ExactValue v = exact_value(mine);
        if (v.outcome == Outcome::win) return true;  // the computer keeps a won position
        int m;
        if (rule == Rule::fights_back) {
            TurnRequest t;
            t.grid = n;
            t.moves = moves;
            t.budget = budget;
            t.start = std::chrono::steady_clock::now();
            m = *choose_move(t, {}).move;
        } else if (rule == Rule::fewest_replies) {
            m = pick(v.resisting_moves, rng);
        } else {
            m = pick(legal, rng);
        }
        moves.push_back(m);
        const GameState theirs(moves, n);
        const std::vector<int> replies = theirs.get_all_legal_moves();
        if (replies.empty()) return true;
        const ExactValue w = exact_value(theirs);
        std::vector<int> other;
        for (int r : replies) {
            if (!std::binary_search(w.winning_moves.begin(), w.winning_moves.end(), r)) other.push_back(r);
        }
        int r;
        if (o.keeps < 0) {
            r = pick(replies, rng);
        } else if (other.empty() || std::uniform_real_distribution<double>(0, 1)(rng) < o.keeps) {
            r = pick(w.winning_moves, rng);
        } else {
            r = pick(other, rng);
        }
        moves.push_back(r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int n = 100, positions = 60, threads = 4;
    double budget = 0.5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--positions") positions = std::atoi(argv[i + 1]);
        if (a == "--budget") budget = std::atof(argv[i + 1]);
        if (a == "--threads") threads = std::atoi(argv[i + 1]);
        if (a == "--board") n = std::atoi(argv[i + 1]);
    }
    // Lost positions of the first half of random games.
    std::mt19937_64 rng(7);
    std::vector<std::vector<int>> starts;
    while (static_cast<int>(starts.size()) < positions) {
        std::vector<int> game;
        for (;;) {
            std::vector<int> legal = GameState(game, n).get_all_legal_moves();
            if (legal.empty()) break;
            std::erase(legal, 1);
            if (legal.empty()) break;
            game.push_back(pick(legal, rng));
        }
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, game.size() / 2)(rng);
        std::vector<int> moves(game.begin(), game.begin() + static_cast<long>(cut));
        const GameState s(moves, n);
        if (s.get_all_legal_moves().size() < 2 || exact_value(s).outcome != Outcome::lose) continue;
        starts.push_back(moves);
    }
    std::printf("board %d, %d lost positions of the first half of random games, thinking time %.2f s\n",
                n, positions, budget);
    for (int rule = 0; rule < 3; ++rule) {
        for (const Opponent& o : OPPONENTS) {
            std::atomic<int> next{0}, won{0};
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) {
                pool.emplace_back([&, t] {
                    std::mt19937_64 r(1000 + static_cast<unsigned>(t));
                    for (int i; (i = next++) < positions;) {
                        won += turns_around(n, starts[static_cast<std::size_t>(i)], static_cast<Rule>(rule), o, budget, r);
                    }
                });
            }
            for (auto& th : pool) th.join();
            std::printf("  %-32s vs %-8s turned around %.3f (%d of %d)\n", RULE_NAMES[rule], o.name,
                        static_cast<double>(won) / positions, won.load(), positions);
            std::fflush(stdout);
        }
    }
    return 0;
}
