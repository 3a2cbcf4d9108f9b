/*
 * Runs practice as a loop of prepare, play and record, for drawn puzzles or for replayed mistakes.
 * start() and next() lead to draw() or load_mistake(), which have a worker compute the position
 * and post back a session; press() feeds that session and, after a winning move that leaves the
 * game open, has a worker find the computer's reply. Workers use copies only, and the flow's
 * fields change in the posted closures. Each closure first compares its puzzle number with the
 * current one, so late results are dropped.
 */
#include "practice_flow.hpp"

#include <algorithm>
#include <utility>

#include "exact_value.hpp"
#include "puzzle.hpp"
#include "rules.hpp"

namespace tolvane {

// Nothing is drawn before start(). The view is held by reference, so it must outlive the flow.
PracticeFlow::PracticeFlow(Kind kind, int grid, PracticeView& view, TurnDrivers drivers,
                           PracticeStore store, std::uint64_t seed)
    : kind_(kind),
      grid_(grid),
      view_(view),
      drivers_(std::move(drivers)),
      store_(std::move(store)),
      seed_(seed) {}

PracticeFlow::~PracticeFlow() { alive_.reset(); }

// Call it before the worker starts: it copies `post` and a weak token, so the worker can post even
// after the flow is gone. The token is tested when the closure runs, not when it is posted, which
// keeps the captured `this` from being used after destruction.
std::function<void(std::function<void()>)> PracticeFlow::guarded_post() {
    std::weak_ptr<int> token = alive_;
    return [post = drivers_.post, token](std::function<void()> fn) {
        post([token, fn = std::move(fn)] {
            if (token.lock()) fn();
        });
    };
}

// Null for puzzles and past the last mistake. The pointer is into `mistakes_`, which start()
// replaces.
const MistakePuzzle* PracticeFlow::mistake() const {
    return kind_ == Kind::mistakes && mistake_index_ < mistakes_.size() ? &mistakes_[mistake_index_]
                                                                        : nullptr;
}

void PracticeFlow::start() {
    if (kind_ == Kind::puzzles) {
        if (store_.streak) streak_ = store_.streak(grid_);
        draw();
        return;
    }
    // Read once per run: solving a mistake doesn't shorten this list, so the index and the count
    // stay steady.
    if (store_.mistakes) mistakes_ = store_.mistakes();
    mistake_index_ = 0;
    load_mistake();
}

void PracticeFlow::draw() {
    grade_ = grade_choice_ == AUTO_GRADE ? grade_for_streak(streak_.current) : grade_choice_;
    phase_ = Phase::preparing;
    session_.reset();
    const std::uint64_t number = ++puzzle_number_;
    view_.show_practice();
    const int grid = grid_;
    const int grade = grade_;
    // The number varies the seed from puzzle to puzzle: with seed 100, the first draw uses 101 and
    // the second 102.
    const std::uint64_t seed = seed_ + number;
    drivers_.start_worker([post = guarded_post(), this, number, grid, grade, seed] {
        std::optional<Puzzle> drawn = make_puzzle(grid, grade, seed);
        post([this, number, drawn = std::move(drawn)] {
            if (number != puzzle_number_) return;
            if (!drawn) {
                phase_ = Phase::empty;
            } else {
                // The drawn puzzle's own grade replaces the one asked for, and finished() records
                // the result under it.
                grade_ = drawn->grade;
                session_.emplace(PuzzleStart{drawn->grid, drawn->moves, drawn->winning_moves});
                phase_ = Phase::playing;
            }
            view_.show_practice();
        });
    });
}

void PracticeFlow::load_mistake() {
    phase_ = Phase::preparing;
    session_.reset();
    const std::uint64_t number = ++puzzle_number_;
    if (mistake_index_ >= mistakes_.size()) {
        phase_ = Phase::empty;
        view_.show_practice();
        return;
    }
    view_.show_practice();
    const MistakePuzzle m = mistakes_[mistake_index_];
    drivers_.start_worker([post = guarded_post(), this, number, m] {
        const ExactValue value = exact_value(GameState(m.moves, m.grid));
        post([this, number, m, winning = value.winning_moves] {
            if (number != puzzle_number_) return;
            if (winning.empty()) {
                // Not a won position (a damaged set): nothing to find there, on to the next.
                ++mistake_index_;
                // This takes a new puzzle number and ends in `empty` once the index reaches the
                // list's size.
                load_mistake();
                return;
            }
            session_.emplace(PuzzleStart{m.grid, m.moves, winning});
            phase_ = Phase::playing;
            view_.show_practice();
        });
    });
}

bool PracticeFlow::next() {
    if (phase_ == Phase::preparing || (session_ && !session_->over())) return false;
    if (kind_ == Kind::puzzles) {
        draw();
    } else {
        // With 3 mistakes, next() after the third moves the index to 3, shows `empty` and returns
        // true; the call after that returns false.
        if (phase_ == Phase::empty) return false;
        ++mistake_index_;
        load_mistake();
    }
    return true;
}

void PracticeFlow::press(int move) {
    if (phase_ != Phase::playing || !session_) return;
    switch (session_->play(move)) {
        case PuzzleSession::Try::ignored:
            return;
        case PuzzleSession::Try::won:
            ask_computer();
            break;
        case PuzzleSession::Try::solved:
            finished(true);
            break;
        case PuzzleSession::Try::failed:
            finished(false);
            break;
    }
    // Drawn after finished(), so the view sees the updated streak; after `won`, it shows the
    // player's move while the reply is being worked out.
    view_.show_practice();
}

void PracticeFlow::ask_computer() {
    const std::uint64_t number = puzzle_number_;
    const std::uint64_t position = session_->position_number();
    const int grid = session_->grid();
    const std::vector<int> moves = session_->moves();
    drivers_.start_worker([post = guarded_post(), this, number, position, grid, moves] {
        std::optional<PuzzleReply> reply = perfect_reply(grid, moves);
        post([this, number, position, reply = std::move(reply)] {
            // A winning move that ends the game is solved before the computer is asked.
            if (number != puzzle_number_ || !session_ || !reply) return;
            // The position number goes with the reply, so the session can refuse it; a refused
            // reply records and redraws nothing.
            if (!session_->answer(position, *reply)) return;
            if (session_->state() == PuzzleSession::State::solved) finished(true);
            view_.show_practice();
        });
    });
}

void PracticeFlow::finished(bool solved) {
    if (kind_ == Kind::puzzles) {
        if (store_.record_result) {
            streak_ = store_.record_result(grid_, grade_, solved);
        } else {
            // Without a store the streak lives in memory: from 4 with best 4, a success gives 5
            // and 5, a failure 0 and 4.
            streak_.current = solved ? streak_.current + 1 : 0;
            streak_.best = std::max(streak_.best, streak_.current);
        }
    } else if (const MistakePuzzle* m = mistake(); m && store_.mistake_result) {
        store_.mistake_result(*m, solved);
    }
}

void PracticeFlow::cycle_grade() {
    // Only the choice changes: `grade_` still belongs to the puzzle on the board, whose result is
    // recorded with it.
    grade_choice_ = grade_choice_ >= MAX_PUZZLE_GRADE ? AUTO_GRADE : grade_choice_ + 1;
    view_.show_practice();
}

}  // namespace tolvane
