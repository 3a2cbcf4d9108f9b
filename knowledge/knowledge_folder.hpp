#pragma once

// The knowledge folder itself: making it, and keeping a second copy of the program from
// writing in it at the same time.

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::kb {

// Makes `dir` with its missing parents, one level at a time, so that a failure names the
// level that could not be made and why. The failure text, or nothing when `dir` exists.
std::optional<std::string> make_folder(const std::filesystem::path& dir);

// The file in the knowledge folder that its writer holds an advisory lock on.
inline constexpr const char* LOCK_FILE_NAME = "tolvane-u.lock";

enum class FolderClaim {
    HELD,         // this process holds the lock; it is released when `fd` is closed
    TAKEN,        // another process holds it
    UNAVAILABLE,  // no lock can be had here (no folder, a read-only one, no lock support)
};

// Takes the lock without waiting. `fd` receives the open lock file when HELD, else -1.
FolderClaim claim_folder(const std::filesystem::path& dir, int& fd);

}  // namespace tolvane::kb
