#include "knowledge_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "file_io.hpp"

namespace tolvane::kb {
namespace fs = std::filesystem;

std::optional<std::string> make_folder(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return std::nullopt;
    fs::path level;
    for (const fs::path& part : dir) {
        level /= part;
        if (part.empty() || fs::is_directory(level, ec)) continue;
        if (::mkdir(level.c_str(), 0777) == 0) continue;
        const int err = errno;
        // Something else of that name is in the way: say so rather than what the next level
        // would report ("Not a directory").
        if (err != EEXIST || !fs::is_directory(level, ec)) {
            return "création impossible du dossier " + level.string() + " : " +
                   file_io::errno_text(err);
        }
    }
    return std::nullopt;
}

FolderClaim claim_folder(const fs::path& dir, int& fd) {
    fd = -1;
    const fs::path file = dir / LOCK_FILE_NAME;
    // Never through a link: the lock file is ours to create.
    const int f = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (f < 0) return FolderClaim::UNAVAILABLE;
    struct stat st {};
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return FolderClaim::UNAVAILABLE;
    }
    while (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool taken = errno == EWOULDBLOCK;
        ::close(f);
        return taken ? FolderClaim::TAKEN : FolderClaim::UNAVAILABLE;
    }
    fd = f;
    return FolderClaim::HELD;
}

}  // namespace tolvane::kb
