#include "puzzle_session.hpp"

#include <algorithm>
#include <utility>

#include "exact_value.hpp"
#include "exercise.hpp"
#include "fight_back.hpp"
#include "random.hpp"
#include "rules.hpp"

namespace tolvane {

namespace {

// How long the computer looks for its hardest fight: the boards up to 50 are expanded whole in
// far less; board 100 early on is sampled for this long, on the worker.
constexpr double FIGHT_BACK_SECONDS = 0.5;

}  // namespace

std::optional<PuzzleReply> perfect_reply(int grid, const std::vector<int>& moves) {
    const GameState position(moves, grid);
    const std::vector<int> legal = position.get_all_legal_moves();
    if (legal.empty()) return std::nullopt;
    const ExactValue value = exact_value(position);
    // The computer resists as it does in a game: one of the moves that fight back hardest.
    // After the player's winning move it is lost; a won position (a damaged puzzle) keeps a win.
    int move = legal.front();
    if (!value.winning_moves.empty()) {
        move = value.winning_moves.front();
    } else if (const std::vector<int> best = most_resisting_moves(position, FIGHT_BACK_SECONDS);
               !best.empty()) {
        move = random_choice(best);
    }
    PuzzleReply reply;
    reply.move = move;
    const GameState after = position.copy_with_move(move, position.current_player());
    reply.finished = after.get_all_legal_moves().empty();
    if (!reply.finished) reply.winning = exact_value(after).winning_moves;
    return reply;
}

PuzzleSession::PuzzleSession(PuzzleStart start, int length)
    : grid_(start.grid),
      moves_(std::move(start.moves)),
      start_length_(moves_.size()),
      winning_(std::move(start.winning)),
      length_(std::max(1, length)) {}

std::vector<int> PuzzleSession::legal_moves() const {
    return GameState(moves_, grid_).get_all_legal_moves();
}

PuzzleSession::Try PuzzleSession::play(int move) {
    if (state_ != State::your_move) return Try::ignored;
    const TryVerdict verdict = judge_try(moves_, grid_, winning_, move);
    if (verdict == TryVerdict::not_legal) return Try::ignored;
    last_try_ = move;
    ++position_number_;
    if (verdict == TryVerdict::does_not_win) {
        // The position stays as it was, so that the winning moves are shown where they were.
        state_ = State::failed;
        return Try::failed;
    }
    moves_.push_back(move);
    ++found_;
    // A winning move leaves the computer a legal move unless it ends the game.
    if (found_ >= length_ || GameState(moves_, grid_).get_all_legal_moves().empty()) {
        state_ = State::solved;
        return Try::solved;
    }
    state_ = State::computer_moves;
    return Try::won;
}

bool PuzzleSession::answer(std::uint64_t position, const PuzzleReply& reply) {
    if (state_ != State::computer_moves || position != position_number_) return false;
    if (!contains_sorted(legal_moves(), reply.move)) return false;
    moves_.push_back(reply.move);
    last_reply_ = reply.move;
    ++position_number_;
    winning_ = reply.winning;
    // Only a damaged answer leaves the player without a win here: nothing more to find.
    state_ = reply.finished || winning_.empty() ? State::solved : State::your_move;
    return true;
}

int grade_for_streak(int streak) {
    return std::clamp(MIN_PUZZLE_GRADE + std::max(0, streak), MIN_PUZZLE_GRADE, MAX_PUZZLE_GRADE);
}

}  // namespace tolvane
