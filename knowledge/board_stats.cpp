/*
 * Sums up a board in one pass over its entries, and turns a timestamp into local date text.
 */
#include "board_stats.hpp"

#include <cmath>
#include <ctime>

namespace tolvane {

BoardStats board_stats(const std::vector<KeyedEntry>& entries) {
    BoardStats stats;
    stats.total = entries.size();
    for (const auto& [key, entry] : entries) {
        if (!entry.is_object()) continue;
        const double stamp = entry.timestamp().value_or(0.0);
        if (!stats.last_update || stamp > *stats.last_update) stats.last_update = stamp;
        // Less certain entries have still counted towards last_update above.
        if (!entry.confidence_is_exactly_one()) continue;
        ++stats.certain;
        const std::optional<Outcome> outcome = entry.known_outcome();
        // An absent or unknown outcome equals neither, so certain may exceed wins plus losses.
        if (outcome == Outcome::win) ++stats.wins;
        if (outcome == Outcome::lose) ++stats.losses;
    }
    return stats;
}

std::optional<std::string> stats_date_text(double timestamp) {
    // Checked before the cast, which is undefined for a double that time_t cannot hold.
    if (!std::isfinite(timestamp) || timestamp < -1e15 || timestamp > 1e15) return std::nullopt;
    // Rounds down before 1970 too: -0.5 becomes -1, where a plain cast gives 0.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(timestamp));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", &local);
    if (n == 0) return std::nullopt;
    return std::string(buf, n);
}

}  // namespace tolvane
