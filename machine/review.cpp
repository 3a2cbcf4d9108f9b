/*
 * Replays a game from the empty board, asking exact_value about each position before its move is
 * added, so that a move is judged by the wins open to its player at that moment. The position
 * after the last move gets no mark; losing_side evaluates that one.
 */
#include "review.hpp"

#include <algorithm>

namespace tolvane {

namespace {

// The side to move plays whichever side the record says; only the moves matter here.
GameState position(int grid, const std::vector<int>& moves) {
    return GameState(moves, grid, moves.size() % 2 == 0 ? Player::IA : Player::HUMAN);
}

}  // namespace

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
        // Any outcome but a win leaves the defaults: marked lost, with no winning moves.
        if (value.outcome == Outcome::win) {
            r.winning = value.winning_moves;
            r.mark = contains_sorted(r.winning, r.move) ? ReviewMark::kept : ReviewMark::gave_away;
        }
        // An index already set stays: giving the win away at 3 and again at 5 leaves [1] at 3.
        if (r.mark == ReviewMark::gave_away && !review.first_mistakes[i % 2]) {
            review.first_mistakes[i % 2] = i;
        }
        review.moves.push_back(std::move(r));
        played.push_back(moves[i]);
    }
    return review;
}

int losing_side(int grid, const std::vector<int>& moves) {
    // After 3 moves this is 1: a lost position then returns 1, any other 0.
    const int to_move = static_cast<int>(moves.size() % 2);
    const bool lost = exact_value(position(grid, moves)).outcome == Outcome::lose;
    return lost ? to_move : 1 - to_move;
}

}  // namespace tolvane
