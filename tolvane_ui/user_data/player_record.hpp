#pragma once

// The player's record, kept from one run to the next in "tolvane_record.json" beside the
// preferences: every finished game, every puzzle result, and the counts drawn from them. No Tk.
//
// The file. One JSON object. Its board members ("20", "30", ...: level -> {"games", "wins",
// "losses"}) are the counts of whole games, as the first record files held them and as they
// are still read; the other members came later, and a file without them is read as it is and
// gains them at its next write:
//   "from_position"  board -> {"games", "wins", "losses"}: games played on from a position
//                    (counted apart from the whole games)
//   "puzzles"        board -> grade -> {"solved", "failed"}
//   "puzzle_streaks" board -> {"streak", "best"}: puzzles solved in a row, now and at best
//   "game_list"      one array a game, oldest first: [ended (UTC "2026-01-31T20:15:03Z"),
//                    board, level, opener ("human" | "computer"), result ("win" | "loss", the
//                    player's), moves, hints, take-backs, start moves (0 for a whole game)]
//   "puzzle_list"    one array a puzzle, oldest first: [ended, board, grade, "solved" | "failed"]
// Members of other names (a later version's) are kept as they are.
//
// Writers. Every change is a read-add-replace of the whole file under the record's own lock
// ("<file>.lock", flock), written under a temporary name of the writer's own, so that copies
// of the game on the same data lose none of each other's games. A change that cannot be
// written (the lock held too long by another copy, a full disk) is told in one console line
// ("❌ Erreur sauvegarde palmarès: ...") and kept in memory for the next write.
//
// Limits. Counts stop at the largest count (they never wrap); a stored count that is not a
// whole number from 0 to that largest count makes the file unreadable, as any other damage:
// it is kept aside ("<file>.unreadable-<UTC time>") before the next write replaces it. The
// lists keep the last MAX_LISTED_GAMES games and MAX_LISTED_PUZZLES puzzles (the counts keep
// every one). A file larger than MAX_RECORD_BYTES is not damaged, only more than the game
// reads: it is neither shown nor replaced, and what would be added stays in memory, told.
//
// Threads: docs/threads.md. Any thread may record; the window reads on the UI thread.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane {

inline constexpr std::size_t MAX_LISTED_GAMES = 100000;
inline constexpr std::size_t MAX_LISTED_PUZZLES = 100000;
inline constexpr std::size_t MAX_RECORD_BYTES = std::size_t{64} << 20;

struct RecordLine {
    long long games = 0;
    long long wins = 0;
    long long losses = 0;
    bool operator==(const RecordLine&) const = default;
};

// One finished game as the record keeps it.
struct FinishedGame {
    std::string ended;  // UTC "YYYY-MM-DDTHH:MM:SSZ"
    int board = 20;
    int level = 4;
    bool human_opened = true;
    bool human_won = false;
    int moves = 0;  // every move of the game, the start moves included
    int hints = 0;
    int take_backs = 0;
    // The moves of the position the game was played on from: 0 for a whole game.
    int start_moves = 0;
    bool from_position() const { return start_moves > 0; }
    bool operator==(const FinishedGame&) const = default;
};

struct PuzzleResult {
    std::string ended;  // as FinishedGame::ended
    int board = 20;
    int grade = 1;
    bool solved = false;
    bool operator==(const PuzzleResult&) const = default;
};

struct PuzzleLine {
    long long solved = 0;
    long long failed = 0;
    bool operator==(const PuzzleLine&) const = default;
};

struct PuzzleStreak {
    long long streak = 0;  // solved in a row, up to the last puzzle
    long long best = 0;
    bool operator==(const PuzzleStreak&) const = default;
};

struct PlayerRecord {
    // Whole games: board size -> level -> counts, in ascending order of both.
    std::map<int, std::map<int, RecordLine>> lines;
    // Games played on from a position, by board.
    std::map<int, RecordLine> from_position;
    std::map<int, std::map<int, PuzzleLine>> puzzles;  // board -> grade
    std::map<int, PuzzleStreak> streaks;               // by board
    std::vector<FinishedGame> games;                   // oldest first
    std::vector<PuzzleResult> puzzle_results;          // oldest first
    // Members of names this version does not know, in file order.
    nlohmann::ordered_json others = nlohmann::ordered_json::object();
    // The file held something that could not be read: it is kept aside before it is replaced.
    bool unreadable = false;
    // The file is larger than MAX_RECORD_BYTES: left as it is, never replaced.
    bool too_large = false;

    // Counts (saturating) and lists (capped) take the game or the puzzle.
    void add(const FinishedGame& game);
    void add(const PuzzleResult& puzzle);
    bool empty() const;
};

// The current time as FinishedGame::ended writes it.
std::string utc_now_text();

// user_data_path("tolvane_record.json"), fixed on first use.
const std::filesystem::path& RECORD_FILE();
// For tests: point RECORD_FILE elsewhere (an empty path fixes it anew on next use).
void set_record_file_for_testing(const std::filesystem::path& path);

// The record in `file`: empty when there is none, empty and `unreadable` when it cannot be
// read as a record, empty and `too_large` beyond MAX_RECORD_BYTES. Never throws.
PlayerRecord load_record(const std::filesystem::path& file);
// The file's text: the board members as ever (indented by two spaces), then the later ones,
// each list element on a line of its own.
std::string record_json(const PlayerRecord& record);

// Adds to the record in `file` in one read-add-replace under its lock (tried for about two
// seconds while another copy holds it); a file that could not be read is first kept aside. The
// failure text, if any: then nothing was added. Never throws.
std::optional<std::string> add_to_record(const std::filesystem::path& file,
                                         const std::vector<FinishedGame>& games,
                                         const std::vector<PuzzleResult>& puzzles = {});

// The process's writes to RECORD_FILE(): what is given, and whatever an earlier write could not
// add, go in together; a failure is told (SaveReport) and what was given kept for the next
// write. True when everything waiting is on disk. Never throws; any thread.
bool record_finished_game(const FinishedGame& game);
bool record_puzzle_result(int board, int grade, bool solved);
// Writes what is still waiting (none: true at once), as on closing.
bool flush_record();
// How many games and puzzles wait for a write.
std::size_t record_waiting();

}  // namespace tolvane
