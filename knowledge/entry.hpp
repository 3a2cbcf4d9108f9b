#pragma once

// One stored position, as the store hands it out; it belongs to the knowledge base's interface.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outcome.hpp"

namespace tolvane {

// One stored position (a JSON object in the file, or, in a hand-edited file, something else).
// Readers never fail: a missing or mistyped member reads as absent / 0 / empty.
class Entry {
public:
    Entry();  // an empty object
    static Entry make(const std::string& outcome, double confidence, long long depth_analyzed,
                      double timestamp, const std::vector<int>& best_moves);

    bool is_object() const;
    std::optional<std::string> outcome() const;  // absent when missing or not a text
    // Absent also when the text is no outcome's.
    std::optional<Outcome> known_outcome() const;
    double confidence() const;                   // 0 when missing or not a number
    bool confidence_is_exactly_one() const;      // 1 and 1.0 alike
    std::optional<double> timestamp() const;     // absent when missing or not a number
    std::vector<int> best_moves() const;         // empty when missing or not whole numbers
    bool has_member(const std::string& name) const;
    // The entry as compact JSON text (members in stored order), for tools and tests.
    std::string to_json() const;

    // Implementation-defined representation.
    struct Impl;
    std::shared_ptr<const Impl> impl;
};

using KeyedEntry = std::pair<std::string, Entry>;

}  // namespace tolvane
