#include "turn_flow.hpp"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "i18n.hpp"

namespace tolvane {

TurnFlow::TurnFlow(std::shared_ptr<TolvaneGame> game, TurnView& view, TurnDrivers drivers)
    : game_(std::move(game)), view_(view), drivers_(std::move(drivers)) {}

TurnFlow::~TurnFlow() { alive_.reset(); }

void TurnFlow::later(int ms, std::function<void()> fn) {
    std::weak_ptr<int> token = alive_;
    drivers_.after(ms, [token, fn = std::move(fn)] {
        if (token.lock()) fn();
    });
}

bool TurnFlow::is_current(std::uint64_t game_number) { return game_->is_current(game_number); }

bool TurnFlow::is_running(std::uint64_t game_number) { return game_->is_running(game_number); }

bool TurnFlow::start_game() {
    if (!game_->new_game()) return false;
    return computer_opens_if_due();
}

bool TurnFlow::start_game_from(const std::vector<int>& moves, Player first_player) {
    if (!game_->new_game_from(moves, first_player)) return false;
    return computer_opens_if_due();
}

bool TurnFlow::computer_opens_if_due() {
    view_.show_position();
    const GameFields g = game_->snapshot();
    if (g.state && g.state->current_player() == Player::IA) {
        const std::uint64_t n = g.game_number;
        later(AI_OPENING_DELAY_MS, [this, n] { computer_turn(n); });
    }
    return true;
}

void TurnFlow::human_move(int move) {
    {
        auto f = game_->locked();
        if (!f->game_in_progress || !f->state || f->state->current_player() != Player::HUMAN) {
            return;
        }
        if (!f->state->is_legal(move)) return;
    }
    auto [accepted, winner] = game_->play_move(move);
    if (!accepted) return;
    view_.show_position();
    const std::uint64_t n = game_->locked()->game_number;
    if (winner) {
        const Player w = *winner;
        later(AFTER_HUMAN_MOVE_DELAY_MS, [this, w, n] { game_over(w, n); });
    } else {
        later(AFTER_HUMAN_MOVE_DELAY_MS, [this, n] { computer_turn(n); });
    }
}

void TurnFlow::computer_turn(std::uint64_t game_number) {
    // A turn that falls due after its game was resigned or replaced has nothing to do.
    if (!is_running(game_number)) return;
    view_.show_computer_thinking();
    if (!is_running(game_number)) return;

    // The computer's move, once applied, makes the next position: its answer is shown only
    // on that one.
    const std::uint64_t answered_position = game_->locked()->position_number + 1;
    std::weak_ptr<int> token = alive_;
    auto done = [this, token, game_number, answered_position](std::optional<int> move,
                                                              std::optional<Player> winner) {
        if (token.lock()) computer_answered(move, winner, game_number, answered_position);
    };
    drivers_.start_worker([game = game_, post = drivers_.post, done = std::move(done),
                           game_number]() mutable {
        compute_in_background(game, game_number, post, std::move(done));
    });
}

void TurnFlow::compute_in_background(
    const std::shared_ptr<TolvaneGame>& game, std::uint64_t game_number,
    const std::function<void(std::function<void()>)>& post,
    std::function<void(std::optional<int>, std::optional<Player>)> done) {
    std::optional<int> move;
    std::optional<Player> winner;
    // A worker whose thread ran late may find its game resigned and a new one waiting for the
    // computer's own turn: ai_move would play for that game behind its back.
    if (game->is_running(game_number)) std::tie(move, winner) = game->ai_move(game_number);
    post([done = std::move(done), move, winner] { done(move, winner); });
}

void TurnFlow::computer_answered(std::optional<int> move, std::optional<Player> winner,
                                 std::uint64_t game_number, std::uint64_t position_number) {
    // An answer for an earlier game is never shown on a later one.
    if (!is_current(game_number)) return;
    if (!move) return;
    // Taken back before this answer was handled: the position it made is gone.
    if (game_->locked()->position_number != position_number) return;
    view_.show_position();
    if (winner) {
        const Player w = *winner;
        later(AFTER_AI_MOVE_DELAY_MS, [this, w, game_number] { game_over(w, game_number); });
    }
}

void TurnFlow::game_over(std::optional<Player> winner, std::uint64_t game_number) {
    if (!game_->end_game(game_number)) return;  // a new game has started meanwhile
    // The controller recorded the game when its last move was played.
    const bool human_won = winner == Player::HUMAN;
    const std::string title = human_won ? T("victory.title") : T("defeat.title");
    const std::string message = human_won ? T("victory.message") : T("defeat.message");
    later(RESULT_PAUSE_MS,
          [this, title, message, game_number] { show_result(title, message, game_number); });
}

void TurnFlow::show_result(const std::string& title, const std::string& message,
                           std::uint64_t game_number) {
    // A dialog that falls due once a new game runs belongs to a game no longer on screen.
    if (!is_current(game_number)) return;
    if (view_.ask_yes_no(title, message + "\n\n" + T("export.prompt_message"))) {
        view_.open_export_dialog();
    }
    if (!is_current(game_number)) return;
    view_.remove_board();
    view_.close_history();
}

void TurnFlow::resign() {
    std::uint64_t n = 0;
    {
        auto f = game_->locked();
        if (!f->game_in_progress) return;
        n = f->game_number;
    }
    if (!view_.ask_yes_no(T("resign.title"), T("resign.message"))) return;
    // The computer's finishing move may have arrived while the question was open: that game
    // is already counted.
    const bool counted = game_->resign(n);
    view_.show_position();
    if (!counted) return;
    if (view_.ask_yes_no(T("defeat.title"),
                         T("defeat.message") + "\n\n" + T("export.prompt_message"))) {
        view_.open_export_dialog();
    }
    view_.close_history();
}

bool TurnFlow::take_back() {
    // The controller refuses while the computer is to move, that is while it thinks.
    if (!game_->take_back()) return false;
    view_.show_position();
    return true;
}

bool TurnFlow::hint() {
    if (!game_->hint()) return false;
    view_.show_position();
    return true;
}

}  // namespace tolvane
