#pragma once

// A puzzle judged from the rules alone: its moves a legal game, the position won for the side
// to move, its winning moves and its grade as the plain solver of brute_force.hpp finds them
// (it shares nothing with the engine), where that solver finishes within its budget. Where it
// does not, the plans prove it instead when they can be followed within a bound: after each
// winning move the mover's plan, after each other legal move the opponent's, each followed
// against every reply to the end by the rules (plan_check.hpp); the engine only proposes them.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "brute_force.hpp"
#include "plan_check.hpp"
#include "puzzle.hpp"

namespace tolvane::puzzle_check {

struct Counts {
    long long puzzles = 0;
    long long solved = 0;      // the plain solver finished: value, winning moves and grade checked
    long long proved = 0;      // or the plans proved every legal move's value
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

// Whether the plans prove that exactly `winning` win among `legal`: none when one of them
// cannot be followed within `bound` positions, false when one fails.
inline std::optional<bool> proved_by_plans(int grid, const std::vector<int>& moves,
                                           const std::vector<int>& legal,
                                           const std::vector<int>& winning, std::size_t bound) {
    const GameState state(moves, grid);
    for (int m : legal) {
        const bool wins = std::find(winning.begin(), winning.end(), m) != winning.end();
        const PlanPairs pairs = plan_after(state, m);
        std::vector<int> line = moves;
        line.push_back(m);
        plan_check::Follower f(grid, pairs, bound);
        const auto lines = f.lines(line, !wins);
        if (f.over_bound()) return std::nullopt;
        if (!lines) return false;
    }
    return true;
}

// `solve_up_to`: the plain solver is asked only where at most that many numbers of 2..N are
// unplayed (all of them: always), its budget bounding it in any case; elsewhere the plans are
// followed up to `follow_bound` positions each (0: not at all).
inline void check(const Puzzle& p, int grid, int grade, brute::Solver& solver, Counts& c,
                  int solve_up_to, std::size_t follow_bound = 0) {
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
    // The grade from the puzzle's own winning moves, which are then held against the solver.
    if (grade_from_counts(p.winning_moves.size(), legal.size()) != grade) {
        return fail("grade differs from its own counts");
    }
    const auto by_plans = [&] {
        if (follow_bound == 0) return;
        const auto proved = proved_by_plans(grid, p.moves, legal, p.winning_moves, follow_bound);
        if (proved && !*proved) return fail("a plan does not hold: winning moves wrong");
        if (proved) ++c.proved;
    };
    if (grid - 1 - static_cast<int>(p.moves.size()) > solve_up_to) return by_plans();
    try {
        const std::vector<int> winning = solver.winning_moves(p.moves);
        ++c.solved;
        if (winning != p.winning_moves) return fail("winning moves differ from the plain solver");
    } catch (const brute::OverBudget&) {
        by_plans();
    }
}

}  // namespace tolvane::puzzle_check
