#pragma once

// The flow of a practice run: puzzles one after another on a board, or the player's own
// mistakes replayed. It draws each puzzle and works out each answer of the computer on a
// worker (drawing one on board 100 takes a while: the window never waits), records every
// result, and keeps the grade: the one the player picked, or one that follows the results.
// No Tk here: the window is reached through PracticeView, threads through the TurnDrivers'
// start_worker and post, the record through PracticeStore. The worker: docs/threads.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mistakes.hpp"
#include "player_record.hpp"
#include "puzzle_session.hpp"
#include "turn_flow.hpp"

namespace tolvane {

// A position where the player gave a won game away, kept to be played again.
struct MistakePuzzle {
    int grid = 20;
    std::vector<int> moves;  // the position, the player to move
    std::string date;        // when the game was played
    std::string game;        // which game it came from
};

struct PracticeStreak {
    int current = 0;  // solved in a row on the board
    int best = 0;
};

// What the flow reads and writes in the player's files.
struct PracticeStore {
    std::function<PracticeStreak(int grid)> streak;
    // Records one puzzle's result; gives the board's streak after it.
    std::function<PracticeStreak(int grid, int grade, bool solved)> record_result;
    // The mistakes to replay, oldest unsolved first.
    std::function<std::vector<MistakePuzzle>()> mistakes;
    // One mistake played again: a second success in a row takes it out of the set.
    std::function<void(const MistakePuzzle&, bool solved)> mistake_result;
};

// The store over the player's own files: the record and the set of mistakes.
PracticeStore practice_store();

// The player's moves in a finished game (`moves`, those before its start position aside) that
// gave a won position away, found by the game's review: each the position before it, to be
// played again, dated now and named by the game's end.
std::vector<Mistake> game_mistakes(const FinishedGame& game, const std::vector<int>& moves);

// What the flow asks of the window; UI thread only.
class PracticeView {
public:
    virtual ~PracticeView() = default;
    // Draws everything again from the flow.
    virtual void show_practice() = 0;
};

// The grade the player picked, or AUTO_GRADE: follow the results.
inline constexpr int AUTO_GRADE = 0;

class PracticeFlow {
public:
    enum class Kind { puzzles, mistakes };
    enum class Phase {
        preparing,  // a puzzle is being drawn (or the mistakes read)
        playing,    // a puzzle is on the board: see session()
        empty,      // no puzzle to give: no mistake left
    };

    PracticeFlow(Kind kind, int grid, PracticeView& view, TurnDrivers drivers,
                 PracticeStore store, std::uint64_t seed);
    ~PracticeFlow();  // answers that come later do nothing
    PracticeFlow(const PracticeFlow&) = delete;
    PracticeFlow& operator=(const PracticeFlow&) = delete;

    Kind kind() const { return kind_; }
    int grid() const { return grid_; }
    Phase phase() const { return phase_; }
    // The puzzle on the board (while playing).
    const PuzzleSession* session() const { return session_ ? &*session_ : nullptr; }
    // The grade of the puzzle on the board, or of the one being drawn.
    int grade() const { return grade_; }
    // AUTO_GRADE or the grade picked.
    int grade_choice() const { return grade_choice_; }
    PracticeStreak streak() const { return streak_; }
    // The mistake on the board (1 for the first), and how many there were to replay.
    std::size_t mistake_number() const { return mistake_index_ + 1; }
    std::size_t mistake_count() const { return mistakes_.size(); }
    const MistakePuzzle* mistake() const;

    // Starts: draws the first puzzle, or reads the mistakes.
    void start();
    // The next puzzle, once the one on the board is over.
    bool next();
    // A number pressed on the board.
    void press(int move);
    // Auto, then each grade from the easiest, then auto again; the next puzzle takes it.
    void cycle_grade();

private:
    void draw();
    void load_mistake();
    void ask_computer();
    void finished(bool solved);
    // From a worker: runs `fn` on the UI thread while this flow lives.
    std::function<void(std::function<void()>)> guarded_post();

    Kind kind_;
    int grid_;
    PracticeView& view_;
    TurnDrivers drivers_;
    PracticeStore store_;
    std::uint64_t seed_;
    Phase phase_ = Phase::preparing;
    std::optional<PuzzleSession> session_;
    int grade_ = MIN_PUZZLE_GRADE;
    int grade_choice_ = AUTO_GRADE;
    PracticeStreak streak_;
    std::vector<MistakePuzzle> mistakes_;
    std::size_t mistake_index_ = 0;
    // Rises with every puzzle: a drawing or an answer for an earlier one is dropped.
    std::uint64_t puzzle_number_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tolvane
