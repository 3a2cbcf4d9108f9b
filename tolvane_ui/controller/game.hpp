#pragma once

// Public interface of the game controller; private members may be added. Its locks, and what
// is called outside them: docs/threads.md.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analyzer.hpp"
#include "file_io.hpp"
#include "levels.hpp"
#include "player_record.hpp"
#include "rules.hpp"
#include "settings.hpp"

namespace tolvane {

class KnowledgeBase;
class ContinuousAnalyzer;

struct Score {
    int ia = 0;
    int human = 0;
    void increment(Player winner);
    // "{game.ai} : {ia}    {game.you} : {human}", in the current language.
    std::string display_text() const;
};

// The controller's fields. Read and written only through TolvaneGame::locked().
struct GameFields {
    int grid_size = settings::DEFAULT_BOARD;
    double time_budget = settings::DEFAULT_THINKING_TIME;
    std::string player_name;
    Player first_player = Player::HUMAN;
    std::optional<GameState> state;
    Score score;
    bool game_in_progress = false;
    // Rises with every new game; answers and timers carry it so they never act on a later game.
    std::uint64_t game_number = 0;
    // Rises with every move played and every move taken back: an answer or a hint made for
    // one position is never used on another, even one with the same moves.
    std::uint64_t position_number = 0;
    // The computer's level (1..4): of the current game while one runs, of the next otherwise.
    int level = DEFAULT_LEVEL;
    // Of the current (or last) game.
    int hints_used = 0;
    int take_backs = 0;
    // The hint shown for the current position, until a move is played.
    std::optional<Hint> hint;
    // The moves of the position the current game was played on from: 0 for a whole game (a
    // new game). Whoever starts a game from a position sets it; the record counts those games
    // apart.
    int start_moves = 0;
    // The last game that ended, as the record keeps it (its `ended` names it, in "My
    // mistakes" say).
    std::optional<FinishedGame> last_game;
    // The game that has just ended, until the controller has handed it to the record (outside
    // the lock, once).
    std::optional<FinishedGame> unrecorded;
    // Its moves, for the mistakes that its review finds.
    std::vector<int> unrecorded_moves;
    // Who opened the last whole game, while a game played on from a position has put another
    // side in first_player: the next whole game goes on alternating from it.
    std::optional<Player> whole_game_first;
};

// How an export ended: written, not a file at the chosen name, or failed.
using ExportResult = file_io::ChosenFileWrite;

class TolvaneGame {
public:
    TolvaneGame(int grid_size = settings::DEFAULT_BOARD,
                double time_budget = settings::DEFAULT_THINKING_TIME,
                std::optional<std::string> player_name = std::nullopt,
                Player first_player = Player::HUMAN);

    // Scoped access to the fields under the controller's lock. Do not call the operations
    // below while holding one.
    class Locked {
    public:
        GameFields* operator->() { return fields_; }
        GameFields& operator*() { return *fields_; }

    private:
        friend class TolvaneGame;
        Locked(std::mutex& m, GameFields& f) : lock_(m), fields_(&f) {}
        std::unique_lock<std::mutex> lock_;
        GameFields* fields_;
    };
    Locked locked() { return Locked(mutex_, fields_); }
    GameFields snapshot() const;  // a copy taken under the lock

    bool new_game(bool force = false);
    // A new game from the position after `moves` on the next game's board, `first_player`
    // having played the first of them: the side to move then plays, as in the game they
    // came from. False while a game runs (unless `force`), or when `moves` is not a legal
    // game or leaves no move.
    bool new_game_from(const std::vector<int>& moves, Player first_player, bool force = false);
    std::pair<bool, std::optional<Player>> play_move(int move);
    // Blocks while the analyser thinks; call on a worker thread. The answer is refused when
    // the game it was asked for is no longer the current one. With `game_number`, nothing is
    // asked unless that game is the current one when the position is read. The analyser
    // chooses the move at the game's level (move_choice.hpp); when it gives no move in time,
    // or one that is not legal, the move choice is asked here without the engine (the exact
    // value and a short fight back), on the calling thread: while the game is still the one
    // asked for, the computer always moves.
    std::pair<std::optional<int>, std::optional<Player>> ai_move(
        std::optional<std::uint64_t> game_number = std::nullopt);
    // The settings of the next game; the running one keeps its own.
    void configure(int grid_size, double time_budget, const std::string& player_name,
                   int level = DEFAULT_LEVEL);
    // Whether game `game_number` is the current one, and still being played.
    bool is_current(std::uint64_t game_number) const;
    bool is_running(std::uint64_t game_number) const;
    // Ends game `game_number` once it is decided, and lets the analyser study freely again.
    // False when another game has started meanwhile.
    bool end_game(std::uint64_t game_number);
    // The human resigns game `game_number`: counted for the computer, once. False when that
    // game is no longer running (the computer's finishing move may have come first).
    bool resign(std::uint64_t game_number);
    // Stops the analyser, for the window's close; the store keeps what it learnt, the record
    // every game (a write that failed earlier is tried once more).
    void shut_down();
    // The process-wide store, none before a controller made it.
    const KnowledgeBase* knowledge() const;

    // The file names the level, the hints and the take-backs when they are not the defaults
    // (level 4, none, none); with `with_review`, the review of the game follows the moves.
    bool export_game(const std::filesystem::path& path, const std::string& player_name,
                     bool with_review = false) {
        return write_export(path, player_name, with_review) == ExportResult::WRITTEN;
    }
    // The same, telling why it failed.
    ExportResult write_export(const std::filesystem::path& path, const std::string& player_name,
                              bool with_review = false);

    // On the human's turn: a move to play (a winning one when there is one, else the one that
    // gives the player the best chance against the game's level: hint_for), the same one until
    // a move is played, counted once in the game's hints. None on any other turn.
    std::optional<Hint> hint();
    // On the human's turn: shows `move`, legal there, as the hint (the plan's move, say),
    // counted once per position in the game's hints as hint() is. False on any other turn or
    // for a move that is not legal.
    bool show_hint(int move, bool winning);
    // On the human's turn: takes back the human's last move and the computer's reply. False
    // when there is none (the start of the game for the human) or it is not the human's turn.
    bool take_back();

    // Process-wide, created by the first controller on user_data_path("knowledge"), never
    // destroyed.
    static KnowledgeBase* _kb;
    // The one engine seam: the analyser's (tests install an analyser on an engine of theirs
    // before any controller exists).
    static ContinuousAnalyzer* _analyzer;

private:
    // A new game on fields already locked, from `position`, the first `start_moves` of its
    // moves already played.
    static void start(GameFields& f, GameState position, int start_moves);
    // play_move on fields already locked. A move that ends the game leaves it `unrecorded`.
    static std::pair<bool, std::optional<Player>> apply_move(GameFields& f, int move);
    // Marks the running game ended, won by `winner`, and leaves it `unrecorded`.
    static void finish(GameFields& f, Player winner);
    // Hands the game that has just ended, if any, to the record. Takes the lock: call it
    // without.
    void record_ended();
    // Whether the fields still hold game `game` at position `position` (`moves`), with the
    // computer to move.
    static bool still_asked(const GameFields& f, std::uint64_t game, std::uint64_t position,
                            const std::vector<int>& moves);

    mutable std::mutex mutex_;
    GameFields fields_;
};

}  // namespace tolvane
