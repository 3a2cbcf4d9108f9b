#pragma once

// Whole-file reads that never wait, and file replacements that a crash cannot leave half
// done. Every file the program reads or writes goes through here.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::file_io {

// A whole file in memory.
struct FileText {
    std::unique_ptr<char[]> data;  // not zero-filled: the read fills it
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Reads a regular file (or a link to one) whole. Anything else, a directory or a named pipe
// that would wait for a writer, fails at once, and so does a file larger than `max_bytes`.
// Returns the failure text.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, FileText& out,
                                             std::size_t max_bytes = SIZE_MAX);

// A regular file (or a link to one) read piece by piece, for files too large to hold whole.
// The same files fail as with read_regular_file.
class FileReader {
public:
    explicit FileReader(const std::filesystem::path& path);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // The failure text of opening it, if any.
    const std::optional<std::string>& error() const { return error_; }
    // Whether opening it failed for want of descriptors or memory, which says nothing of the
    // file itself.
    bool lacks_resources() const { return lacks_resources_; }
    std::size_t size() const { return size_; }  // when it was opened
    // Appends up to `want` more bytes to `buf`, setting `eof` at the end; the failure text.
    std::optional<std::string> read_more(std::string& buf, std::size_t want, bool& eof);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    std::optional<std::string> error_;
    bool lacks_resources_ = false;
};

// A file created anew, written in pieces, flushed to the disk and closed by finish(). It is
// never opened through a name that already exists, a link included.
class NewFile {
public:
    explicit NewFile(const std::filesystem::path& path, mode_t mode = 0644);
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    bool created() const { return created_; }
    // Whether `path` still names the file this made (another process may have put its own
    // file under the name since).
    bool is_at(const std::filesystem::path& path) const;
    // errno of a failed creation (EEXIST: the name is taken); 0 once created.
    int creation_errno() const { return creation_errno_; }
    bool write(std::string_view data);
    // fsync and close; the first failure text, if any.
    std::optional<std::string> finish();

private:
    int fd_ = -1;
    bool created_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int creation_errno_ = 0;
    std::optional<std::string> error_;
};

// Where a Replacement writes before the rename.
enum class TempName {
    // "<target>.tmp", a stale file or link of that name removed first: for the program's own
    // folders, where nothing else has that name.
    beside,
    // A new hidden name beside the target, ".<name>.<random>.tmp", that nothing had: for a
    // folder of the user's, where a file named like the temporary is not ours to remove.
    unique,
};

// Replaces `target` with what is written: the content goes to "<target>.tmp" (a stale file or
// link of that name is removed first, never written through), is flushed, and commit() renames
// it over the target, so a reader finds the former or the new content, never a part of it.
// Unless committed, the temporary is removed at destruction. A temporary that is no longer the
// one this made (another process writing the same target) is neither renamed nor removed.
class Replacement {
public:
    explicit Replacement(std::filesystem::path target, mode_t mode = 0644,
                         TempName temp_name = TempName::beside);
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    const std::filesystem::path& temp_path() const { return temp_; }
    bool write(std::string_view data) { return file_->write(data); }
    // Flushes and closes the temporary; the failure text, if any.
    std::optional<std::string> finish();
    // Renames the finished temporary over the target; the failure text, if any. The
    // directory is not synced: sync_directory once after a batch.
    std::optional<std::string> commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::unique_ptr<NewFile> file_;
    bool finished_ = false;
    std::optional<std::string> finish_error_;
    bool committed_ = false;
};

// The whole replacement of one file, the directory synced after the rename.
std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view data,
                                        mode_t mode = 0644, TempName temp_name = TempName::beside);

// How the writing of a file the user chose ended.
enum class ChosenFileWrite {
    WRITTEN,
    // Something other than a regular file has the name (a named pipe, a device, a folder, a
    // link): nothing is opened there.
    NOT_A_FILE,
    // It could not be written (no such folder, no permission, a full disk); a file that was
    // there stays as it was.
    FAILED,
};
// Replaces the file the user chose (an export): only a regular file is replaced, keeping its
// permissions, through a temporary of a name of its own (the user's folder may hold one named
// like a fixed temporary). Never throws.
ChosenFileWrite write_chosen_file(const std::filesystem::path& path, std::string_view data);

// Flushes a directory's entries (a rename in it) to the disk; failures are ignored.
void sync_directory(const std::filesystem::path& dir);

// Keeps a copy of `file` under the new name `copy` without touching `file`: a hard link, or a
// synced copy where links are not supported (no copy of a file larger than `max_bytes`). The
// failure text, if any.
std::optional<std::string> keep_copy(const std::filesystem::path& file,
                                     const std::filesystem::path& copy,
                                     std::size_t max_bytes = SIZE_MAX);

// A free name "<file>.unreadable-{UTC time}" beside `file`, for keeping an unreadable file
// before it is replaced; "-1", "-2", ... follow when the second has one already.
std::filesystem::path unreadable_copy_name(const std::filesystem::path& file);

// Makes `dir` with its missing parents, one level at a time, so that a failure names the
// level that could not be made and why. The failure text, or nothing when `dir` exists.
std::optional<std::string> make_directories(const std::filesystem::path& dir);

enum class LockClaim {
    HELD,  // this process holds the lock; it is released when `fd` is closed
    // Another process may hold it: it does, or something other than a lockable regular file
    // (a directory, a pipe, a link, a file that cannot be opened or locked) has the name.
    TAKEN,
    UNAVAILABLE,  // no lock file can be made (no folder, or one that cannot be written)
};

// Takes an advisory lock on `file` without waiting, creating the file if it is missing but
// never opening it through a link. `fd` receives the open file when HELD, else -1.
LockClaim lock_file(const std::filesystem::path& file, int& fd);
// Whether the file locked through `fd` is still the one named `file` (not when it, or its
// folder, was removed or replaced since).
bool still_locked(const std::filesystem::path& file, int fd);

std::string errno_text(int err);

}  // namespace tolvane::file_io
