/*
 * Turns the state of a game into two board modes, one for stepping through it and one for
 * practising its mistakes. The game is copied and reviewed when a mode opens, so later changes in
 * the controller do not reach it. On the analysis board, keys move only position_, and picture()
 * and actions() are worked out from it at each call. For learning, the positions before moves
 * marked gave_away become tasks that ExerciseMode runs, and a LearnMode can hand the board to a
 * second one that asks both sides' mistakes.
 */
#include "analysis_board.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "exact_value.hpp"
#include "i18n.hpp"
#include "review_texts.hpp"

namespace tolvane {

namespace {

Tone mark_tone(ReviewMark mark) {
    switch (mark) {
        case ReviewMark::kept:
            return Tone::good;
        case ReviewMark::gave_away:
            return Tone::bad;
        case ReviewMark::lost:
            break;
    }
    // Reached by lost: no winning move was there to keep or give away, so the mark is neither good
    // nor bad.
    return Tone::muted;
}

std::string side_name(Player p) { return T(p == Player::HUMAN ? "game.you" : "game.ai"); }

}  // namespace

ReviewedGame reviewed_game(const GameFields& g) {
    ReviewedGame r;
    if (!g.state) return r;
    // Taken from the position and not from g.grid_size, which configure() can change while this
    // game goes on.
    r.grid = g.state->max_n();
    r.moves = g.state->moves();
    r.first_player = g.first_player;
    r.running = g.game_in_progress;
    r.finished = g.state->is_finished();
    return r;
}

// game_ is declared before review_ and position_, so it is filled before they read it; `game` has
// been moved from by then. A position past the end is cut: 9 in a game of 6 moves becomes 6.
AnalysisMode::AnalysisMode(BoardModeHost& host, ReviewedGame game, std::size_t position)
    : BoardMode(host),
      game_(std::move(game)),
      review_(review_game(game_.grid, game_.moves)),
      position_(std::min(position, game_.moves.size())) {
    // The review has one entry per played move, holding the winning moves before it, so the
    // position after the last move has no entry and is worked out here.
    const Player to_move = side_of(game_.moves.size(), game_.first_player);
    winning_at_end_ = exact_value(GameState(game_.moves, game_.grid, to_move)).winning_moves;
}

BoardPicture AnalysisMode::picture() const {
    BoardPicture p;
    p.grid = game_.grid;
    const std::size_t n = game_.moves.size();
    p.played.assign(game_.moves.begin(), game_.moves.begin() + static_cast<long>(position_));
    const std::string where =
        position_ == 0 ? T("analysis.start")
                       : fill(fill(T("analysis.after"), "k", std::to_string(position_)), "n",
                              std::to_string(n));
    p.heading = T("analysis.title") + " \u00b7 " + where;
    p.prompt = T("analysis.keys");
    // review_.moves may be indexed only below n. In a game of 6 moves, position 2 shows moves[0]
    // and moves[1] as played, and review_.moves[2] gives the framed move; position 6 frames
    // nothing and uses winning_at_end_.
    const std::vector<int>& winning =
        position_ < n ? review_.moves[position_].winning : winning_at_end_;
    if (position_ < n) {
        const MoveReview& m = review_.moves[position_];
        p.framed = m.move;
        p.status = review_move_line(position_, m, side_name(side_of(position_, game_.first_player)));
        p.status_tone = mark_tone(m.mark);
    } else {
        p.status = game_.running ? T("analysis.running_end") : T("analysis.end");
        p.status_tone = Tone::muted;
    }
    if (show_winning_) {
        p.lit = winning;
        const std::string side = side_name(side_of(position_, game_.first_player));
        if (winning.empty()) {
            // An empty list has two causes: no legal move is left, or there are legal moves but
            // none of them wins.
            const bool over = GameState(p.played, game_.grid).get_all_legal_moves().empty();
            p.note = over ? T("analysis.no_move") : fill(T("analysis.no_winning"), "side", side);
        } else {
            p.note = fill(fill(T("analysis.winning"), "moves", moves_list_text(winning)), "side",
                          side);
        }
    }
    return p;
}

std::vector<ModeAction> AnalysisMode::actions() const {
    const std::vector<int> played(game_.moves.begin(),
                                  game_.moves.begin() + static_cast<long>(position_));
    const bool playable = !game_.running && !GameState(played, game_.grid).is_finished();
    return {
        {"show_winning", T_line("button.show_winning"), T("shortcut.show_winning"), true,
         show_winning_},
        {"play_on", T_line("button.play_on"), T("shortcut.play_on"), playable, {}},
        {"close", T_line("button.close"), T("shortcut.close_mode"), true, {}},
    };
}

void AnalysisMode::act(const std::string& id) {
    if (id == "show_winning") {
        show_winning_ = !show_winning_;
    } else if (id == "close") {
        host.close_mode();
    } else if (id == "play_on") {
        const std::vector<int> played(game_.moves.begin(),
                                      game_.moves.begin() + static_cast<long>(position_));
        // The test of actions() is made again, so an id that arrives while the button is disabled
        // starts nothing. human_side() fits every position, as it depends only on who played
        // moves[0].
        if (!game_.running && !GameState(played, game_.grid).is_finished()) {
            host.play_on(game_.grid, played, game_.human_side());
        }
    }
}

bool AnalysisMode::key(ModeKey key) {
    const std::size_t n = game_.moves.size();
    switch (key) {
        case ModeKey::left:
            // At either end the position stays put, but the key still counts as used.
            if (position_ > 0) --position_;
            return true;
        case ModeKey::right:
            if (position_ < n) ++position_;
            return true;
        case ModeKey::home:
            position_ = 0;
            return true;
        case ModeKey::end:
            position_ = n;
            return true;
        case ModeKey::escape:
            break;
    }
    return false;
}

std::vector<ExerciseTask> mistake_tasks(const ReviewedGame& game, bool computer_too) {
    const GameReview review = review_game(game.grid, game.moves);
    // The indexes are collected first because each heading gives the total, known only after the
    // whole game has been looked at.
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < review.moves.size(); ++i) {
        const bool human = side_of(i, game.first_player) == Player::HUMAN;
        if (review.moves[i].mark == ReviewMark::gave_away && (human || computer_too)) {
            asked.push_back(i);
        }
    }
    std::vector<ExerciseTask> tasks;
    for (std::size_t t = 0; t < asked.size(); ++t) {
        const std::size_t i = asked[t];
        // human_side stays unset, so playing on gives the player the side that made the mistake,
        // even when that was the computer's.
        ExerciseTask task;
        task.grid = game.grid;
        // The position stops just before the mistake. With mistakes at 2 and 6, the second task
        // holds moves[0] to moves[5], and its heading gets n 2, total 2 and move 7.
        task.moves.assign(game.moves.begin(), game.moves.begin() + static_cast<long>(i));
        task.winning = review.moves[i].winning;
        const bool human = side_of(i, game.first_player) == Player::HUMAN;
        task.heading = fill(fill(fill(T(human ? "learn.yours" : "learn.computers"), "n",
                                      std::to_string(t + 1)),
                                 "total", std::to_string(asked.size())),
                            "move", std::to_string(i + 1));
        tasks.push_back(std::move(task));
    }
    return tasks;
}

