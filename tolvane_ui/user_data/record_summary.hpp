#pragma once

// What the record window and its export draw from a record: the boards it knows, a board's
// last games, its win rate by level over time, and the games as CSV. No Tk.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "player_record.hpp"

namespace tolvane {

// The boards with anything recorded (games, counts or puzzles), in ascending order.
std::vector<int> record_boards(const PlayerRecord& record);

// The last `count` listed games of `board`, oldest first.
std::vector<FinishedGame> last_games(const PlayerRecord& record, int board, std::size_t count);

// One point of a level's line: the share of wins among a group of its games.
struct RatePoint {
    double rate = 0.0;  // 0 to 1
    int games = 0;      // in the group: `group`, fewer for the last one
};
// For each level of `board`, its listed whole games in groups of `group`, oldest first; the
// last (newest) group may be smaller. At most the newest `max_points` groups of each level.
std::map<int, std::vector<RatePoint>> win_rate_by_level(const PlayerRecord& record, int board,
                                                        int group, std::size_t max_points);

// The listed games as CSV: a header line, then one line a game, oldest first, in the file's own
// words ("human", "win"); lines end in CR LF, fields are quoted as RFC 4180 says.
std::string record_csv(const PlayerRecord& record);
// One CSV field: quoted when it holds a comma, a quote, a CR or an LF, a quote doubled.
std::string csv_field(std::string_view text);

}  // namespace tolvane
