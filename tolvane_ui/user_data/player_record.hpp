#pragma once

// The player's record: games, wins and losses by board and level, kept from one run to the
// next in a small JSON file beside the preferences. Read and written whole at each game's end,
// so that two copies of the game on the same data lose nothing of each other's games.

#include <filesystem>
#include <map>
#include <string>

namespace tolvane {

struct RecordLine {
    long long games = 0;
    long long wins = 0;
    long long losses = 0;
    bool operator==(const RecordLine&) const = default;
};

struct PlayerRecord {
    // Board size -> level -> the games played there, in ascending order of both.
    std::map<int, std::map<int, RecordLine>> lines;
    // The file held something that could not be read: it is kept aside before it is replaced.
    bool unreadable = false;

    void add(int grid_size, int level, bool won);
    bool empty() const { return lines.empty(); }
};

// user_data_path("tolvane_record.json"), fixed on first use.
const std::filesystem::path& RECORD_FILE();
// For tests: point RECORD_FILE elsewhere (an empty path fixes it anew on next use).
void set_record_file_for_testing(const std::filesystem::path& path);

// The record in `file`: empty when there is none, empty and `unreadable` when it cannot be
// read as a record.
PlayerRecord load_record(const std::filesystem::path& file);
// {"20": {"4": {"games": 3, "wins": 1, "losses": 2}}, ...}, indented by two spaces.
std::string record_json(const PlayerRecord& record);
// Adds one game to the record in `file` and writes it back in one step; a file that could not
// be read is first kept aside as "<file>.unreadable-<UTC time>". False when it could not be
// written (the game is then not recorded); never throws.
bool record_game(const std::filesystem::path& file, int grid_size, int level, bool won);

}  // namespace tolvane
