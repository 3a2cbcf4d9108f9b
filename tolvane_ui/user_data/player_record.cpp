#include "player_record.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "file_io.hpp"
#include "locations.hpp"
#include "ordered_json_reader.hpp"

namespace tolvane {
namespace fs = std::filesystem;

namespace {

// A record is a few hundred bytes; anything far larger is not one.
constexpr std::size_t MAX_RECORD_BYTES = 1 << 20;

UserFile& record_file() {
    static UserFile file("tolvane_record.json");
    return file;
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

std::optional<long long> count(const nlohmann::ordered_json& line, const char* name) {
    const auto it = line.find(name);
    if (it == line.end() || !it->is_number_integer()) return std::nullopt;
    const long long n = it->get<long long>();
    if (n < 0) return std::nullopt;
    return n;
}

// The record held by `text`, or none when it is not one.
std::optional<PlayerRecord> parse(std::string_view text) {
    const auto json = read_ordered_json(text);
    if (!json || !json->is_object()) return std::nullopt;
    PlayerRecord record;
    for (const auto& [board_key, levels] : json->items()) {
        const auto board = key_number(board_key);
        if (!board || !levels.is_object()) return std::nullopt;
        for (const auto& [level_key, line] : levels.items()) {
            const auto level = key_number(level_key);
            if (!level || !line.is_object()) return std::nullopt;
            const auto games = count(line, "games");
            const auto wins = count(line, "wins");
            const auto losses = count(line, "losses");
            if (!games || !wins || !losses) return std::nullopt;
            record.lines[*board][*level] = RecordLine{*games, *wins, *losses};
        }
    }
    return record;
}

// Keeps what `file` holds under a new name, leaving `file` itself alone.
bool keep_aside(const fs::path& file) {
    return !file_io::keep_copy(file, file_io::unreadable_copy_name(file), MAX_RECORD_BYTES);
}

}  // namespace

void PlayerRecord::add(int grid_size, int level, bool won) {
    RecordLine& line = lines[grid_size][level];
    ++line.games;
    ++(won ? line.wins : line.losses);
}

const fs::path& RECORD_FILE() { return record_file().path(); }

void set_record_file_for_testing(const fs::path& path) { record_file().set_for_testing(path); }

PlayerRecord load_record(const fs::path& file) {
    std::error_code ec;
    // A dangling link counts as no file, like a missing one.
    if (fs::status(file, ec).type() == fs::file_type::not_found) return {};
    file_io::FileText text;
    std::optional<PlayerRecord> record;
    if (!file_io::read_regular_file(file, text, MAX_RECORD_BYTES)) record = parse(text.view());
    if (record) return *record;
    PlayerRecord empty;
    empty.unreadable = true;
    return empty;
}

std::string record_json(const PlayerRecord& record) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [board, levels] : record.lines) {
        nlohmann::ordered_json& b = json[std::to_string(board)];
        b = nlohmann::ordered_json::object();
        for (const auto& [level, line] : levels) {
            b[std::to_string(level)] = {
                {"games", line.games}, {"wins", line.wins}, {"losses", line.losses}};
        }
    }
    return json.dump(2);
}

bool record_game(const fs::path& file, int grid_size, int level, bool won) {
    try {
        PlayerRecord record = load_record(file);
        // What could not be read is never lost: it stays under another name.
        if (record.unreadable && !keep_aside(file)) return false;
        record.add(grid_size, level, won);
        return !file_io::replace_file(file, record_json(record), 0666);
    } catch (...) {
        return false;
    }
}

}  // namespace tolvane
