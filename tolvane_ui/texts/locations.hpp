#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tolvane {

// Full path under the read-only resource base. Creates nothing.
std::filesystem::path resource_path(const std::string& relative_path);
// Full path under the writable user-data base; ensures the parent directory of the result
// (or the base itself) exists, never the last component.
std::filesystem::path user_data_path(const std::string& relative_path);

// A file of the user's data whose path is worked out on first use, or forced by tests.
class UserFile {
public:
    explicit UserFile(std::string name) : name_(std::move(name)) {}
    // The forced path, else user_data_path(name) worked out once.
    const std::filesystem::path& path();
    // For tests: use `path` instead (an empty path works it out anew on next use).
    void set_for_testing(const std::filesystem::path& path);

private:
    std::string name_;
    std::mutex mutex_;
    std::optional<std::filesystem::path> path_;
};

// The directory that holds the running executable.
std::filesystem::path executable_dir();
// True when the executable runs from its installed layout.
bool is_packaged_run();

// Where an installed game keeps each user's data: "tolvane-u" in the XDG data home, that is an
// absolute $XDG_DATA_HOME, else ".local/share" in the home directory ($HOME when absolute, else
// the account's home). The arguments are those values as found (null when unset).
std::filesystem::path per_user_data_base(const char* xdg_data_home, const char* home,
                                         const char* account_home);

// For tests: force both bases (empty paths restore automatic detection).
void set_location_bases_for_testing(const std::filesystem::path& resource_base,
                                    const std::filesystem::path& user_data_base);

}  // namespace tolvane
