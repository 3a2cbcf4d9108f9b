/*
 * Keeps counts and recent lists of games and puzzles in one JSON file. A new result is first
 * queued in memory, then write_waiting takes the queue and add_to_record merges it into a fresh
 * reading of the file under the file's lock. When that returns a failure, the entries go back to
 * the queue and a later result or flush_record tries them again. The queue's mutex is not held
 * during the file work, so other threads can go on queueing while a write waits for the lock.
 */
#include "player_record.hpp"

#include <climits>
#include <ctime>
#include <mutex>
#include <system_error>

#include "file_io.hpp"
#include "locations.hpp"
#include "locked_file.hpp"
#include "record_reader.hpp"
#include "save_report.hpp"

namespace tolvane {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

UserFile& record_file() {
    static UserFile file("tolvane_record.json");
    return file;
}

// Stops at LLONG_MAX, since overflow of a signed integer is undefined behaviour.
void bump(long long& n) {
    if (n < LLONG_MAX) ++n;
}

Json counts_json(const RecordLine& line) {
    return {{"games", line.games}, {"wins", line.wins}, {"losses", line.losses}};
}

// `"name": [` and one element a line, as the board members are indented.
template <class T, class Element>
void append_list(std::string& out, const char* name, const std::vector<T>& items,
                 Element element) {
    out += "  \"";
    out += name;
    out += "\": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += element(items[i]).dump();
    }
    out += items.empty() ? "]" : "\n  ]";
}

}  // namespace

// A game begun from a position counts by board alone, any other by board and level. The counts are
// separate from the list, so a game dropped from the front of the list still counts.
void PlayerRecord::add(const FinishedGame& game) {
    RecordLine& line =
        game.from_position() ? from_position[game.board] : lines[game.board][game.level];
    bump(line.games);
    bump(game.human_won ? line.wins : line.losses);
    if (games.size() >= MAX_LISTED_GAMES) games.erase(games.begin());
    games.push_back(game);
}

void PlayerRecord::add(const PuzzleResult& puzzle) {
    PuzzleLine& line = puzzles[puzzle.board][puzzle.grade];
    PuzzleStreak& s = streaks[puzzle.board];
    if (puzzle.solved) {
        // Solved, solved, failed, solved takes the streak through 1, 2, 0, 1 while best stays at
        // 2.
        bump(line.solved);
        bump(s.streak);
        if (s.streak > s.best) s.best = s.streak;
    } else {
        bump(line.failed);
        s.streak = 0;
    }
    if (puzzle_results.size() >= MAX_LISTED_PUZZLES) puzzle_results.erase(puzzle_results.begin());
    puzzle_results.push_back(puzzle);
}

// Looks at neither `others` nor the two flags, so a record that could not be read is also empty
// here.
bool PlayerRecord::empty() const {
    return lines.empty() && from_position.empty() && puzzles.empty() && streaks.empty() &&
           games.empty() && puzzle_results.empty();
}

std::string utc_now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share one between threads.
    gmtime_r(&now, &utc);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(buf, n);
}

const fs::path& RECORD_FILE() { return record_file().path(); }

void set_record_file_for_testing(const fs::path& path) { record_file().set_for_testing(path); }

// Tells three cases apart for add_to_record: no file gives a plain empty record, an oversized one
// sets too_large, and anything else that fails sets unreadable. The size is checked before reading
// so that a huge file is not mistaken for a damaged one, which would be copied aside and replaced.
PlayerRecord load_record(const fs::path& file) {
    PlayerRecord empty;
    try {
        std::error_code ec;
        const fs::file_status status = fs::status(file, ec);
        // A dangling link counts as no file, like a missing one.
        if (status.type() == fs::file_type::not_found) return {};
        if (status.type() == fs::file_type::regular) {
            const auto size = fs::file_size(file, ec);
            if (!ec && size > MAX_RECORD_BYTES) {
                empty.too_large = true;
                return empty;
            }
        }
        file_io::FileText text;
        if (!file_io::read_regular_file(file, text, MAX_RECORD_BYTES)) {
            if (auto record = parse_record(text.view())) return std::move(*record);
        }
    } catch (...) {
        // Out of memory on a huge list, say: nothing the game can keep.
    }
    empty.unreadable = true;
    return empty;
}

