#include "file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <random>

namespace tolvane::file_io {

namespace fs = std::filesystem;

std::string errno_text(int err) { return std::strerror(err); }

std::optional<std::string> read_regular_file(const fs::path& path, FileText& out,
                                             std::size_t max_bytes) {
    // Non-blocking open: a named pipe in the file's place would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "lecture impossible : " + errno_text(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::string("lecture impossible : pas un fichier ordinaire");
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return std::string("lecture impossible : fichier trop grand");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::size_t cap = static_cast<std::size_t>(st.st_size) + 1;
    out.data.reset(new char[cap]);
    out.size = 0;
    for (;;) {
        if (out.size == cap) {  // the file grew meanwhile
            if (cap > max_bytes) {
                ::close(fd);
                return std::string("lecture impossible : fichier trop grand");
            }
            std::unique_ptr<char[]> bigger(new char[cap * 2]);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            out.data = std::move(bigger);
            cap *= 2;
        }
        const ssize_t r = ::read(fd, out.data.get() + out.size, cap - out.size);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return "lecture impossible : " + errno_text(err);
        }
        if (r == 0) break;
        out.size += static_cast<std::size_t>(r);
    }
    ::close(fd);
    if (out.size > max_bytes) return std::string("lecture impossible : fichier trop grand");
    return std::nullopt;
}

FileReader::FileReader(const fs::path& path) {
    // Non-blocking open: a named pipe in the file's place would otherwise wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        const int err = errno;
        lacks_resources_ = err == EMFILE || err == ENFILE || err == ENOMEM;
        error_ = "lecture impossible : " + errno_text(err);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = "lecture impossible : pas un fichier ordinaire";
        return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::size_t>(st.st_size);
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> FileReader::read_more(std::string& buf, std::size_t want, bool& eof) {
    if (error_) return error_;
    const std::size_t old = buf.size();
    buf.resize(old + want);
    for (;;) {
        const ssize_t r = ::read(fd_, buf.data() + old, want);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const int err = errno;
            buf.resize(old);
            return "lecture impossible : " + errno_text(err);
        }
        buf.resize(old + static_cast<std::size_t>(r));
        if (r == 0) eof = true;
        return std::nullopt;
    }
}

