#include "locked_file.hpp"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "file_io.hpp"

namespace tolvane {

namespace {

// A writer holds the lock for one read and one replacement: a few milliseconds, a fraction of
// a second for the largest record on a slow disk. Short pauses, so that a writer among several
// is not passed over for long; two seconds in all.
constexpr int LOCK_TRIES = 400;
constexpr auto LOCK_PAUSE = std::chrono::milliseconds(5);

}  // namespace

std::optional<std::string> under_file_lock(
    const std::filesystem::path& file, const std::function<std::optional<std::string>()>& change) {
    std::filesystem::path lock_path = file;
    lock_path += ".lock";
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        const file_io::LockClaim claim = file_io::lock_file(lock_path, fd);
        if (claim == file_io::LockClaim::HELD) break;
        if (claim == file_io::LockClaim::UNAVAILABLE) {
            return "verrou " + lock_path.string() + " impossible à créer";
        }
        if (attempt + 1 == LOCK_TRIES) {
            return "verrou " + lock_path.string() +
                   " tenu par une autre copie du jeu, gardé pour la prochaine écriture";
        }
        std::this_thread::sleep_for(LOCK_PAUSE);
    }
    struct Release {
        int fd;
        ~Release() { ::close(fd); }
    } release{fd};
    return change();
}

}  // namespace tolvane
