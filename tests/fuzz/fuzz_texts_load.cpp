// libFuzzer target: any bytes as the preferences file, a locale file, the player's record and
// the mistakes set. No reader may crash; the preferences always start with the four settings in
// their order, whatever loads reads back the same from its own JSON text, no locale text is
// longer than the cap, and a record reads back as the same record from the text it writes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "i18n.hpp"
#include "locations.hpp"
#include "mistakes.hpp"
#include "ordered_json_reader.hpp"
#include "player_record.hpp"
#include "preferences.hpp"
#include "record_reader.hpp"

namespace {

namespace fs = std::filesystem;

// One directory for the whole run, in memory when the system has /dev/shm.
const fs::path& work_dir() {
    static const fs::path dir = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                           : fs::temp_directory_path();
        fs::path d = base / ("tolvane-fuzz-texts-" + std::to_string(::getpid()));
        fs::create_directories(d / "locales");
        tolvane::set_location_bases_for_testing(d, d);
        tolvane::set_prefs_file_for_testing(d / "tolvane_preferences.json");
        return d;
    }();
    return dir;
}

void write(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    const fs::path& dir = work_dir();

    write(dir / "tolvane_preferences.json", data, size);
    const Preferences prefs = PreferencesManager::load();
    if (!prefs.is_object() || prefs.size() < 4) std::abort();
    const char* const order[] = {"language", "player_name", "last_grid", "last_time_budget"};
    std::size_t i = 0;
    for (const auto& [key, value] : prefs.items()) {
        if (i < 4 && key != order[i]) std::abort();
        ++i;
    }
    // What the store writes reads back as the same record.
    const auto again = read_ordered_json(prefs.dump(2, ' ', false, Preferences::error_handler_t::ignore));
    if (!again || *again != prefs) std::abort();

    write(dir / "locales" / "zz.json", data, size);
    const TranslationManager tm(dir / "locales", {});
    for (const auto& [code, texts] : tm.texts) {
        for (const auto& [key, text] : texts) {
            if (text.size() > MAX_TEXT_BYTES) std::abort();
        }
    }
    (void)tm.get("app.title");
    (void)tm.get_available_languages();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto record = parse_record(bytes)) {
        const std::string text = record_json(*record);
        const auto again = parse_record(text);
        if (!again || record_json(*again) != text) std::abort();
    }
    write(dir / "tolvane_mistakes.json", data, size);
    for (const Mistake& m : load_mistakes(dir / "tolvane_mistakes.json")) {
        if (m.moves.size() > static_cast<std::size_t>(m.board)) std::abort();
    }
    return 0;
}
