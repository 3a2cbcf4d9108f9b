#pragma once

// The knowledge folder's lock file, which keeps a second copy of the program from writing in
// the folder at the same time. How it stands beside the store's locks: docs/threads.md.

#include <filesystem>

#include "file_io.hpp"

namespace tolvane::kb {

// The file in the knowledge folder that its writer holds an advisory lock on.
inline constexpr const char* LOCK_FILE_NAME = "tolvane-u.lock";

using FolderClaim = file_io::LockClaim;

// Takes the folder's lock without waiting. `fd` receives the open lock file when HELD, else -1.
FolderClaim claim_folder(const std::filesystem::path& dir, int& fd);
// Whether the lock file held through `fd` is still the one at the lock file's name in `dir`
// (not when the folder or the file was removed, or replaced, since).
bool still_holds(const std::filesystem::path& dir, int fd);

}  // namespace tolvane::kb
