/*
 * Ties claiming and rechecking the knowledge folder to the same lock file name inside it.
 */
#include "knowledge_folder.hpp"

namespace tolvane::kb {

FolderClaim claim_folder(const std::filesystem::path& dir, int& fd) {
    return file_io::lock_file(dir / LOCK_FILE_NAME, fd);
}

bool still_holds(const std::filesystem::path& dir, int fd) {
    return file_io::still_locked(dir / LOCK_FILE_NAME, fd);
}

}  // namespace tolvane::kb
