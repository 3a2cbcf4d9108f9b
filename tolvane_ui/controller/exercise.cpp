/*
 * Runs a list of positions as a quiz and shows it on the board. A press goes through try_move(),
 * which judges the number and updates the counters; if anything changed, the host is asked to
 * redraw, and picture() and actions() read the new state. A task is open until a winning move is
 * found or the tries run out, and only then does next() move on. Once the index passes the last
 * task, the summary takes over and task() must no longer be called.
 */
#include "exercise.hpp"

#include <algorithm>
#include <utility>

#include "i18n.hpp"
#include "review_texts.hpp"

namespace tolvane {

// At least one try is allowed, so tries_left() starts above zero and stops at 0.
Exercise::Exercise(std::vector<ExerciseTask> tasks, int tries_allowed)
    : tasks_(std::move(tasks)), tries_allowed_(std::max(1, tries_allowed)) {}

TryVerdict judge_try(const std::vector<int>& moves, int grid, const std::vector<int>& winning,
                     int move) {
    // Legality comes first so that a number that cannot be played is told apart from a wrong
    // answer and costs no try.
    if (!GameState(moves, grid).is_legal(move)) return TryVerdict::not_legal;
    return contains_sorted(winning, move) ? TryVerdict::wins : TryVerdict::does_not_win;
}

Exercise::Outcome Exercise::try_move(int move) {
    // finished() is tested before task() is reached, which would throw past the last task.
    if (finished() || answered()) return Outcome::ignored;
    const ExerciseTask& t = task();
    const TryVerdict verdict = judge_try(t.moves, t.grid, t.winning, move);
    if (verdict == TryVerdict::not_legal) return Outcome::ignored;
    last_try_ = move;
    if (verdict == TryVerdict::wins) {
        found_now_ = true;
        ++found_;
        return Outcome::found;
    }
    misses_.push_back(move);
    // The miss is already counted here. With 3 tries, the first two misses leave 2 and 1, and the
    // third leaves 0 and shows the answer. The same wrong move tried twice counts twice.
    if (tries_left() > 0) return Outcome::not_this_one;
    shown_now_ = true;
    return Outcome::answer_shown;
}

bool Exercise::next() {
    if (finished() || !answered()) return false;
    ++index_;
    // All that belongs to one task is cleared, or the next would open as already answered or with
    // fewer tries. found_ is kept for the summary.
    misses_.clear();
    last_try_.reset();
    found_now_ = false;
    shown_now_ = false;
    return true;
}

ExerciseMode::ExerciseMode(BoardModeHost& host, Exercise exercise, std::string title,
                           std::string empty_text)
    : BoardMode(host),
      exercise_(std::move(exercise)),
      title_(std::move(title)),
      empty_text_(std::move(empty_text)) {}

BoardPicture ExerciseMode::picture() const {
    BoardPicture p;
    // Handled first because there is no task to read any more. p.grid stays 0, which leaves the
    // board as last drawn.
    if (exercise_.finished()) {
        p.heading = title_;
        if (exercise_.size() == 0) {
            p.status = empty_text_;
            p.status_tone = Tone::muted;
        } else {
            p.status = fill(fill(T("exercise.summary"), "found", std::to_string(exercise_.found())),
                            "total", std::to_string(exercise_.size()));
            p.status_tone = exercise_.found() == static_cast<int>(exercise_.size()) ? Tone::good
                                                                                   : Tone::plain;
        }
        return p;
    }
    const ExerciseTask& t = exercise_.task();
    p.grid = t.grid;
    p.played = t.moves;
    p.heading = title_ + " \u00b7 " + t.heading;
    p.prompt = t.moves.empty() ? T("exercise.find_first")
                               : fill(T("exercise.find"), "move", std::to_string(t.moves.back()));
    const std::string tried = exercise_.last_try() ? std::to_string(*exercise_.last_try()) : "";
    if (exercise_.found_now()) {
        // Only the move found is lit, not the other winning ones. last_try() is set here, since
        // try_move() stores it before found_now_.
        p.lit = {*exercise_.last_try()};
        p.status = "\u2713 " + fill(T("exercise.well_found"), "move", tried);
        p.status_tone = Tone::good;
    } else if (exercise_.answer_shown()) {
        p.lit = t.winning;
        p.status = "\u2717 " + fill(fill(T("exercise.answer"), "move", tried), "moves",
                                    moves_list_text(t.winning));
        p.status_tone = Tone::bad;
    } else {
        // Filled only while the task is open, so an answered position offers no number to press.
        p.pressable = GameState(t.moves, t.grid).get_all_legal_moves();
        if (!exercise_.misses().empty()) {
            p.status = "\u2717 " + fill(fill(T("exercise.not_this_one"), "move", tried), "n",
                                        std::to_string(exercise_.tries_left()));
            p.status_tone = Tone::bad;
        }
    }
    return p;
}

std::vector<ModeAction> ExerciseMode::actions() const {
    std::vector<ModeAction> a;
    if (!exercise_.finished()) {
        // Both buttons are drawn from the start but stay disabled until the task is answered, as
        // playing on would leave it unsolved.
        a.push_back({"next", T_line("button.next"), T("shortcut.next"), exercise_.answered(), {}});
        a.push_back({"play_on", T_line("button.play_on"), T("shortcut.play_on"),
                     exercise_.answered(), {}});
    }
    a.push_back({"close", T_line("button.close"), T("shortcut.close_mode"), true, {}});
    if (exercise_.finished()) {
        for (ModeAction& extra : summary_actions()) a.push_back(std::move(extra));
    }
    return a;
}

void ExerciseMode::press(int number) {
    // An ignored try changes nothing, so the board is not redrawn.
    if (exercise_.try_move(number) != Exercise::Outcome::ignored) host.redraw_mode();
}

void ExerciseMode::act(const std::string& id) {
    if (id == "close") {
        host.close_mode();
    } else if (id == "next") {
        if (exercise_.next()) host.redraw_mode();
    } else if (id == "play_on" && !exercise_.finished() && exercise_.answered()) {
        const ExerciseTask& t = exercise_.task();
        // Without a known side the player takes the side to move: after 4 moves that is the side
        // that played first, giving 0; after 5 it is the other, giving 1.
        host.play_on(t.grid, t.moves, t.human_side.value_or(static_cast<int>(t.moves.size() % 2)));
    }
}

bool ExerciseMode::key(ModeKey key) {
    // Right counts as used even when next() refuses to move on. The other keys are left unused,
    // which lets Escape close the mode.
    if (key != ModeKey::right) return false;
    act("next");
    return true;
}

}  // namespace tolvane
