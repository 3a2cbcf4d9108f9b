// kb-resave and kb-stats: the knowledge files from the command line.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "board_stats.hpp"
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

// The figures of the statistics window for one board size, as one JSON line.
nlohmann::ordered_json stats_line(int grid_size, const std::vector<KeyedEntry>& entries) {
    const BoardStats stats = board_stats(entries);
    nlohmann::ordered_json row;
    row["grid_size"] = grid_size;
    row["total"] = entries.size();
    row["certain"] = stats.certain;
    row["wins"] = stats.wins;
    row["losses"] = stats.losses;
    if (stats.last_update) {
        // A hand-edited time far outside the calendar has no date: it must not be converted.
        const std::optional<std::string> date = stats_date_text(*stats.last_update);
        row["last_update"] = date ? nlohmann::ordered_json(*date) : nlohmann::ordered_json();
        row["last_timestamp"] = *stats.last_update;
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
    bool complete;
    {
        KnowledgeBase kb(args[0]);
        // A board that could not be written or read has said so on its own line.
        complete = kb.save_all();
    }
    ::close(lock);
    return complete ? 0 : 1;
}

int run_kb_stats(const std::vector<std::string>& args) {
    if (!one_directory(args, "kb-stats")) return 2;
    if (!existing_folder(args[0], "kb-stats")) return 1;
    // Standard output carries the JSON lines only; the load lines go to the error stream.
    std::streambuf* out = std::cout.rdbuf(std::cerr.rdbuf());
    KnowledgeBase kb(args[0]);
    std::cout.rdbuf(out);
    for (int n : kb.grid_sizes()) {
        std::cout << stats_line(n, kb.grid_snapshot(n))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    }
    std::cout.flush();
    return 0;
}

}  // namespace tolvane::tool
