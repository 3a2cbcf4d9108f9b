/*
 * Weakens the computer's play by level and picks the hint, both starting from a position's exact
 * value. A won position is settled from its winning moves alone, while a lost one goes to the
 * timed search in fight_back. Apart from the random draws and the clock, nothing is kept between
 * calls.
 */
#include "levels.hpp"

#include <algorithm>
#include <chrono>

#include "fight_back.hpp"
#include "random.hpp"

namespace tolvane {

int level_keep_percent(int level) {
    if (level <= 1) return 50;
    if (level == 2) return 75;
    if (level == 3) return 90;
    return 100;
}

int move_at_level(const GameState& state, const ExactValue& value, int answer, int level) {
    if (level >= MAX_LEVEL || value.outcome == Outcome::lose) return answer;
    const std::vector<int> legal = state.get_all_legal_moves();
    std::vector<int> losing;
    for (int m : legal) {
        if (!contains_sorted(value.winning_moves, m)) losing.push_back(m);
    }
    // At level 2, draws 0 to 74 keep the win and 75 to 99 give it away.
    const bool keep = static_cast<int>(random_index(100)) < level_keep_percent(level);
    // Every legal move wins: there is nothing weaker to play.
    if (keep || losing.empty()) {
        return contains_sorted(value.winning_moves, answer) ? answer
                                                            : random_choice(value.winning_moves);
    }
    return random_choice(losing);
}

int move_at_level(const GameState& state, int answer, int level) {
    if (level >= MAX_LEVEL) return answer;
    // Level 4 has already returned, so it never pays for the exact value.
    return move_at_level(state, exact_value(state), answer, level);
}

std::optional<Hint> hint_for(const GameState& state, int level) {
    const ExactValue value = exact_value(state);
    if (!value.winning_moves.empty()) return Hint{random_choice(value.winning_moves), true};
    const int against = std::clamp(level, MIN_LEVEL, MAX_LEVEL);
    if (!value.resisting_moves.empty()) {
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(HINT_SECONDS));
        // Level 2 passes 0.75, so each decision counts as a 0.25 chance of an error; level 4
        // passes none, which makes fight_back count decisions instead.
        const std::optional<double> keeps =
            against < MAX_LEVEL ? std::optional(level_keep_percent(against) / 100.0)
                                : std::nullopt;
        const FightBack best = fight_back(state, deadline, keeps);
        if (!best.moves.empty()) return Hint{random_choice(best.moves), false, against};
        // Reached when fight_back returns no moves, as it does for boards above 127.
        return Hint{random_choice(value.resisting_moves), false, against};
    }
    // Both lists are empty here: the game is over, or legal play cannot produce the position.
    const std::vector<int> legal = state.get_all_legal_moves();
    if (legal.empty()) return std::nullopt;
    return Hint{legal.front(), false, against};
}

}  // namespace tolvane