NewFile::NewFile(const fs::path& path, mode_t mode)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)) {
    created_ = fd_ >= 0;
    if (!created_) {
        creation_errno_ = errno;
        error_ = "création impossible de " + path.filename().string() + " : " + errno_text(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
}

bool NewFile::is_at(const fs::path& path) const {
    struct stat st {};
    return created_ && ::lstat(path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool NewFile::write(std::string_view data) {
    if (error_) return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t r = ::write(fd_, data.data() + done, data.size() - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = "écriture impossible : " + errno_text(errno);
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<std::string> NewFile::finish() {
    if (!error_ && ::fsync(fd_) != 0) error_ = "fsync impossible : " + errno_text(errno);
    if (fd_ >= 0 && ::close(fd_) != 0 && !error_) {
        error_ = "fermeture impossible : " + errno_text(errno);
    }
    fd_ = -1;
    return error_;
}

Replacement::Replacement(fs::path target, mode_t mode, TempName temp_name)
    : target_(std::move(target)) {
    if (temp_name == TempName::unique) {
        std::random_device random;
        // A taken name is tried again with another; any other failure is final.
        for (int attempt = 0; attempt < 16; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
            temp_ = target_.parent_path() / ("." + target_.filename().string() + suffix);
            file_ = std::make_unique<NewFile>(temp_, mode);
            if (file_->creation_errno() != EEXIST) break;
        }
        return;
    }
    temp_ = target_;
    temp_ += ".tmp";
    // Whatever has the temporary's name (a file left by a crash, or a planted link) goes; the
    // exclusive creation below then never writes through anything that was there.
    ::unlink(temp_.c_str());
    file_ = std::make_unique<NewFile>(temp_, mode);
}

Replacement::~Replacement() {
    // Only a temporary of our own making is removed: a name that could not be created, or
    // that another process has taken since, belongs to something else.
    const bool ours = file_ && file_->is_at(temp_);
    file_.reset();
    if (!committed_ && ours) ::unlink(temp_.c_str());
}

std::optional<std::string> Replacement::finish() {
    if (!finished_) {
        finished_ = true;
        finish_error_ = file_->finish();
    }
    return finish_error_;
}

std::optional<std::string> Replacement::commit() {
    if (auto err = finish()) return err;
    if (!file_->created()) return std::string("fichier temporaire absent");
    if (!file_->is_at(temp_)) {
        return std::string("fichier temporaire remplacé par un autre processus");
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return "remplacement impossible : " + errno_text(errno);
    }
    committed_ = true;
    return std::nullopt;
}

std::optional<std::string> replace_file(const fs::path& target, std::string_view data,
                                        mode_t mode, TempName temp_name) {
    Replacement out(target, mode, temp_name);
    out.write(data);
    if (auto err = out.finish()) return err;
    if (auto err = out.commit()) return err;
    sync_directory(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return std::nullopt;
}

ChosenFileWrite write_chosen_file(const fs::path& path, std::string_view data) {
    try {
        // Opening a named pipe would wait for a reader for ever, and a link would be replaced
        // by a file rather than followed.
        struct stat former {};
        mode_t mode = 0666;
        if (::lstat(path.c_str(), &former) == 0) {
            if (!S_ISREG(former.st_mode)) return ChosenFileWrite::NOT_A_FILE;
            mode = former.st_mode & 07777;  // the former file's permissions stay
        } else if (errno != ENOENT) {
            return ChosenFileWrite::FAILED;
        }
        return replace_file(path, data, mode, TempName::unique) ? ChosenFileWrite::FAILED
                                                                : ChosenFileWrite::WRITTEN;
    } catch (const std::exception&) {
        return ChosenFileWrite::FAILED;
    }
}

void sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> keep_copy(const fs::path& file, const fs::path& copy,
                                     std::size_t max_bytes) {
    if (::link(file.c_str(), copy.c_str()) == 0) return std::nullopt;
    FileText data;
    if (auto err = read_regular_file(file, data, max_bytes)) return err;
    NewFile out(copy);
    out.write(data.view());
    return out.finish();
}

fs::path unreadable_copy_name(const fs::path& file) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = file.string() + ".unreadable-" + stamp;
    fs::path p = base;
    std::error_code ec;
    for (int i = 1; fs::exists(fs::symlink_status(p, ec)); ++i) p = base + "-" + std::to_string(i);
    return p;
}

std::optional<std::string> make_directories(const fs::path& dir) {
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
            return "création impossible du dossier " + level.string() + " : " + errno_text(err);
        }
    }
    return std::nullopt;
}

LockClaim lock_file(const fs::path& file, int& fd) {
    fd = -1;
    struct stat at {};
    if (::lstat(file.c_str(), &at) == 0) {
        // Anything but a regular file there (a directory, a pipe, a link, dangling or not)
        // may be another process's doing: the lock counts as held.
        if (!S_ISREG(at.st_mode)) return LockClaim::TAKEN;
    } else if (errno != ENOENT) {
        return LockClaim::UNAVAILABLE;
    }
    // Never through a link: the lock file is ours to create.
    const int f = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (f < 0) {
        // A lock file that exists but cannot be opened (no descriptor left, no right to it,
        // or something put there meanwhile) may be held all the same.
        return ::lstat(file.c_str(), &at) == 0 ? LockClaim::TAKEN : LockClaim::UNAVAILABLE;
    }
    struct stat st {};
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return LockClaim::TAKEN;
    }
    while (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Held by another process, or not lockable here: either way it may be held.
        ::close(f);
        return LockClaim::TAKEN;
    }
    fd = f;
    return LockClaim::HELD;
}

bool still_locked(const fs::path& file, int fd) {
    struct stat held {}, at {};
    if (fd < 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) return false;
    return ::lstat(file.c_str(), &at) == 0 && at.st_dev == held.st_dev && at.st_ino == held.st_ino;
}

}  // namespace tolvane::file_io
