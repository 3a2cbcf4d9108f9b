#pragma once

// A puzzle judged from the rules alone: its moves a legal game, the position won for the side
// to move, its winning moves and its grade as the plain solver of brute_force.hpp finds them
// (it shares nothing with the engine), where that solver finishes within its budget.

#include <string>
#include <vector>

#include "brute_force.hpp"
#include "puzzle.hpp"

namespace tolvane::puzzle_check {

struct Counts {
    long long puzzles = 0;
    long long solved = 0;      // the plain solver finished: value, winning moves and grade checked
    long long failures = 0;
    double share_sum = 0;      // winning moves over legal moves, summed over the puzzles
    std::vector<std::string> failed;  // the first few failures, as text
};

// The grade the plain solver's numbers give, by the definition in puzzle.hpp.
inline int grade_from_counts(std::size_t winning, std::size_t legal) {
    if (legal < winning + 2) return 0;
    if (2 * winning >= legal) return 1;
    return 3 * winning >= legal ? 2 : 3;
}

// `solve_up_to`: the plain solver is asked only where at most that many numbers of 2..N are
// unplayed (all of them: always), its budget bounding it in any case.
inline void check(const Puzzle& p, int grid, int grade, brute::Solver& solver, Counts& c,
                  int solve_up_to) {
    ++c.puzzles;
    std::string text = "board " + std::to_string(grid) + " grade " + std::to_string(grade) + ":";
    for (int m : p.moves) text += " " + std::to_string(m);
    auto fail = [&](const char* why) {
        ++c.failures;
        if (c.failed.size() < 10) c.failed.push_back(text + ": " + why);
    };
    if (p.grid != grid || p.grade != grade || p.moves.empty()) return fail("not what was asked");
    std::vector<int> played;
    for (int m : p.moves) {
        const std::vector<int> legal = solver.legal(played);
        bool ok = false;
        for (int x : legal) ok = ok || x == m;
        if (!ok) return fail("not a legal game");
        played.push_back(m);
    }
    if (p.moves.back() == 1) return fail("straight after 1");
    const std::vector<int> legal = solver.legal(p.moves);
    c.share_sum += static_cast<double>(p.winning_moves.size()) / static_cast<double>(legal.size());
    for (int m : p.winning_moves) {
        bool ok = false;
        for (int x : legal) ok = ok || x == m;
        if (!ok) return fail("a winning move that is not legal");
    }
    if (p.winning_moves.empty()) return fail("no winning move");
    if (grid - 1 - static_cast<int>(p.moves.size()) > solve_up_to) return;
    try {
        const std::vector<int> winning = solver.winning_moves(p.moves);
        ++c.solved;
        if (winning != p.winning_moves) return fail("winning moves differ from the plain solver");
        if (grade_from_counts(winning.size(), legal.size()) != grade) {
            return fail("grade differs from the plain solver's counts");
        }
    } catch (const brute::OverBudget&) {
    }
}

}  // namespace tolvane::puzzle_check
