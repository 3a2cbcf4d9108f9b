#include "move_choice.hpp"

#include <algorithm>
#include <exception>

#include "fight_back.hpp"
#include "levels.hpp"
#include "random.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

// The share of the thinking time the fight back may take: the rest covers the search, the
// store and the wake-ups of the turn.
constexpr double FIGHT_SHARE = 0.8;
// The boards up to this size fight back within the reply pause.
constexpr int SMALL_BOARD = 50;
constexpr double SMALL_BOARD_SECONDS = 0.5;
// Keeps absurd thinking times within the clock's range.
constexpr double LONGEST_SECONDS = 1e6;
// However short the thinking time: a small lost subtree is expanded whole within it.
constexpr double LEAST_SECONDS = 0.05;

// The first of `order` that is among `wanted` (ascending, not empty).
int first_in_order(const std::vector<int>& order, const std::vector<int>& wanted) {
    for (int m : order) {
        if (contains_sorted(wanted, m)) return m;
    }
    return wanted.front();
}

Clock::time_point after(Clock::time_point start, double seconds) {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(std::max(seconds, 0.0)));
}

// The move of the rules alone: the smallest tree move, else the smallest legal one (1).
int rules_move(const GameState& state, const std::vector<int>& legal) {
    const std::vector<int> tree = state.available_moves();
    return tree.empty() ? legal.front() : tree.front();
}

// A legal position with a move, and lost: exact_value names resisting moves exactly then.
bool lost_with_a_move(const ExactValue& value) {
    return value.outcome == Outcome::lose && !value.resisting_moves.empty();
}

}  // namespace

double fight_back_seconds(int grid, double budget) {
    double within = budget * FIGHT_SHARE;
    if (!(within >= LEAST_SECONDS)) within = LEAST_SECONDS;  // also NaN
    return std::min(within, grid <= SMALL_BOARD ? SMALL_BOARD_SECONDS : LONGEST_SECONDS);
}

EngineResult settle_answer(const GameState& state, EngineResult searched, const ExactValue& value,
                           Clock::time_point deadline) {
    // A proven win (the search's, or the answer to 1) and a forced move need nothing more; the
    // heuristic never grades a move 1.0.
    if (searched.score == 1.0 || state.available_moves().empty()) return searched;
    if (value.outcome == Outcome::win) {
        return {first_in_order(heuristic_order(state), value.winning_moves), 1.0,
                value.winning_moves};
    }
    // Not lost with a move: a sequence legal play cannot produce.
    if (!lost_with_a_move(value)) return searched;
    FightBack best = fight_back(state, deadline);
    if (best.moves.empty()) best.moves = value.resisting_moves;  // a board beyond the bit sets
    const int move = random_choice(best.moves);
    return {move, -1.0, std::move(best.moves)};
}

EngineResult find_best_move(int grid_size, const std::vector<int>& moves, double time_budget) {
    const auto start = Clock::now();
    const GameState state(moves, grid_size, Player::IA);
    EngineResult searched = search_best_move(grid_size, moves, time_budget);
    if (searched.score == 1.0 || state.available_moves().empty()) return searched;
    return settle_answer(state, std::move(searched), exact_value(state),
                         after(start, fight_back_seconds(grid_size, time_budget)));
}

TurnChoice choose_move(const TurnRequest& request, const EngineFn& engine, bool ask_engine) {
    const GameState state(request.moves, request.grid, Player::IA);
    const std::vector<int> legal = state.get_all_legal_moves();
    const ExactValue value = exact_value(state);
    const auto deadline =
        after(request.start, fight_back_seconds(request.grid, request.budget));
    const double engine_budget = request.engine_budget.value_or(request.budget);

    TurnChoice out;
    std::optional<int> answer;
    const bool stored = request.stored && !request.stored->empty();
    if (legal.empty() && (stored || !ask_engine)) return out;
    if (stored) {
        answer = random_choice(*request.stored);
    } else if (ask_engine) {
        try {
            out.found = engine ? engine(request.grid, request.moves, engine_budget)
                               : settle_answer(state,
                                               search_best_move(request.grid, request.moves,
                                                                engine_budget),
                                               value, deadline);
            answer = out.found->move;
        } catch (const std::exception&) {
            // Out of memory in the search, say: the rules still give a move.
        }
        // A finished position is asked all the same: the analyser stores what the engine says.
        if (legal.empty()) return out;
        if (!answer || !contains_sorted(legal, *answer)) {
            out.move = rules_move(state, legal);
            return out;
        }
    } else {
        // No engine: the exact value and the fight back decide.
        answer = settle_answer(state, {rules_move(state, legal), 0.0, {}}, value, deadline).move;
    }

    // The engine's answer is settled already (the real one here, a test's as it chose); a
    // stored one is judged now.
    if (stored && value.outcome == Outcome::win && !contains_sorted(value.winning_moves, *answer)) {
        std::vector<int> stored_wins;
        for (int m : *request.stored) {
            if (contains_sorted(value.winning_moves, m)) stored_wins.push_back(m);
        }
        answer = random_choice(stored_wins.empty() ? value.winning_moves : stored_wins);
    }
    if (stored && lost_with_a_move(value)) {
        const FightBack best = fight_back(state, deadline);
        if (!best.moves.empty() && !contains_sorted(best.moves, *answer)) {
            answer = random_choice(best.moves);
        }
    }
    out.move = move_at_level(state, value, *answer, request.level);
    return out;
}

}  // namespace tolvane
