#pragma once

// The one way the user's files that several copies of the game share are changed: under a lock
// of the file's own, "<file>.lock" (flock), which every writer takes and none holds longer than
// a read, a change and a replacement of the file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tolvane {

// Runs `change` while this process holds `file`'s lock, tried again for about two seconds while
// another copy (or thread) holds it. The failure text: the lock's, or what `change` returns.
std::optional<std::string> under_file_lock(
    const std::filesystem::path& file, const std::function<std::optional<std::string>()>& change);

}  // namespace tolvane
