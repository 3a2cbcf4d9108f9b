#pragma once

// "Find a winning move in this position", one position after another: the exercise behind
// learning from one's mistakes and behind puzzles. Exercise is the bare sequence of tries
// (no texts, no Tk); ExerciseMode puts it on the main board as a board mode (board_mode.hpp).
//
// The answer is never shown before it is earned: a winning move is "Well found" and the
// exercise waits for next(); a move that does not win is "Not this one", and after
// `tries_allowed` of those the winning moves are shown. At the end, the number found.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "board_mode.hpp"

namespace tolvane {

struct ExerciseTask {
    int grid = 20;
    // The position: the moves played so far. The side to move is the one asked.
    std::vector<int> moves;
    // The winning moves there, ascending; never empty (a lost position asks nothing).
    std::vector<int> winning;
    // The line above the board while this task is asked ("Mistake 2 of 3: move 7").
    std::string heading;
    // Whether the player played the first move of `moves`' game, when known: play on from
    // here keeps the player's side. Unset: the player takes the side to move.
    std::optional<int> human_side;
};

inline constexpr int DEFAULT_TRIES = 3;

// A try at finding a winning move after `moves` on board `grid`, whose winning moves are
// `winning` (ascending): the one judgement of the exercises and of the puzzles.
enum class TryVerdict { not_legal, wins, does_not_win };
TryVerdict judge_try(const std::vector<int>& moves, int grid, const std::vector<int>& winning,
                     int move);

class Exercise {
public:
    enum class Outcome {
        found,         // a winning move
        not_this_one,  // a legal move that does not win; tries are left
        answer_shown,  // the last allowed try did not win either: the answer is shown
        ignored,       // not a legal move here, or the task is already answered
    };

    explicit Exercise(std::vector<ExerciseTask> tasks, int tries_allowed = DEFAULT_TRIES);

    std::size_t size() const { return tasks_.size(); }
    // The task asked (index() < size()), or size() once every task is done.
    std::size_t index() const { return index_; }
    bool finished() const { return index_ >= tasks_.size(); }
    const ExerciseTask& task() const { return tasks_.at(index_); }

    Outcome try_move(int move);
    // The task asked is answered: found, or its answer shown.
    bool answered() const { return found_now_ || shown_now_; }
    bool found_now() const { return found_now_; }
    bool answer_shown() const { return shown_now_; }
    // Moves tried on the task asked that did not win, in order.
    const std::vector<int>& misses() const { return misses_; }
    int tries_left() const { return tries_allowed_ - static_cast<int>(misses_.size()); }
    std::optional<int> last_try() const { return last_try_; }
    // On to the next task once this one is answered; false when it is not.
    bool next();
    // Tasks found so far (the answer not shown).
    int found() const { return found_; }

private:
    std::vector<ExerciseTask> tasks_;
    int tries_allowed_;
    std::size_t index_ = 0;
    std::vector<int> misses_;
    std::optional<int> last_try_;
    bool found_now_ = false;
    bool shown_now_ = false;
    int found_ = 0;
};

// An exercise on the main board: the position of the task, its legal moves pressable, the
// outcome of each try under the board, and the buttons Next (Right), Play on from here and
// Close (Escape). At the end, "2 of 3 found". `title` leads every heading ("Learn from your
// mistakes", "Puzzle"); `empty_text` is shown when there is no task at all.
class ExerciseMode : public BoardMode {
public:
    ExerciseMode(BoardModeHost& host, Exercise exercise, std::string title,
                 std::string empty_text);

    BoardPicture picture() const override;
    std::vector<ModeAction> actions() const override;
    void press(int number) override;
    void act(const std::string& id) override;
    bool key(ModeKey key) override;

    const Exercise& exercise() const { return exercise_; }

protected:
    // What a derived mode adds to the summary: its own buttons after Close.
    virtual std::vector<ModeAction> summary_actions() const { return {}; }

    Exercise exercise_;
    std::string title_;
    std::string empty_text_;
};

}  // namespace tolvane
