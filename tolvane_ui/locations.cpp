/*
 * Joins relative names to one of two base directories, one for resources and one for user data.
 * The bases are worked out again on each call from where the executable lies, unless forced
 * values, shared under a mutex, replace one or both. Only user_data_path creates directories.
 */
#include "locations.hpp"

#include <mutex>
#include <system_error>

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

// The installed layout: <prefix>/bin/<exe> beside <prefix>/share/tolvane-u/locales.
fs::path packaged_resource_base(const fs::path& exe_dir) {
    if (exe_dir.filename() != "bin") return {};
    fs::path base = exe_dir.parent_path() / "share" / "tolvane-u";
    std::error_code ec;
    // With the error code, a failed lookup counts as not installed instead of throwing.
    if (fs::is_directory(base / "locales", ec)) return base;
    return {};
}

Bases current_bases() {
    Bases forced;
    {
        // Copied under the lock, so the file system lookups below run without holding it.
        std::lock_guard lock(bases_mutex());
        forced = forced_bases();
    }
    if (!forced.resources.empty() && !forced.user_data.empty()) return forced;
    const fs::path exe_dir = executable_dir();
    const fs::path packaged = packaged_resource_base(exe_dir);
    // For /opt/x/bin/app, an installed layout gives /opt/x/share/tolvane-u for resources, while
    // user data stays in /opt/x/bin.
    Bases automatic = packaged.empty() ? Bases{exe_dir, exe_dir} : Bases{packaged, exe_dir};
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

bool is_packaged_run() { return !packaged_resource_base(executable_dir()).empty(); }

fs::path resource_path(const std::string& relative_path) {
    // An absolute argument would replace the base, as operator/ does.
    return current_bases().resources / relative_path;
}

fs::path user_data_path(const std::string& relative_path) {
    const fs::path base = current_bases().user_data;
    fs::path full = base / relative_path;
    const bool has_separator = relative_path.find_first_of("/\\") != std::string::npos;
    // "a/b.json" needs base/a; "b.json" needs just the base.
    const fs::path dir = has_separator ? full.parent_path() : base;
    // A failure here shows up later, when the caller opens the file; nothing to report now.
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    return full;
}

void set_location_bases_for_testing(const fs::path& resource_base, const fs::path& user_data_base) {
    // Both bases change under one lock, so current_bases never copies a mixed pair.
    std::lock_guard lock(bases_mutex());
    forced_bases() = {resource_base, user_data_base};
}

}  // namespace tolvane