// The base is built before the members, so the tasks are read from `game` before it is moved into
// game_.
LearnMode::LearnMode(BoardModeHost& host, ReviewedGame game, bool computer_too)
    : ExerciseMode(host, Exercise(mistake_tasks(game, computer_too)), T("learn.title"),
                   T(computer_too ? "learn.none_at_all" : "learn.none")),
      game_(std::move(game)),
      computer_too_(computer_too) {
    // The list made with true holds the human's mistakes too, so it is longer only when the
    // computer made some: 3 in all against 2 asked sets the flag.
    computer_erred_ = !computer_too_ &&
                      mistake_tasks(game_, true).size() > exercise_.size();
}

std::vector<ModeAction> LearnMode::summary_actions() const {
    // An exercise without tasks is finished from the start, so a human without mistakes gets this
    // offer at once.
    if (!computer_erred_) return {};
    return {{"computer_too", T_line("button.learn_computer"), T("shortcut.learn_computer"), true,
             {}}};
}

void LearnMode::act(const std::string& id) {
    if (id == "computer_too" && !computer_too_) {
        // The new mode takes its own copy of game_, since this one stays open until the call
        // returns.
        host.switch_mode(std::make_unique<LearnMode>(host, game_, true));
        return;
    }
    ExerciseMode::act(id);
}

}  // namespace tolvane
