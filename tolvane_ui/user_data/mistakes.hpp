#pragma once

// "My mistakes": the positions where the player gave a won game away, kept beside the record in
// "tolvane_mistakes.json" to be played again as puzzles. No Tk.
//
// The file. {"mistakes": [one object a mistake, oldest first]}, each
//   {"board": 20, "moves": [the moves before the mistaken one], "date": UTC time it was
//    found, "game": the ended time of the game it comes from (FinishedGame::ended),
//    "solved_in_row": 0}
// One mistake a position: the same board and moves found again keep the first one, its count
// back at 0. The set keeps the last MAX_MISTAKES; a mistake solved twice in a row leaves it.
// Written as the record is (read-change-replace under "<file>.lock", a temporary of the
// writer's own); a failure is told in one console line ("❌ Erreur sauvegarde fautes: ...").
// A damaged file is kept aside ("<file>.unreadable-<UTC time>") and the set starts anew.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr std::size_t MAX_MISTAKES = 500;
// Solved this many times in a row, a mistake leaves the set.
inline constexpr int MISTAKE_SOLVED_TO_LEAVE = 2;

struct Mistake {
    int board = 20;
    std::vector<int> moves;  // the position, the player to move
    std::string date;
    std::string game;
    int solved_in_row = 0;
    bool operator==(const Mistake&) const = default;
};

// user_data_path("tolvane_mistakes.json"), fixed on first use.
const std::filesystem::path& MISTAKES_FILE();
// For tests: point MISTAKES_FILE elsewhere (an empty path fixes it anew on next use).
void set_mistakes_file_for_testing(const std::filesystem::path& path);

// The set in `file`, oldest first: empty when there is none or it cannot be read. Never throws.
std::vector<Mistake> load_mistakes(const std::filesystem::path& file = MISTAKES_FILE());
// The set's oldest mistake not solved yet (solved_in_row 0), else its oldest; none when empty.
std::optional<Mistake> next_mistake(const std::vector<Mistake>& set);

// Adds the mistakes (the oldest dropped beyond MAX_MISTAKES). True when written; a failure is
// told on the console. Never throws; any thread.
bool add_mistakes(const std::vector<Mistake>& found,
                  const std::filesystem::path& file = MISTAKES_FILE());
// One try at the mistake of `board` and `moves`: solved counts towards leaving the set, failed
// starts the count again. True when written (also when no such mistake is in the set).
bool record_mistake_attempt(int board, const std::vector<int>& moves, bool solved,
                            const std::filesystem::path& file = MISTAKES_FILE());
// Any other change of the set, as one read-change-replace. The failure text, if any.
std::optional<std::string> update_mistakes(
    const std::filesystem::path& file, const std::function<void(std::vector<Mistake>&)>& change);

}  // namespace tolvane
