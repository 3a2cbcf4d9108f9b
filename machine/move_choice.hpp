#pragma once

// Where the computer's move is chosen: the one place that reads the exact value, the stored
// answer and the level together. The analyser looks the position up, hands what is stored here
// and stores what the engine found; the controller only asks the analyser, and here again when
// no answer comes in time.
//
// A turn, in order:
// 1. The exact value of the position, once (microseconds; the engine reuses it).
// 2. The answer: one of the stored moves when some are stored, else the engine's move.
// 3. An answer that names no legal move, or an engine that fails, is not trusted at all: the
//    rules' move is played (the smallest tree move, else 1).
// 4. A won position keeps a winning move: a stored answer that does not win is replaced by a
//    stored winning move, else by any winning move (entries graded by an older engine can call
//    a won position lost, or name moves that lose it).
// 5. A lost position gets the move that fights back hardest (fight_back.hpp), however it was
//    reached: a stored answer is kept only when it is among the best moves.
// 6. The level weakens a won position's move (levels.hpp); a lost one is fought at every level.

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "engine.hpp"
#include "exact_value.hpp"
#include "levels.hpp"
#include "rules.hpp"

namespace tolvane {

// The engine a turn asks when nothing usable is stored: find_best_move in play. Tests and
// benchmarks hand the analyser another one.
using EngineFn =
    std::function<EngineResult(int grid_size, const std::vector<int>& moves, double time_budget)>;

// How long the computer fights back in a lost position, the thinking time being `budget`: the
// thinking time with a margin for the rest of the turn (at least 0.05 s, in which a small lost
// subtree is expanded whole), and at most half a second on the boards up to 50, whose move
// comes within the pause the player already waits.
double fight_back_seconds(int grid, double budget);

// The engine's own answer settled by the exact value: the search's proven win, the answer to 1
// and a forced move stand; otherwise a won position gets a winning move in the heuristic's
// order (1.0 and the winning moves), and a lost one the move that fights back hardest, drawn
// among the equally best (-1.0 and those moves), within `deadline`. Sequences legal play
// cannot produce keep the search's answer. `value` is the exact value of `state`.
EngineResult settle_answer(const GameState& state, EngineResult searched, const ExactValue& value,
                           std::chrono::steady_clock::time_point deadline);

struct TurnChoice {
    // The move to play; none only when the side to move has no legal move.
    std::optional<int> move;
    // What the engine answered, when it was asked and did not fail: the analyser stores it.
    std::optional<EngineResult> found;
};

struct TurnRequest {
    int grid = 20;
    std::vector<int> moves;  // the computer to move
    int level = MAX_LEVEL;
    // The thinking time, counted from `start`.
    double budget = 1.0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // The stored answer's moves (the entry's best moves not yet played, or its known children
    // that answer best), already checked legal; none when nothing usable is stored.
    std::optional<std::vector<int>> stored;
    // What the engine is given when it is asked (the thinking time unless the caller says).
    std::optional<double> engine_budget;
};

// The computer's move for one turn. `engine` empty: the real engine, which shares the exact
// value worked out here; `ask_engine` false: nothing is searched (the exact value and the
// fight back alone decide, as when the analyser gave no answer in time). Thread-safe.
TurnChoice choose_move(const TurnRequest& request, const EngineFn& engine, bool ask_engine = true);

}  // namespace tolvane
