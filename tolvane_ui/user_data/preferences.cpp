#include "preferences.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "file_io.hpp"
#include "i18n.hpp"
#include "locations.hpp"
#include "ordered_json_reader.hpp"
#include "save_report.hpp"
#include "settings.hpp"

namespace tolvane {
namespace fs = std::filesystem;

namespace {

UserFile& prefs_file() {
    static UserFile file("tolvane_preferences.json");
    return file;
}

Preferences defaults() {
    Preferences prefs = Preferences::object();
    prefs[settings::LANGUAGE] = settings::DEFAULT_LANGUAGE;
    prefs[settings::PLAYER_NAME] = i18n().get("player.default");
    prefs[settings::BOARD] = settings::DEFAULT_BOARD;
    prefs[settings::THINKING_TIME] = settings::DEFAULT_THINKING_TIME;
    return prefs;
}

}  // namespace

const fs::path& PREFS_FILE() { return prefs_file().path(); }

void set_prefs_file_for_testing(const fs::path& path) { prefs_file().set_for_testing(path); }

Preferences PreferencesManager::load() {
    Preferences prefs = defaults();
    const fs::path& file = PREFS_FILE();
    std::error_code ec;
    if (!fs::exists(file, ec)) return prefs;
    // Anything but a regular file (a directory, a named pipe that would wait for a writer) is
    // unreadable, and so is a file far larger than any record of settings.
    file_io::FileText text;
    if (file_io::read_regular_file(file, text, MAX_PREFS_BYTES)) return prefs;
    auto stored = read_ordered_json(text.view());
    text = {};
    if (!stored || !stored->is_object()) return prefs;
    // Stored members replace the defaults in place; unknown ones follow in file order. The
    // reader has merged repeated names already, so only the defaults need a search.
    const std::size_t known = prefs.size();
    auto& members = static_cast<Preferences::object_t::Container&>(
        prefs.get_ref<Preferences::object_t&>());
    for (auto& [key, value] : static_cast<Preferences::object_t::Container&>(
             stored->get_ref<Preferences::object_t&>())) {
        bool replaced = false;
        for (std::size_t i = 0; i < known && !replaced; ++i) {
            if (members[i].first == key) {
                members[i].second = std::move(value);
                replaced = true;
            }
        }
        if (!replaced) members.emplace_back(key, std::move(value));
    }
    return prefs;
}

void PreferencesManager::save(const Preferences& prefs) {
    std::optional<std::string> failure;
    try {
        const std::string text = prefs.dump(2);
        // Written beside the target and renamed over it, so that a crash mid-write leaves the
        // former file whole; what lies under the temporary's name is never written through.
        failure = file_io::replace_file(PREFS_FILE(), text, 0666);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "erreur inconnue";
    }
    // Saving is never the caller's problem: the next start reads whatever is on disk.
    static SaveReport report("préférences");
    report(failure);
}

}  // namespace tolvane
