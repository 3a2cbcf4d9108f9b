// Checks of the computer's levels and of the game review, run as a program of its own
// (bench/learn_check.sh runs every step):
//
//   learn_check levels N SEED   per board, N won positions from random games that have a losing
//                               move too: how often each level's move keeps the win (judged by
//                               the plain solver from the rules where it finishes, by the exact
//                               value otherwise)
//   learn_check games N SEED    N recorded games per board, both sides at random levels, as
//                               lines {"grid": g, "moves": [...]} for `tolvane-engine review`
//   learn_check check           reads review lines and checks every mark against the plain
//                               solver; prints what it covered per board
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine.hpp"
#include "exact_value.hpp"
#include "random.hpp"
#include "levels.hpp"
#include "review.hpp"
#include "rules_solver.hpp"

namespace {

using tolvane::GameState;
using Json = nlohmann::ordered_json;

// Positions a solver may remember for one question; more and it gives no answer.
constexpr std::size_t SOLVER_BOUND = 3'000'000;

std::vector<int> legal(int grid, const std::vector<int>& moves) {
    return GameState(moves, grid).get_all_legal_moves();
}

// A random legal game, cut at a random length (a whole game when `whole`).
std::vector<int> random_game(int grid, std::mt19937_64& rng, bool whole) {
    std::vector<int> moves;
    for (auto l = legal(grid, moves); !l.empty(); l = legal(grid, moves)) {
        moves.push_back(l[std::uniform_int_distribution<std::size_t>(0, l.size() - 1)(rng)]);
    }
    if (whole) return moves;
    moves.resize(std::uniform_int_distribution<std::size_t>(0, moves.size())(rng));
    return moves;
}

// Whether the side to move after `moves` wins: the plain solver when it finishes within a
// small bound (`by_rules` set), the exact value otherwise.
bool side_to_move_wins(int grid, const std::vector<int>& moves, bool& by_rules) {
    tolvane::rules::Solver solver(grid, 20'000);
    if (const auto w = solver.wins(moves)) {
        by_rules = true;
        return *w;
    }
    by_rules = false;
    return tolvane::exact_value(GameState(moves, grid)).outcome == tolvane::Outcome::win;
}

int levels(int per_board, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    tolvane::seed_random(seed);
    for (int grid : tolvane::BOARD_SIZES) {
        std::array<int, 5> kept{};
        int by_rules = 0;
        int judged = 0;
        int found = 0;
        int no_choice = 0;
        while (found < per_board) {
            const std::vector<int> moves = random_game(grid, rng, false);
            const GameState state(moves, grid);
            if (state.is_finished()) continue;
            const tolvane::ExactValue value = tolvane::exact_value(state);
            if (value.outcome != tolvane::Outcome::win) continue;
            // Where every legal move wins no level can give the win away: those are counted
            // apart, and the shares are of the positions where a level has the choice.
            if (value.winning_moves.size() == state.get_all_legal_moves().size()) {
                ++no_choice;
                continue;
            }
            ++found;
            // The analyser's answer is the engine's move.
            const auto answer = tolvane::find_best_move(grid, moves, 1.0).move;
            for (int level = tolvane::MIN_LEVEL; level <= tolvane::MAX_LEVEL; ++level) {
                const int m = tolvane::move_at_level(state, *answer, level);
                std::vector<int> after = moves;
                after.push_back(m);
                bool rules = false;
                if (!side_to_move_wins(grid, after, rules)) ++kept[level];
                ++judged;
                by_rules += rules;
            }
        }
        Json row;
        row["grid"] = grid;
        row["won_positions"] = found;
        for (int level = tolvane::MIN_LEVEL; level <= tolvane::MAX_LEVEL; ++level) {
            row["level_" + std::to_string(level) + "_kept_percent"] =
                std::round(1000.0 * kept[level] / found) / 10.0;
            row["level_" + std::to_string(level) + "_table_percent"] =
                tolvane::level_keep_percent(level);
        }
        row["won_positions_without_a_losing_move"] = no_choice;
        row["judged_by_plain_solver_percent"] = std::round(1000.0 * by_rules / judged) / 10.0;
        std::cout << row.dump() << '\n' << std::flush;
    }
    return 0;
}

int games(int per_board, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    tolvane::seed_random(seed);
    for (int grid : tolvane::BOARD_SIZES) {
        for (int g = 0; g < per_board; ++g) {
            // Each side plays at a level of its own; a quarter of the games are purely random.
            const bool random_play = g % 4 == 3;
            const int levels[2] = {1 + static_cast<int>(rng() % 4), 1 + static_cast<int>(rng() % 4)};
            std::vector<int> moves;
            for (auto l = legal(grid, moves); !l.empty(); l = legal(grid, moves)) {
                int m = l[std::uniform_int_distribution<std::size_t>(0, l.size() - 1)(rng)];
                if (!random_play) {
                    const auto answer = tolvane::find_best_move(grid, moves, 1.0).move;
                    m = tolvane::move_at_level(GameState(moves, grid), *answer,
                                               levels[moves.size() % 2]);
                }
                moves.push_back(m);
            }
            std::cout << Json{{"grid", grid}, {"moves", moves}}.dump() << '\n';
        }
    }
    return 0;
}

int check() {
    struct Figures {
        long long games = 0, marks = 0, by_rules = 0, disagree = 0, wrong_first = 0;
    };
    std::map<int, Figures> figures;
    std::string line;
    while (std::getline(std::cin, line)) {
        const Json in = Json::parse(line);
        if (in.contains("error")) {
            std::cerr << "review refused a game: " << line << '\n';
            return 1;
        }
        const int grid = in["grid"];
        const std::vector<int> moves = in["moves"];
        const Json& marks = in["marks"];
        Figures& f = figures[grid];
        ++f.games;
        if (marks.size() != moves.size()) ++f.disagree;
        tolvane::rules::Solver solver(grid, SOLVER_BOUND);
        std::array<std::optional<std::size_t>, 2> first;
        bool first_known = true;
        f.marks += static_cast<long long>(marks.size());
        // From the end back: positions near the end are small, and once one is too large for
        // the plain solver the earlier ones are larger still.
        for (std::size_t i = std::min(moves.size(), marks.size()); i-- > 0;) {
            const std::vector<int> before(moves.begin(), moves.begin() + static_cast<long>(i));
            const auto winning = solver.winning_moves(before);
            if (!winning) {
                first_known = false;
                break;
            }
            ++f.by_rules;
            const bool won = !winning->empty();
            const bool keeps =
                std::find(winning->begin(), winning->end(), moves[i]) != winning->end();
            const std::string expected = !won ? "lost" : keeps ? "kept" : "gave_away";
            if (marks[i]["mark"] != expected || marks[i]["winning"] != *winning ||
                marks[i]["move"] != moves[i]) {
                ++f.disagree;
                std::cerr << "disagreement at move " << i << ": " << line << '\n';
            }
            if (expected == "gave_away") first[i % 2] = i;  // going back: the earliest stays
        }
        if (first_known) {
            auto index = [](const std::optional<std::size_t>& i) { return i ? Json(*i) : Json(nullptr); };
            if (in["first_mistakes"] != Json{{"first", index(first[0])}, {"second", index(first[1])}}) {
                ++f.wrong_first;
                std::cerr << "first mistakes differ: " << line << '\n';
            }
        }
    }
    for (const auto& [grid, f] : figures) {
        std::cout << Json{{"grid", grid},
                          {"games", f.games},
                          {"marks", f.marks},
                          {"marks_checked_by_plain_solver", f.by_rules},
                          {"disagreements", f.disagree},
                          {"first_mistakes_wrong", f.wrong_first}}
                         .dump()
                  << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::stoi(argv[2]) : 0;
    const std::uint64_t seed = argc > 3 ? std::stoull(argv[3]) : 19;
    if (mode == "levels") return levels(n, seed);
    if (mode == "games") return games(n, seed);
    if (mode == "check") return check();
    std::cerr << "usage: learn_check levels N [SEED] | games N [SEED] | check < review lines\n";
    return 2;
}