std::string record_json(const PlayerRecord& record) {
    Json json = Json::object();
    // The reference is good only until the next member is added to `json`: ordered_json keeps its
    // members in a vector, which may move them as it grows. Each block below finishes with its
    // member before another one is made.
    auto boards = [&json](const char* name) -> Json& {
        Json& member = json[name];
        member = Json::object();
        return member;
    };
    for (const auto& [board, levels] : record.lines) {
        Json& b = json[std::to_string(board)];
        // Made an object at once, so that a board without levels is written as {} and not null.
        b = Json::object();
        for (const auto& [level, line] : levels) b[std::to_string(level)] = counts_json(line);
    }
    if (!record.from_position.empty()) {
        Json& member = boards(FROM_POSITION);
        for (const auto& [board, line] : record.from_position) {
            member[std::to_string(board)] = counts_json(line);
        }
    }
    if (!record.puzzles.empty()) {
        Json& member = boards(PUZZLES);
        for (const auto& [board, grades] : record.puzzles) {
            Json& b = member[std::to_string(board)];
            b = Json::object();
            for (const auto& [grade, line] : grades) {
                b[std::to_string(grade)] = {{"solved", line.solved}, {"failed", line.failed}};
            }
        }
    }
    if (!record.streaks.empty()) {
        Json& member = boards(PUZZLE_STREAKS);
        for (const auto& [board, s] : record.streaks) {
            member[std::to_string(board)] = {{"streak", s.streak}, {"best", s.best}};
        }
    }
    for (const auto& [key, value] : record.others.items()) json[key] = value;
    std::string text = json.dump(2);
    if (record.games.empty() && record.puzzle_results.empty()) return text;

    // The lists are spliced in before the closing brace, one element a line.
    text.resize(text.size() - 1);  // "}"
    if (json.empty()) {
        text += "\n";
    } else {
        text.back() = ',';  // the line break before "}"
        text += "\n";
    }
    bool first = true;
    if (!record.games.empty()) {
        append_list(text, GAME_LIST, record.games, [](const FinishedGame& g) {
            // The elements have no names, so their order is the file format: moving or inserting
            // one changes what existing files mean.
            return Json::array({g.ended, g.board, g.level, g.human_opened ? "human" : "computer",
                                g.human_won ? "win" : "loss", g.moves, g.hints, g.take_backs,
                                g.start_moves});
        });
        first = false;
    }
    if (!record.puzzle_results.empty()) {
        // The comma belongs here only when the game list was written before this one.
        if (!first) text += ",\n";
        append_list(text, PUZZLE_LIST, record.puzzle_results, [](const PuzzleResult& p) {
            return Json::array({p.ended, p.board, p.grade, p.solved ? "solved" : "failed"});
        });
    }
    text += "\n}";
    return text;
}

// The record is loaded inside the lock, so results added by another copy are kept. A failure
// return comes before the file is replaced or from the replacement itself, so the caller may offer
// the same entries again.
std::optional<std::string> add_to_record(const fs::path& file,
                                         const std::vector<FinishedGame>& games,
                                         const std::vector<PuzzleResult>& puzzles) {
    try {
        return under_file_lock(file, [&]() -> std::optional<std::string> {
            PlayerRecord record = load_record(file);
            if (record.too_large) {
                return file.string() + ": plus de " + std::to_string(MAX_RECORD_BYTES >> 20) +
                       " Mo, laissé tel quel";
            }
            // What could not be read is never lost: it stays under another name.
            if (record.unreadable) {
                // The copy must succeed before anything is replaced. After it, `record` holds no
                // counts, and the new file starts from the entries given here.
                if (auto failure = file_io::keep_copy(file, file_io::unreadable_copy_name(file),
                                                      MAX_RECORD_BYTES)) {
                    return "illisible, copie impossible: " + *failure;
                }
            }
            for (const FinishedGame& g : games) record.add(g);
            for (const PuzzleResult& p : puzzles) record.add(p);
            // A temporary of this writer's own: another copy may be writing beside it.
            return file_io::replace_file(file, record_json(record), 0666,
                                         file_io::TempName::unique);
        });
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("erreur inconnue");
    }
}

namespace {

// What this process has still to write to RECORD_FILE().
struct Waiting {
    std::mutex mutex;
    std::vector<FinishedGame> games;
    std::vector<PuzzleResult> puzzles;
};

Waiting& waiting() {
    static Waiting w;
    return w;
}

// Swaps the queue out under the mutex and writes it without. If A and B are taken, C arrives and
// the write returns a failure, the queue becomes A, B, C, so the lists stay in order of arrival.
// With nothing queued it returns true without touching the file or the report.
bool write_waiting() {
    Waiting& w = waiting();
    std::vector<FinishedGame> games;
    std::vector<PuzzleResult> puzzles;
    {
        std::lock_guard lock(w.mutex);
        games.swap(w.games);
        puzzles.swap(w.puzzles);
    }
    if (games.empty() && puzzles.empty()) return true;
    std::optional<std::string> failure;
    try {
        failure = add_to_record(RECORD_FILE(), games, puzzles);
        if (failure) {
            // Back in front of whatever came meanwhile, for the next write.
            std::lock_guard lock(w.mutex);
            w.games.insert(w.games.begin(), games.begin(), games.end());
            w.puzzles.insert(w.puzzles.begin(), puzzles.begin(), puzzles.end());
        }
    } catch (...) {
        failure = "erreur inconnue";
    }
    static SaveReport report("palmarès");
    report(failure);
    return !failure;
}

}  // namespace

bool record_finished_game(const FinishedGame& game) {
    try {
        // The guard ends with the try block, before write_waiting locks the same mutex; std::mutex
        // is not recursive, so holding it across that call would deadlock.
        std::lock_guard lock(waiting().mutex);
        waiting().games.push_back(game);
    } catch (...) {
        return false;
    }
    return write_waiting();
}

bool record_puzzle_result(int board, int grade, bool solved) {
    try {
        std::lock_guard lock(waiting().mutex);
        // The time is taken when the result is queued, so a write that succeeds only later still
        // records when the puzzle ended.
        waiting().puzzles.push_back(PuzzleResult{utc_now_text(), board, grade, solved});
    } catch (...) {
        return false;
    }
    return write_waiting();
}

bool flush_record() { return write_waiting(); }

// Entries taken by a write in progress are not counted until a failure puts them back.
std::size_t record_waiting() {
    std::lock_guard lock(waiting().mutex);
    return waiting().games.size() + waiting().puzzles.size();
}

}  // namespace tolvane
