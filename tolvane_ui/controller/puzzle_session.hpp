#pragma once

// One puzzle being played: a won position, the player to move. Each move of the player must
// win; after each one the computer answers perfectly (the reply that fights back hardest,
// worked out on a worker by `perfect_reply`), until the game ends or the player has
// found PUZZLE_LENGTH winning moves in a row: solved. A move that does not win fails the
// puzzle at once, and the winning moves of that position are shown. No Tk and no threads
// here: the caller runs `perfect_reply` where it likes and hands its answer back with the
// position number it was asked for, so an answer for a position that is gone is dropped.

#include <cstdint>
#include <optional>
#include <vector>

#include "puzzle.hpp"

namespace tolvane {

// Winning moves the player must find in a row for a puzzle to count as solved, the first one
// included; a game that ends sooner is solved at its end.
inline constexpr int PUZZLE_LENGTH = 3;

struct PuzzleStart {
    int grid = 20;
    // The position: the moves played so far; the side to move is the player, and it wins.
    std::vector<int> moves;
    // The winning moves there, ascending.
    std::vector<int> winning;
};

// The computer's answer after the player's winning move, and what the player then has.
struct PuzzleReply {
    int move = 0;
    // The player's winning moves after `move`, ascending (empty only when `finished`).
    std::vector<int> winning;
    // The player has no legal move after `move`: cannot happen after a winning move, but a
    // puzzle is never left waiting on a move that does not exist.
    bool finished = false;
};

// The computer's perfect answer on board `grid` after `moves` (its turn): a winning move when
// it has one, else one of the moves that fight back hardest (fight_back.hpp), as in a game.
// None when the computer has no legal move. Takes up to half a second on board 100: run it off
// the UI thread.
std::optional<PuzzleReply> perfect_reply(int grid, const std::vector<int>& moves);

class PuzzleSession {
public:
    enum class State {
        your_move,       // the player is asked for a winning move
        computer_moves,  // the player's move won; the computer's answer is awaited
        solved,
        failed,
    };
    enum class Try {
        ignored,  // not the player's turn, or not a legal move here
        won,      // a winning move; the computer answers next
        solved,   // a winning move that ends the puzzle
        failed,   // a move that does not win
    };

    explicit PuzzleSession(PuzzleStart start, int length = PUZZLE_LENGTH);

    State state() const { return state_; }
    bool over() const { return state_ == State::solved || state_ == State::failed; }
    int grid() const { return grid_; }
    // The position shown: the moves played, the puzzle's own first.
    const std::vector<int>& moves() const { return moves_; }
    std::size_t start_length() const { return start_length_; }
    // The winning moves of the player's position (after a failure, of the one where it failed).
    const std::vector<int>& winning() const { return winning_; }
    std::vector<int> legal_moves() const;
    // The winning moves found so far, and how many the puzzle asks.
    int found() const { return found_; }
    int length() const { return length_; }
    // The player's last move, and the computer's (none before its first answer).
    std::optional<int> last_try() const { return last_try_; }
    std::optional<int> last_reply() const { return last_reply_; }
    // Rises with every move; an answer asked for one position is not used on another.
    std::uint64_t position_number() const { return position_number_; }

    Try play(int move);
    // The computer's answer for position `position`: false (nothing changes) when that is not
    // the position waiting for it.
    bool answer(std::uint64_t position, const PuzzleReply& reply);

private:
    int grid_;
    std::vector<int> moves_;
    std::size_t start_length_;
    std::vector<int> winning_;
    int length_;
    int found_ = 0;
    State state_ = State::your_move;
    std::optional<int> last_try_;
    std::optional<int> last_reply_;
    std::uint64_t position_number_ = 0;
};

// The grade chosen for the player who lets the game follow the results: one grade harder for
// each puzzle solved in a row on the board, back to the easiest after a failure.
int grade_for_streak(int streak);

}  // namespace tolvane
