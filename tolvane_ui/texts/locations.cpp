#include "locations.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "file_io.hpp"

namespace tolvane {
namespace fs = std::filesystem;

namespace {

struct Bases {
    fs::path resources;
    fs::path user_data;
};

std::mutex& bases_mutex() {
    static std::mutex m;
    return m;
}

Bases& forced_bases() {
    static Bases b;
    return b;
}

// The installed layout: <prefix>/games/<exe> (or bin/) beside <prefix>/share/tolvane-u/locales.
fs::path packaged_resource_base(const fs::path& exe_dir) {
    if (exe_dir.filename() != "games" && exe_dir.filename() != "bin") return {};
    fs::path base = exe_dir.parent_path() / "share" / "tolvane-u";
    std::error_code ec;
    if (fs::is_directory(base / "locales", ec)) return base;
    return {};
}

// The account's home directory from the user database, empty when there is none.
std::string account_home() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    return found->pw_dir;
}

fs::path current_user_data_base() {
    const char* home = std::getenv("HOME");
    // The user database only when $HOME does not serve.
    const std::string account =
        home != nullptr && fs::path(home).is_absolute() ? std::string() : account_home();
    return per_user_data_base(std::getenv("XDG_DATA_HOME"), home, account.c_str());
}

Bases current_bases() {
    Bases forced;
    {
        std::lock_guard lock(bases_mutex());
        forced = forced_bases();
    }
    if (!forced.resources.empty() && !forced.user_data.empty()) return forced;
    const fs::path exe_dir = executable_dir();
    const fs::path packaged = packaged_resource_base(exe_dir);
    // An installed game never writes under its prefix: its directories belong to the package
    // and are shared by every user.
    Bases automatic = packaged.empty() ? Bases{exe_dir, exe_dir}
                                       : Bases{packaged, current_user_data_base()};
    if (!forced.resources.empty()) automatic.resources = forced.resources;
    if (!forced.user_data.empty()) automatic.user_data = forced.user_data;
    return automatic;
}

}  // namespace

fs::path executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        fs::path cwd = fs::current_path(ec);
        return ec ? fs::path(".") : cwd;
    }
    return exe.parent_path();
}

fs::path per_user_data_base(const char* xdg_data_home, const char* home,
                            const char* account_home) {
    // Relative values are meaningless here and are ignored, as the XDG rules ask.
    const auto usable = [](const char* value) {
        return value != nullptr && fs::path(value).is_absolute();
    };
    if (usable(xdg_data_home)) return fs::path(xdg_data_home) / "tolvane-u";
    // Without any home, "/" stands in: only root could create the folder there, so another user
    // keeps nothing rather than writing somewhere unexpected.
    const fs::path home_dir =
        usable(home) ? fs::path(home) : usable(account_home) ? fs::path(account_home) : "/";
    return home_dir / ".local" / "share" / "tolvane-u";
}

bool is_packaged_run() { return !packaged_resource_base(executable_dir()).empty(); }

fs::path resource_path(const std::string& relative_path) {
    return current_bases().resources / relative_path;
}

fs::path user_data_path(const std::string& relative_path) {
    const fs::path base = current_bases().user_data;
    fs::path full = base / relative_path;
    const bool has_separator = relative_path.find_first_of("/\\") != std::string::npos;
    const fs::path dir = has_separator ? full.parent_path() : base;
    // A failure here shows up later, when the caller opens the file; nothing to report now.
    if (!dir.empty()) file_io::make_directories(dir);
    return full;
}

void set_location_bases_for_testing(const fs::path& resource_base, const fs::path& user_data_base) {
    std::lock_guard lock(bases_mutex());
    forced_bases() = {resource_base, user_data_base};
}

const fs::path& UserFile::path() {
    {
        std::lock_guard lock(mutex_);
        if (path_) return *path_;
    }
    // Worked out outside the lock: it reads the location bases under a lock of their own.
    fs::path path = user_data_path(name_);
    std::lock_guard lock(mutex_);
    if (!path_) path_ = std::move(path);
    return *path_;
}

void UserFile::set_for_testing(const fs::path& path) {
    std::lock_guard lock(mutex_);
    if (path.empty()) {
        path_.reset();
    } else {
        path_ = path;
    }
}

}  // namespace tolvane
