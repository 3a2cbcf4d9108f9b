#pragma once

// How a save of the user's files tells its failures: one console line, once until its cause
// changes ("❌ Erreur sauvegarde <what>: <cause>"), as the knowledge saves do; the first save
// that works again says so ("✅ Sauvegarde <what> rétablie").

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tolvane {

class SaveReport {
public:
    explicit SaveReport(std::string what) : what_(std::move(what)) {}
    // The outcome of one save: its failure text, or none when it worked. Never throws.
    void operator()(const std::optional<std::string>& failure);

private:
    std::string what_;
    std::mutex mutex_;
    std::optional<std::string> failing_;
};

}  // namespace tolvane
