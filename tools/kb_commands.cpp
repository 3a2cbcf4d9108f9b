// kb-resave and kb-stats: the knowledge files from the command line.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "knowledge_base.hpp"
#include "knowledge_folder.hpp"

namespace tolvane::tool {

namespace {

bool one_directory(const std::vector<std::string>& args, const char* command) {
    if (args.size() == 1) return true;
    std::cerr << "usage: tolvane-engine " << command << " DIR\n";
    return false;
}

// The commands work on a folder that exists: a mistyped path is an error, never a new folder.
bool existing_folder(const std::string& dir, const char* command) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::cerr << "tolvane-engine " << command << ": no such folder: " << dir << '\n';
    return false;
}

// The figures of the statistics window for one board size.
nlohmann::ordered_json board_stats(int grid_size, const std::vector<KeyedEntry>& entries) {
    long long certain = 0, wins = 0, losses = 0;
    bool any_object = false;
    double last = -std::numeric_limits<double>::infinity();
    for (const auto& [key, e] : entries) {
        if (!e.is_object()) continue;
        any_object = true;
        last = std::max(last, e.timestamp().value_or(0.0));
        if (!e.confidence_is_exactly_one()) continue;
        ++certain;
        const auto outcome = e.outcome();
        if (outcome == "win") ++wins;
        if (outcome == "lose") ++losses;
    }
    nlohmann::ordered_json row;
    row["grid_size"] = grid_size;
    row["total"] = entries.size();
    row["certain"] = certain;
    row["wins"] = wins;
    row["losses"] = losses;
    if (any_object) {
        // A hand-edited time far outside the calendar has no date: it must not be converted.
        std::tm tm{};
        const bool dated = std::fabs(last) < 1e15 && [&] {
            const auto t = static_cast<std::time_t>(std::floor(last));
            return localtime_r(&t, &tm) != nullptr;
        }();
        char text[64];
        if (dated && std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &tm) > 0) {
            row["last_update"] = text;
        } else {
            row["last_update"] = nullptr;
        }
        row["last_timestamp"] = last;
    } else {
        row["last_update"] = nullptr;
        row["last_timestamp"] = nullptr;
    }
    return row;
}

}  // namespace

int run_kb_resave(const std::vector<std::string>& args) {
    if (!one_directory(args, "kb-resave")) return 2;
    if (!existing_folder(args[0], "kb-resave")) return 1;
    // The folder's lock is taken before the files are read, as the game takes it: a game
    // that holds it may write at any time, and what was read would then be saved over it.
    int lock = -1;
    switch (kb::claim_folder(args[0], lock)) {
        case kb::FolderClaim::HELD:
            break;
        case kb::FolderClaim::TAKEN:
            std::cerr << "tolvane-engine kb-resave: " << args[0]
                      << " is in use by a running copy of the game (or its lock file "
                      << kb::LOCK_FILE_NAME << " cannot be locked); nothing was written\n";
            return 1;
        case kb::FolderClaim::UNAVAILABLE:
            std::cerr << "tolvane-engine kb-resave: cannot make the lock file "
                      << kb::LOCK_FILE_NAME << " in " << args[0] << "; nothing was written\n";
            return 1;
    }
    {
        KnowledgeBase kb(args[0]);
        kb.save_all();
    }
    ::close(lock);
    return 0;
}

int run_kb_stats(const std::vector<std::string>& args) {
    if (!one_directory(args, "kb-stats")) return 2;
    if (!existing_folder(args[0], "kb-stats")) return 1;
    // Standard output carries the JSON lines only; the load lines go to the error stream.
    std::streambuf* out = std::cout.rdbuf(std::cerr.rdbuf());
    KnowledgeBase kb(args[0]);
    std::cout.rdbuf(out);
    for (int n : kb.grid_sizes()) {
        std::cout << board_stats(n, kb.grid_snapshot(n))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    }
    std::cout.flush();
    return 0;
}

}  // namespace tolvane::tool
