#include "preferences.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "i18n.hpp"
#include "locations.hpp"

namespace tolvane {
namespace fs = std::filesystem;

namespace {

std::mutex& prefs_mutex() {
    static std::mutex m;
    return m;
}

std::optional<fs::path>& prefs_file_slot() {
    static std::optional<fs::path> slot;
    return slot;
}

Preferences defaults() {
    Preferences prefs = Preferences::object();
    prefs["language"] = "fr";
    prefs["player_name"] = i18n().get("player.default");
    prefs["last_grid"] = 20;
    prefs["last_time_budget"] = 10;
    return prefs;
}

}  // namespace

const fs::path& PREFS_FILE() {
    {
        std::lock_guard lock(prefs_mutex());
        if (const auto& slot = prefs_file_slot()) return *slot;
    }
    // Worked out outside the lock: it reads the location bases under a lock of their own.
    fs::path path = user_data_path("tolvane_preferences.json");
    std::lock_guard lock(prefs_mutex());
    auto& slot = prefs_file_slot();
    if (!slot) slot = std::move(path);
    return *slot;
}

void set_prefs_file_for_testing(const fs::path& path) {
    std::lock_guard lock(prefs_mutex());
    if (path.empty()) {
        prefs_file_slot().reset();
    } else {
        prefs_file_slot() = path;
    }
}

Preferences PreferencesManager::load() {
    Preferences prefs = defaults();
    const fs::path& file = PREFS_FILE();
    std::error_code ec;
    if (!fs::exists(file, ec)) return prefs;
    // Anything but a file (a directory, a named pipe that would wait for a writer) is unreadable.
    if (!fs::is_regular_file(file, ec)) return prefs;

    std::string content;
    try {
        // libstdc++ throws from the read itself on some errors (a directory, EIO).
        std::ifstream in(file, std::ios::binary);
        if (!in) return prefs;
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return prefs;
    } catch (...) {
        return prefs;
    }
    const auto stored = Preferences::parse(content, nullptr, false);
    if (stored.is_discarded() || !stored.is_object()) return prefs;
    // Stored members replace the defaults in place; unknown ones follow in file order.
    for (const auto& [key, value] : stored.items()) prefs[key] = value;
    return prefs;
}

void PreferencesManager::save(const Preferences& prefs) {
    try {
        const std::string text = prefs.dump(2);
        const fs::path& file = PREFS_FILE();
        // Written beside the target and renamed over it, so that a crash mid-write leaves the
        // former file whole.
        fs::path temp = file;
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) return;
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.close();
            if (!out) {
                std::error_code ec;
                fs::remove(temp, ec);
                return;
            }
        }
        std::error_code ec;
        fs::rename(temp, file, ec);
        if (ec) fs::remove(temp, ec);
    } catch (...) {
        // Saving is never the caller's problem: the next start reads whatever is on disk.
    }
}

}  // namespace tolvane
