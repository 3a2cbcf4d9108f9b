#pragma once

// What both engines answer, the fast one (engine.hpp) and its step-by-step reference
// (engine_literal.hpp): each includes this and neither the other.

#include <optional>
#include <vector>

#include "outcome.hpp"

namespace tolvane {

// Move (none when the side to move has no legal move), score for the side to move in
// [-1, 1], and the list of equally good moves.
struct EngineResult {
    std::optional<int> move;
    double score = -1.0;
    std::vector<int> best_moves;
    bool operator==(const EngineResult&) const = default;
};

// Root of the exact search: chosen move, its outcome, the tied moves ascending.
struct SearchResult {
    std::optional<int> move;
    Outcome outcome = Outcome::lose;
    std::vector<int> moves;
    bool operator==(const SearchResult&) const = default;
};

// The bound of the root's resistance search in both engines.
inline constexpr int LOSING_DEPTH = 30;

// Positions visited by the win search and by the resistance search (one per search step).
struct NodeCounts {
    long long win = 0;
    long long resistance = 0;
    bool operator==(const NodeCounts&) const = default;
};

}  // namespace tolvane
