#pragma once

// The flow of a game between the human's clicks and the computer's turns: the delays, the
// computer-turn worker, and the guards that keep a timer or an answer from acting on a game
// other than its own. No Tk here: the window is reached through TurnView, time and threads
// through the TurnDrivers given at construction. The computer-turn worker: docs/threads.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game.hpp"

namespace tolvane {

// Delays of the turn flow, in milliseconds.
inline constexpr int AI_OPENING_DELAY_MS = 500;
inline constexpr int AFTER_HUMAN_MOVE_DELAY_MS = 500;
inline constexpr int AFTER_AI_MOVE_DELAY_MS = 500;
inline constexpr int RESULT_PAUSE_MS = 1500;

// What the flow asks of the window; called on the UI thread only.
class TurnView {
public:
    virtual ~TurnView() = default;
    // Redraws the board and the lines from the controller.
    virtual void show_position() = 0;
    // Shows at once that the computer is thinking (its worker is about to start). Events may
    // run meanwhile (a resignation, say).
    virtual void show_computer_thinking() = 0;
    // A yes/no question; true for yes. Events run while it is open.
    virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
    virtual void open_export_dialog() = 0;
    // After the result of a finished game has been answered: the board goes.
    virtual void remove_board() = 0;
    virtual void close_history() = 0;
};

// Time and threads of the flow.
struct TurnDrivers {
    // One-shot timer: runs `fn` on the UI thread after `ms` milliseconds.
    std::function<void(int ms, std::function<void()> fn)> after;
    // Runs `body` on a thread of its own (the computer-turn worker).
    std::function<void(std::function<void()> body)> start_worker;
    // From the worker: runs `fn` on the UI thread later (dropped once the UI has ended).
    std::function<void(std::function<void()> fn)> post;
};

class TurnFlow {
public:
    TurnFlow(std::shared_ptr<TolvaneGame> game, TurnView& view, TurnDrivers drivers);
    ~TurnFlow();  // timers and answers that come later do nothing
    TurnFlow(const TurnFlow&) = delete;
    TurnFlow& operator=(const TurnFlow&) = delete;

    // Starts a new game (none while one runs); the computer opens it after a pause when it is
    // its turn. False when no game was started.
    bool start_game();
    // The same from the position after `moves` (TolvaneGame::new_game_from); the computer
    // plays after a pause when it is the side to move.
    bool start_game_from(const std::vector<int>& moves, Player first_player);
    // The human pressed `move`: played when it is the human's turn and the move is legal.
    void human_move(int move);
    // The computer's turn of game `game_number`: nothing once that game is over or replaced.
    void computer_turn(std::uint64_t game_number);
    // The resign button: asks, counts the game for the computer, offers the export.
    void resign();
    // The hint button: lights a move up on the human's turn. False when there is none to show.
    bool hint();
    // The take-back button: the human's last move and the computer's reply, on the human's
    // turn (never while the computer thinks). False when nothing was taken back. An answer of
    // the computer still on its way to the window is then dropped: its position is gone.
    bool take_back();

private:
    // A game has just started: shows it, and lets the computer move first after a pause when
    // it is its turn. True.
    bool computer_opens_if_due();
    // The worker's body: asks for the computer's move of game `game_number`, unless that game
    // is over or replaced by the time the thread runs, and posts the answer.
    static void compute_in_background(
        const std::shared_ptr<TolvaneGame>& game, std::uint64_t game_number,
        const std::function<void(std::function<void()>)>& post,
        std::function<void(std::optional<int>, std::optional<Player>)> done);
    void computer_answered(std::optional<int> move, std::optional<Player> winner,
                           std::uint64_t game_number, std::uint64_t position_number);
    void game_over(std::optional<Player> winner, std::uint64_t game_number);
    void show_result(const std::string& title, const std::string& message,
                     std::uint64_t game_number);
    bool is_current(std::uint64_t game_number);
    bool is_running(std::uint64_t game_number);
    // A timer that does nothing once this flow is gone.
    void later(int ms, std::function<void()> fn);

    std::shared_ptr<TolvaneGame> game_;
    TurnView& view_;
    TurnDrivers drivers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tolvane
