#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

namespace tolvane {

using Preferences = nlohmann::ordered_json;  // an object; members in stored order

// A preferences file larger than this is unreadable (the defaults apply): a record of settings
// is a few hundred bytes, and a huge file would only slow the start down.
constexpr std::size_t MAX_PREFS_BYTES = 16 << 20;

class PreferencesManager {
public:
    static Preferences load();
    // Never throws; a failure is told in one console line.
    static void save(const Preferences& prefs);
};

// A number as the preferences file writes it: whole numbers without a fraction, floating-point
// numbers in the shortest form that reads back the same, with ".0" on whole values (10.0, 0.2),
// exponents from 1e+15 on. The one rule of the preferences and of the texts that show a
// thinking time; the knowledge files write theirs with json::format_double.
inline std::string number_text(double value) { return nlohmann::json(value).dump(); }

// user_data_path("tolvane_preferences.json"), fixed on first use.
const std::filesystem::path& PREFS_FILE();
// For tests: point PREFS_FILE elsewhere (an empty path fixes it anew on next use).
void set_prefs_file_for_testing(const std::filesystem::path& path);

}  // namespace tolvane
