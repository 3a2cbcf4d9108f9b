#pragma once

// The figures of one board's entries, as the statistics window shows them and the tool
// prints them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "entry.hpp"

namespace tolvane {

struct BoardStats {
    std::size_t total = 0;
    std::size_t certain = 0;  // confidence exactly 1
    std::size_t wins = 0;     // certain and won
    std::size_t losses = 0;   // certain and lost
    // Largest timestamp among the entries that are objects (missing counts as 0); none when
    // no entry is an object.
    std::optional<double> last_update;
};
BoardStats board_stats(const std::vector<KeyedEntry>& entries);

// "%d/%m/%Y %H:%M" in local time; none for a time that has no date: not finite, beyond
// 1e15 seconds either way (a hand-edited file may hold any number), or one the calendar
// cannot convert.
std::optional<std::string> stats_date_text(double timestamp);

}  // namespace tolvane
