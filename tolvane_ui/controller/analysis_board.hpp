#pragma once

// The two board modes that look back at a game: the analysis board (the game one position
// at a time, each move with its review mark) and learning from one's mistakes (an exercise
// on each position where a won game was given away). No Tk here (board_mode.hpp).

#include <cstddef>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "game.hpp"
#include "review.hpp"

namespace tolvane {

// The game a mode looks at, taken from the controller when the mode opens.
struct ReviewedGame {
    int grid = 20;
    std::vector<int> moves;
    Player first_player = Player::HUMAN;
    bool running = false;   // still being played (up to its last move)
    bool finished = false;  // ended by its last move (no legal move left)
    // The side that played moves[0]: 0 for the human, 1 for the computer.
    int human_side() const { return first_player == Player::HUMAN ? 0 : 1; }
};
ReviewedGame reviewed_game(const GameFields& g);

// The analysis board: position k shows the first k moves played; the move played from it
// (moves[k]) is framed, and the line under the board gives it with its mark, in words and in
// colour, and who played it, as the review does. Left/Right step, Home/End go to the start
// and the end. "Show the winning moves" lights them (off at first). "Play on from here"
// starts a new game from the position shown (not while the game itself still runs).
class AnalysisMode : public BoardMode {
public:
    AnalysisMode(BoardModeHost& host, ReviewedGame game, std::size_t position = 0);

    BoardPicture picture() const override;
    std::vector<ModeAction> actions() const override;
    void act(const std::string& id) override;
    bool key(ModeKey key) override;

    std::size_t position() const { return position_; }
    bool showing_winning() const { return show_winning_; }

private:
    ReviewedGame game_;
    GameReview review_;
    std::vector<int> winning_at_end_;  // the winning moves of the last position
    std::size_t position_;
    bool show_winning_ = false;
};

// The exercise of learning from one's mistakes: the positions before the human's "gave
// away" moves, in the order played; with `computer_too`, the computer's as well.
std::vector<ExerciseTask> mistake_tasks(const ReviewedGame& game, bool computer_too);

// Learning from one's mistakes on the board; at the end, when the computer gave wins away
// too and they were not asked, a button asks them.
class LearnMode : public ExerciseMode {
public:
    LearnMode(BoardModeHost& host, ReviewedGame game, bool computer_too = false);
    void act(const std::string& id) override;

protected:
    std::vector<ModeAction> summary_actions() const override;

private:
    ReviewedGame game_;
    bool computer_too_;
    bool computer_erred_ = false;  // the computer gave a win away in the game
};

}  // namespace tolvane
