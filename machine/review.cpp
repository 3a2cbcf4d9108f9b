/*
 * Turns the exact value of a position into play at a chosen level, hints and a verdict on each
 * move of a game. Each function asks exact_value about the position before the move in question
 * and looks the move up in the returned lists, by binary search, so those lists must stay
 * ascending. Ties are drawn from the shared random source, so repeated calls may differ.
 */
#include "review.hpp"

#include <algorithm>

#include "random.hpp"

namespace tolvane {

namespace {

bool contains(const std::vector<int>& sorted, int x) {
    return std::binary_search(sorted.begin(), sorted.end(), x);
}

// The side to move plays whichever side the record says; only the moves matter here.
GameState position(int grid, const std::vector<int>& moves) {
    return GameState(moves, grid, moves.size() % 2 == 0 ? Player::IA : Player::HUMAN);
}

}  // namespace

int level_keep_percent(int level) {
    if (level <= 1) return 50;
    if (level == 2) return 75;
    if (level == 3) return 90;
    return 100;
}

int move_at_level(const GameState& state, int answer, int level) {
    if (level >= MAX_LEVEL) return answer;
    const ExactValue value = exact_value(state);
    // An illegal sequence also arrives here as lose, with no resisting moves, and leaves the
    // answer as it was.
    if (value.outcome == Outcome::lose) {
        if (value.resisting_moves.empty() || contains(value.resisting_moves, answer)) return answer;
        return random_choice(value.resisting_moves);
    }
    const std::vector<int> legal = state.get_all_legal_moves();
    std::vector<int> losing;
    for (int m : legal) {
        if (!contains(value.winning_moves, m)) losing.push_back(m);
    }
    // The draw is 0 to 99, so at level 2 the 75 values 0 to 74 keep the win. After a 1, the dead
    // primes are the legal replies and all win, so losing is empty.
    const bool keep = static_cast<int>(random_index(100)) < level_keep_percent(level);
    // Every legal move wins: there is nothing weaker to play.
    if (keep || losing.empty()) {
        return contains(value.winning_moves, answer) ? answer : random_choice(value.winning_moves);
    }
    return random_choice(losing);
}

std::optional<Hint> hint_for(const GameState& state) {
    const ExactValue value = exact_value(state);
    if (!value.winning_moves.empty()) return Hint{random_choice(value.winning_moves), true};
    if (!value.resisting_moves.empty()) return Hint{random_choice(value.resisting_moves), false};
    // Reached with a legal move only when exact_value rejects the sequence as illegal, so nothing
    // is known about the move shown.
    const std::vector<int> legal = state.get_all_legal_moves();
    if (legal.empty()) return std::nullopt;
    return Hint{legal.front(), false};
}

const char* mark_name(ReviewMark mark) {
    switch (mark) {
        case ReviewMark::kept:
            return "kept";
        case ReviewMark::gave_away:
            return "gave_away";
        case ReviewMark::lost:
            break;
    }
    return "lost";
}

GameReview review_game(int grid, const std::vector<int>& moves) {
    GameReview review;
    review.moves.reserve(moves.size());
    std::vector<int> played;
    played.reserve(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const ExactValue value = exact_value(position(grid, played));
        MoveReview r;
        r.move = moves[i];
        if (value.outcome == Outcome::win) {
            r.winning = value.winning_moves;
            r.mark = contains(r.winning, r.move) ? ReviewMark::kept : ReviewMark::gave_away;
        }
        if (r.mark == ReviewMark::gave_away && !review.first_mistakes[i % 2]) {
            // Even indexes belong to the side that opened: a first slip at index 2 fills slot 0,
            // and a later one at index 4 leaves it alone.
            review.first_mistakes[i % 2] = i;
        }
        review.moves.push_back(std::move(r));
        played.push_back(moves[i]);
    }
    return review;
}

int losing_side(int grid, const std::vector<int>& moves) {
    // After 3 moves the second side, 1, is to move: a lost position returns 1, a won one 0.
    const int to_move = static_cast<int>(moves.size() % 2);
    const bool lost = exact_value(position(grid, moves)).outcome == Outcome::lose;
    return lost ? to_move : 1 - to_move;
}

}  // namespace tolvane
