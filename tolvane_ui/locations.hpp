#pragma once

#include <filesystem>
#include <string>

namespace tolvane {

// Full path under the read-only resource base. Creates nothing.
std::filesystem::path resource_path(const std::string& relative_path);
// Full path under the writable user-data base; ensures the parent directory of the result
// (or the base itself) exists, never the last component.
std::filesystem::path user_data_path(const std::string& relative_path);

// The directory that holds the running executable.
std::filesystem::path executable_dir();
// True when the executable runs from its installed layout.
bool is_packaged_run();

// For tests: force both bases (empty paths restore automatic detection).
void set_location_bases_for_testing(const std::filesystem::path& resource_base,
                                    const std::filesystem::path& user_data_base);

}  // namespace tolvane
