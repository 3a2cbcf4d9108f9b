/*
 * Draws lists, rates and CSV text from a record without changing it. The functions share no state;
 * those on games rely on `record.games` being oldest first and see only what that list still
 * holds, while record_boards also looks at the counts, which outlast the capped lists.
 */
#include "record_summary.hpp"

#include <algorithm>
#include <set>

namespace tolvane {

std::vector<int> record_boards(const PlayerRecord& record) {
    // The set merges a board met in several places and gives the ascending order.
    std::set<int> boards;
    for (const auto& [board, levels] : record.lines) {
        if (!levels.empty()) boards.insert(board);
    }
    for (const auto& [board, line] : record.from_position) boards.insert(board);
    for (const auto& [board, grades] : record.puzzles) boards.insert(board);
    for (const auto& [board, streak] : record.streaks) boards.insert(board);
    for (const FinishedGame& g : record.games) boards.insert(g.board);
    return {boards.begin(), boards.end()};
}

std::vector<FinishedGame> last_games(const PlayerRecord& record, int board, std::size_t count) {
    std::vector<FinishedGame> last;
    // Walked from the newest end so that it can stop at `count`; the reverse below restores oldest
    // first.
    for (auto it = record.games.rbegin(); it != record.games.rend() && last.size() < count; ++it) {
        if (it->board == board) last.push_back(*it);
    }
    std::reverse(last.begin(), last.end());
    return last;
}

std::map<int, std::vector<RatePoint>> win_rate_by_level(const PlayerRecord& record, int board,
                                                        int group, std::size_t max_points) {
    std::map<int, std::vector<RatePoint>> lines;
    std::map<int, int> wins;  // of each level's open group
    for (const FinishedGame& g : record.games) {
        if (g.board != board || g.from_position()) continue;
        std::vector<RatePoint>& points = lines[g.level];
        // A group is opened only when a game arrives for it, so none is empty: with `group` 10, 23
        // games give points of 10, 10 and 3.
        if (points.empty() || points.back().games == group) {
            points.push_back({});
            wins[g.level] = 0;
        }
        // Taken after the push_back, which may move the points in memory.
        RatePoint& p = points.back();
        ++p.games;
        if (g.human_won) ++wins[g.level];
        p.rate = static_cast<double>(wins[g.level]) / p.games;
    }
    for (auto& [level, points] : lines) {
        // Trimmed only after the grouping, so groups are counted from the oldest listed game
        // whatever `max_points` is.
        if (points.size() > max_points) {
            points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(max_points));
        }
    }
    return lines;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    // For example, a"b comes out as "a""b".
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string record_csv(const PlayerRecord& record) {
    std::string out =
        "ended,board,level,opener,result,moves,hints,take_backs,start_moves\r\n";
    out.reserve(out.size() + record.games.size() * 56);
    for (const FinishedGame& g : record.games) {
        const std::string fields[] = {g.ended,
                                      std::to_string(g.board),
                                      std::to_string(g.level),
                                      g.human_opened ? "human" : "computer",
                                      g.human_won ? "win" : "loss",
                                      std::to_string(g.moves),
                                      std::to_string(g.hints),
                                      std::to_string(g.take_backs),
                                      std::to_string(g.start_moves)};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0) out += ',';
            out += csv_field(fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace tolvane
