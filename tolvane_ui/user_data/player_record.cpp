#include "player_record.hpp"

#include <climits>
#include <ctime>
#include <mutex>
#include <system_error>

#include "file_io.hpp"
#include "locations.hpp"
#include "locked_file.hpp"
#include "ordered_json_reader.hpp"
#include "save_report.hpp"

namespace tolvane {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* FROM_POSITION = "from_position";
constexpr const char* PUZZLES = "puzzles";
constexpr const char* PUZZLE_STREAKS = "puzzle_streaks";
constexpr const char* GAME_LIST = "game_list";
constexpr const char* PUZZLE_LIST = "puzzle_list";

UserFile& record_file() {
    static UserFile file("tolvane_record.json");
    return file;
}

void bump(long long& n) {
    if (n < LLONG_MAX) ++n;
}

// A whole number written as the record writes it (no sign, no leading zero).
std::optional<int> key_number(const std::string& key) {
    if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A count from 0 to LLONG_MAX; anything else (a fraction, a sign, a number past the largest
// count, which would read back as another) is none.
std::optional<long long> count_value(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
        return static_cast<long long>(u);
    }
    const long long n = value.get<long long>();
    if (n < 0) return std::nullopt;
    return n;
}

std::optional<long long> count(const Json& line, const char* name) {
    const auto it = line.find(name);
    if (it == line.end()) return std::nullopt;
    return count_value(*it);
}

std::optional<int> small_value(const Json& value) {
    const auto n = count_value(value);
    if (!n || *n > INT_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

// "YYYY-MM-DDTHH:MM:SSZ".
bool is_time_text(const Json& value) {
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    static constexpr char form[] = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != sizeof form - 1) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (form[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != form[i]) return false;
    }
    return true;
}

std::optional<RecordLine> game_counts(const Json& line) {
    if (!line.is_object()) return std::nullopt;
    const auto games = count(line, "games");
    const auto wins = count(line, "wins");
    const auto losses = count(line, "losses");
    if (!games || !wins || !losses) return std::nullopt;
    return RecordLine{*games, *wins, *losses};
}

// Calls `take(board, value)` for each member of a board-keyed object; false when one is not.
template <class Take>
bool each_board(const Json& json, Take take) {
    if (!json.is_object()) return false;
    for (const auto& [key, value] : json.items()) {
        const auto board = key_number(key);
        if (!board || !take(*board, value)) return false;
    }
    return true;
}

std::optional<FinishedGame> parse_game(const Json& a) {
    if (!a.is_array() || a.size() != 9 || !is_time_text(a[0])) return std::nullopt;
    FinishedGame g;
    g.ended = a[0].get<std::string>();
    const auto board = small_value(a[1]);
    const auto level = small_value(a[2]);
    const auto moves = small_value(a[5]);
    const auto hints = small_value(a[6]);
    const auto take_backs = small_value(a[7]);
    const auto start = small_value(a[8]);
    if (!board || !level || !moves || !hints || !take_backs || !start) return std::nullopt;
    if (a[3] != "human" && a[3] != "computer") return std::nullopt;
    if (a[4] != "win" && a[4] != "loss") return std::nullopt;
    g.board = *board;
    g.level = *level;
    g.human_opened = a[3] == "human";
    g.human_won = a[4] == "win";
    g.moves = *moves;
    g.hints = *hints;
    g.take_backs = *take_backs;
    g.start_moves = *start;
    return g;
}

std::optional<PuzzleResult> parse_puzzle(const Json& a) {
    if (!a.is_array() || a.size() != 4 || !is_time_text(a[0])) return std::nullopt;
    const auto board = small_value(a[1]);
    const auto grade = small_value(a[2]);
    if (!board || !grade || (a[3] != "solved" && a[3] != "failed")) return std::nullopt;
    return PuzzleResult{a[0].get<std::string>(), *board, *grade, a[3] == "solved"};
}

template <class T, class Parse>
bool parse_list(const Json& json, std::vector<T>& out, Parse parse) {
    if (!json.is_array()) return false;
    out.reserve(json.size());
    for (const Json& element : json) {
        auto item = parse(element);
        if (!item) return false;
        out.push_back(std::move(*item));
    }
    return true;
}

bool parse_member(PlayerRecord& r, const std::string& key, const Json& value) {
    if (const auto board = key_number(key)) {
        if (!value.is_object()) return false;
        for (const auto& [level_key, line] : value.items()) {
            const auto level = key_number(level_key);
            const auto counts = game_counts(line);
            if (!level || !counts) return false;
            r.lines[*board][*level] = *counts;
        }
        return true;
    }
    if (key == FROM_POSITION) {
        return each_board(value, [&](int board, const Json& line) {
            const auto counts = game_counts(line);
            if (counts) r.from_position[board] = *counts;
            return counts.has_value();
        });
    }
    if (key == PUZZLES) {
        return each_board(value, [&](int board, const Json& grades) {
            if (!grades.is_object()) return false;
            for (const auto& [grade_key, line] : grades.items()) {
                const auto grade = key_number(grade_key);
                if (!grade || !line.is_object()) return false;
                const auto solved = count(line, "solved");
                const auto failed = count(line, "failed");
                if (!solved || !failed) return false;
                r.puzzles[board][*grade] = PuzzleLine{*solved, *failed};
            }
            return true;
        });
    }
    if (key == PUZZLE_STREAKS) {
        return each_board(value, [&](int board, const Json& line) {
            if (!line.is_object()) return false;
            const auto streak = count(line, "streak");
            const auto best = count(line, "best");
            if (!streak || !best) return false;
            r.streaks[board] = PuzzleStreak{*streak, *best};
            return true;
        });
    }
    if (key == GAME_LIST) return parse_list(value, r.games, parse_game);
    if (key == PUZZLE_LIST) return parse_list(value, r.puzzle_results, parse_puzzle);
    // A number that is no board as the record writes boards ("020") is damage, not a member of
    // a later version's.
    if (key.find_first_not_of("0123456789") == std::string::npos) return false;
    r.others[key] = value;
    return true;
}

// The record held by `text`, or none when it is not one.
std::optional<PlayerRecord> parse(std::string_view text) {
    auto json = read_ordered_json(text);
    if (!json || !json->is_object()) return std::nullopt;
    PlayerRecord record;
    for (const auto& [key, value] : json->items()) {
        if (!parse_member(record, key, value)) return std::nullopt;
    }
    return record;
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

bool PlayerRecord::empty() const {
    return lines.empty() && from_position.empty() && puzzles.empty() && streaks.empty() &&
           games.empty() && puzzle_results.empty();
}

std::string utc_now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(buf, n);
}

const fs::path& RECORD_FILE() { return record_file().path(); }

void set_record_file_for_testing(const fs::path& path) { record_file().set_for_testing(path); }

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
            if (auto record = parse(text.view())) return std::move(*record);
        }
    } catch (...) {
        // Out of memory on a huge list, say: nothing the game can keep.
    }
    empty.unreadable = true;
    return empty;
}

std::string record_json(const PlayerRecord& record) {
    Json json = Json::object();
    auto boards = [&json](const char* name) -> Json& {
        Json& member = json[name];
        member = Json::object();
        return member;
    };
    for (const auto& [board, levels] : record.lines) {
        Json& b = json[std::to_string(board)];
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
            return Json::array({g.ended, g.board, g.level, g.human_opened ? "human" : "computer",
                                g.human_won ? "win" : "loss", g.moves, g.hints, g.take_backs,
                                g.start_moves});
        });
        first = false;
    }
    if (!record.puzzle_results.empty()) {
        if (!first) text += ",\n";
        append_list(text, PUZZLE_LIST, record.puzzle_results, [](const PuzzleResult& p) {
            return Json::array({p.ended, p.board, p.grade, p.solved ? "solved" : "failed"});
        });
    }
    text += "\n}";
    return text;
}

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
        waiting().puzzles.push_back(PuzzleResult{utc_now_text(), board, grade, solved});
    } catch (...) {
        return false;
    }
    return write_waiting();
}

bool flush_record() { return write_waiting(); }

std::size_t record_waiting() {
    std::lock_guard lock(waiting().mutex);
    return waiting().games.size() + waiting().puzzles.size();
}

}  // namespace tolvane
