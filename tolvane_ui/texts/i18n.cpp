/*
 * Reads the locale folder's JSON files into one list of languages, each with its key and text
 * pairs, and answers lookups from that list by linear scan. A text missing in the chosen language
 * is sought in French, and failing that the key itself is shown. When no file loads, a tiny
 * built-in French catalogue takes the list's place, so the list is never empty after loading. The
 * process-wide catalogue is built on first use and takes its warning hook at that moment. The rest
 * cuts texts to size without splitting UTF-8 characters, fills named slots and reads the desktop's
 * language from the environment.
 */
#include "i18n.hpp"

#include <array>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "file_io.hpp"
#include "locations.hpp"
#include "ordered_json_reader.hpp"

namespace tolvane {
namespace fs = std::filesystem;

// Stands in for the whole "fr" catalogue when nothing loads. The warning's own message has to be
// here, since it is read directly from this map.
const TextMap FALLBACK_TEXTS = {
    {"app.title", "Tolvane-U"},
    {"error.no_lang.message",
     "Fichiers de langue manquants!\nUtilisation du fran\u00e7ais par d\u00e9faut."},
    {"button.ok", "OK"},
};

namespace {
// Counted by the compiler, so a new key is one more line here and nothing else.
constexpr auto KEYS = std::to_array<const char*>({
    "app.title",
    "lang.name",
    "error.no_lang.message",
    "player.default",
    "config.title",
    "config.language",
    "config.player",
    "config.grid",
    "config.time",
    "config.beginner",
    "config.beginner_tooltip",
    "menu.help",
    "menu.ai_stats",
    "menu.quit",
    "button.new_game",
    "button.resign",
    "button.history",
    "button.copy",
    "button.export",
    "button.close",
    "button.cancel",
    "button.ok",
    "shortcut.new_game",
    "shortcut.resign",
    "shortcut.history",
    "shortcut.help",
    "shortcut.ai_stats",
    "shortcut.quit",
    "game.ai",
    "game.you",
    "game.starts",
    "game.last_move",
    "game.click_new_game",
    "game.your_turn",
    "game.ai_thinking",
    "score.label",
    "warning.grid100.title",
    "warning.grid100.message",
    "resign.title",
    "resign.message",
    "victory.title",
    "victory.message",
    "defeat.title",
    "defeat.message",
    "export.prompt_message",
    "export.title",
    "export.player_name",
    "export.success_title",
    "export.success",
    "export.error_title",
    "export.error",
    "export.not_a_file",
    "history.title",
    "history.legend",
    "history.no_moves",
    "history.move",
    "history.moves",
    "history.copied_title",
    "history.copied",
    "help.title",
    "help.content",
    "stats.title",
    "stats.header",
    "stats.no_data",
    "stats.info",
    "menu.puzzles",
    "shortcut.puzzles",
    "menu.mistakes",
    "shortcut.mistakes",
    "puzzle.title",
    "mistakes.title",
    "puzzle.heading",
    "mistakes.heading",
    "puzzle.grade.1",
    "puzzle.grade.2",
    "puzzle.grade.3",
    "puzzle.grade.auto",
    "button.difficulty",
    "shortcut.difficulty",
    "button.next_puzzle",
    "button.next_mistake",
    "shortcut.next_puzzle",
    "shortcut.close_practice",
    "puzzle.preparing",
    "puzzle.none",
    "mistakes.none",
    "puzzle.find_first",
    "puzzle.find",
    "puzzle.goal",
    "puzzle.won",
    "puzzle.wins",
    "puzzle.computer",
    "puzzle.solved",
    "puzzle.failed",
    "puzzle.again",
    "puzzle.streak",
    "config.level",
    "level.1",
    "level.2",
    "level.3",
    "level.4",
    "button.hint",
    "button.take_back",
    "button.review",
    "shortcut.hint",
    "shortcut.take_back",
    "shortcut.review",
    "shortcut.record",
    "menu.record",
    "hint.all_lose",
    "hint.best_chance",
    "review.title",
    "review.or",
    "review.and_more",
    "speech.setting",
    "speech.unavailable",
    "speech.computer_move",
    "speech.won",
    "speech.lost",
    "speech.hint",
    "speech.hint_all_lose",
    "speech.number",
    "speech.number_played",
    "speech.number_playable",
    "speech.playable",
    "speech.none_playable",
    "review.mistake_you",
    "review.mistake_ai",
    "review.mistake_you_many",
    "review.mistake_ai_many",
    "review.no_chance_you",
    "review.no_chance_ai",
    "review.kept",
    "review.gave_away",
    "review.lost",
    "review.would_have_won",
    "review.would_have_won_many",
    "button.analysis",
    "shortcut.analysis",
    "button.learn",
    "shortcut.learn",
    "button.next",
    "shortcut.next",
    "button.play_on",
    "shortcut.play_on",
    "shortcut.close_mode",
    "button.show_winning",
    "shortcut.show_winning",
    "button.learn_computer",
    "shortcut.learn_computer",
    "analysis.title",
    "analysis.start",
    "analysis.after",
    "analysis.keys",
    "analysis.end",
    "analysis.running_end",
    "analysis.winning",
    "analysis.no_winning",
    "analysis.no_move",
    "exercise.find",
    "exercise.find_first",
    "exercise.well_found",
    "exercise.not_this_one",
    "exercise.answer",
    "exercise.summary",
    "learn.title",
    "learn.yours",
    "learn.computers",
    "learn.none",
    "learn.none_at_all",
    "button.plan",
    "shortcut.plan",
    "plan.yours",
    "plan.theirs",
    "plan.no_pairs",
    "plan.start",
    "plan.partner",
    "plan.after_one",
    "plan.all_lose",
    "playon.started_from",
    "extras.level",
    "extras.hint",
    "extras.hints",
    "extras.take_back",
    "extras.take_backs",
    "record.title",
    "record.board",
    "record.level",
    "record.games",
    "record.wins",
    "record.losses",
    "record.empty",
    "record.from_position",
    "record.last_games",
    "record.win_mark",
    "record.loss_mark",
    "record.chart",
    "record.chart_empty",
    "record.puzzles",
    "record.no_puzzle",
    "record.too_large",
    "record.export",
    "shortcut.record_export",
    "record.export_success",
    "export.with_review",
});
}  // namespace

// A view of the array above, not a copy; it stays valid because that array lives as long as the
// program.
const std::span<const char* const> TEXT_KEYS = KEYS;

// Names are handled in list order over the text as filled so far, so a value that itself holds a
// later name's slot has that slot filled too.
std::string fill_slots(std::string text,
                       std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
        const std::string slot = "{" + std::string(name) + "}";
        // The search resumes after the inserted value, so a value containing its own slot cannot
        // loop for ever. With n = "12", "{n} of {n}" becomes "12 of {n}", the search goes on from
        // byte 2, and the second slot is found at byte 6.
        for (std::size_t at = text.find(slot); at != std::string::npos;
             at = text.find(slot, at + value.size())) {
            text.replace(at, slot.size(), value);
        }
    }
    return text;
}

std::string capped_text(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    // text[end] is the first byte to be dropped; the early return above guarantees that it exists.
    // For "aé" (3 bytes) and a limit of 2, text[2] continues the "é", so end moves back to 1 and
    // "a" is returned.
    std::size_t end = max_bytes;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// Zero is answered first because max_chars - 1 below would wrap around.
std::string line_text(std::string_view text, std::size_t max_chars) {
    // Characters are counted by their first byte: continuation bytes are 10xxxxxx.
    if (max_chars == 0) return std::string();
    auto starts_char = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::size_t chars = 0;
    std::size_t keep = text.size();  // bytes of the first max_chars - 1 characters
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts_char(text[i])) continue;
        // This is where the last allowed character starts; cutting here leaves its place to the
        // ellipsis.
        if (chars == max_chars - 1) keep = i;
        // The cut happens only once a character beyond the limit is really there. With a limit of
        // 3, "abc" comes back whole, while "abcd" sets keep to 2 at "c" and becomes "ab…" at "d".
        if (++chars > max_chars) return std::string(text.substr(0, keep)) + "\u2026";
    }
    return std::string(text);
}

namespace {

// The pointer leads into `texts` and is good only until that list changes. Null when the language
// is not loaded.
const TextMap* find_lang(const std::vector<std::pair<std::string, TextMap>>& texts,
                         const std::string& code) {
    for (const auto& [lang, map] : texts) {
        if (lang == code) return &map;
    }
    return nullptr;
}

// If a key occurs twice in the map, the first one wins. Null when it is absent, which differs from
// a text that is present but empty.
const std::string* find_text(const TextMap& map, const std::string& key) {
    for (const auto& [k, v] : map) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::string fallback_text(const std::string& key) {
    const std::string* text = find_text(FALLBACK_TEXTS, key);
    return text ? *text : key;
}

// Removes every ".json", not just the last, and searches from the start each time, so one formed
// by the removal goes too: "fr.json.json" gives "fr". Different file names can therefore share a
// code, which load_languages has to handle.
std::string code_of(std::string name) {
    static const std::string suffix = ".json";
    for (auto pos = name.find(suffix); pos != std::string::npos; pos = name.find(suffix)) {
        name.erase(pos, suffix.size());
    }
    return name;
}

// The size test must come first: on a shorter name the subtraction would wrap and compare would
// throw. Case matters, so "FR.JSON" is not taken.
bool ends_with_json(const std::string& name) {
    return name.size() >= 5 && name.compare(name.size() - 5, 5, ".json") == 0;
}

// The texts of one locale file; nothing when it cannot be read or does not hold an object.
std::optional<TextMap> read_locale_file(const fs::path& file) {
    // Only regular files: opening a named pipe would wait for a writer and hold up the start.
    file_io::FileText content;
    // A true result means the read failed.
    if (file_io::read_regular_file(file, content, MAX_LOCALE_BYTES)) return std::nullopt;
    auto doc = read_ordered_json(content.view());
    // The raw text is let go before the map is built, so nothing below may use a view into it.
    content = {};
    if (!doc || !doc->is_object()) return std::nullopt;
    TextMap map;
    map.reserve(doc->size());
    for (auto& [key, value] : doc->items()) {
        // A value that is not a text is dropped alone; the other keys of the file stay.
        if (value.is_string()) {
            map.emplace_back(key, capped_text(value.get_ref<const std::string&>(), MAX_TEXT_BYTES));
        }
    }
    // An object without a single text gives an empty map, not nothing, so its language still
    // counts as loaded.
    return map;
}

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

// Read or write the hook only while holding hook_mutex(). Being a local static, it is ready even
// when first used during static initialization.
TranslationManager::WarningFn& warning_hook() {
    static TranslationManager::WarningFn hook;
    return hook;
}

}  // namespace

TranslationManager::TranslationManager(WarningFn warn)
    : TranslationManager(resource_path("locales"), std::move(warn)) {}

TranslationManager::TranslationManager(fs::path locales_dir, WarningFn warn)
    : locales_dir_(std::move(locales_dir)), warn_(std::move(warn)) {
    // Runs last because it needs both members set. It may call warn_ before the constructor
    // returns.
    load_languages();
}

// Rebuilds the list from nothing, so pointers obtained from find_lang or find_text before the call
// are dead after it. current_lang is left as it was.
void TranslationManager::load_languages() {
    texts.clear();
    std::error_code ec;
    // A path that is missing, or is not a listable directory, counts as no folder at all.
    const bool is_dir = fs::is_directory(locales_dir_, ec);
    fs::directory_iterator it;
    // The error_code forms are used throughout so that an unreadable folder ends in the fallback,
    // not in an exception.
    if (is_dir) it = fs::directory_iterator(locales_dir_, ec);
    if (!is_dir || ec) {
        // No warning on this path; the one at the end is for a folder that could be listed but
        // gave no usable file.
        texts = {{"fr", FALLBACK_TEXTS}};
        return;
    }
    // Holds positions, not pointers, because `texts` may move its elements as it grows.
    std::unordered_map<std::string, std::size_t> loaded;  // code -> its place in `texts`
    std::size_t tried = 0;
    // Counted apart so that a hundred other files listed first cannot keep the French one from
    // being read.
    std::size_t tried_french = 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // An error while listing stops the loop but keeps the languages loaded so far.
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (!ends_with_json(name)) continue;
        const std::string code = code_of(name);
        std::size_t& count = code == "fr" ? tried_french : tried;
        if (count >= MAX_LOCALE_FILES) continue;
        // Counted before the read, so broken files use up the limit too and the time spent here
        // stays bounded.
        ++count;
        auto map = read_locale_file(it->path());
        if (!map) continue;
        // A later file of the same code replaces the earlier one's texts, in its place.
        const auto [at, added] = loaded.try_emplace(code, texts.size());
        if (added) {
            texts.emplace_back(code, std::move(*map));
        } else {
            texts[at->second].second = std::move(*map);
        }
    }
    if (texts.empty()) {
        texts = {{"fr", FALLBACK_TEXTS}};
        if (warn_) warn_("Warning", fallback_text("error.no_lang.message"));
    }
}

// An empty text counts as found and stops the search. If "de" is current and lacks "button.ok",
// the French text is returned; if French lacks it too, the result is "button.ok".
std::string TranslationManager::get(const std::string& key,
                                    const std::optional<std::string>& lang) const {
    const std::string& code = lang ? *lang : current_lang;
    if (const TextMap* map = find_lang(texts, code)) {
        if (const std::string* text = find_text(*map, key)) return *text;
    }
    if (const TextMap* fr = find_lang(texts, "fr")) {
        if (const std::string* text = find_text(*fr, key)) return *text;
    }
    return key;
}

std::vector<std::pair<std::string, std::string>> TranslationManager::get_available_languages()
    const {
    std::vector<std::pair<std::string, std::string>> result;
    result.reserve(texts.size());
    for (const auto& [code, map] : texts) {
        // Looked up in the language's own map, not through get(), which would give the French name
        // to each language that lacks one.
        if (const std::string* name = find_text(map, "lang.name")) {
            result.emplace_back(code, *name);
        } else {
            std::string upper = code;
            // Only a to z are changed, whatever the C locale: "de" is shown as "DE".
            for (char& c : upper) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            result.emplace_back(code, upper);
        }
    }
    return result;
}

// An unknown code is ignored and the current language stays.
void TranslationManager::set_language(const std::string& lang_code) {
    if (find_lang(texts, lang_code)) current_lang = lang_code;
}

void set_i18n_warning_hook(TranslationManager::WarningFn warn) {
    std::lock_guard lock(hook_mutex());
    warning_hook() = std::move(warn);
}

TranslationManager& i18n() {
    // The static's initializer runs once even if several threads arrive together. The object is
    // left alive so that code running late in the process's exit can still look up texts.
    static TranslationManager* const instance = [] {
        TranslationManager::WarningFn warn;
        {
            // The hook is copied and the lock released before loading starts, because loading may
            // call the hook, and a hook that took this non-recursive mutex again would deadlock.
            std::lock_guard lock(hook_mutex());
            warn = warning_hook();
        }
        // The constructor may run the hook while the static is still being initialized, so the
        // hook must not call i18n() or T().
        return new TranslationManager(std::move(warn));
    }();
    return *instance;
}

std::optional<std::string> desktop_language(const std::function<const char*(const char*)>& env,
                                            const std::vector<std::string>& codes) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        if (value == nullptr || *value == '\0') continue;
        // "de_DE.UTF-8@euro" -> "de": the letters before the territory, encoding or modifier.
        std::string code;
        for (const char* c = value; *c != '\0' && *c != '_' && *c != '.' && *c != '@'; ++c) {
            // Lowered by hand for A to Z only; the comparison below is exact, so `codes` must be
            // in lower case.
            code += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
        }
        // With LC_ALL "C" and LANG "fr_FR.UTF-8", the code is "c"; unless that is in the list the
        // result is none, and LANG is not looked at.
        for (const std::string& known : codes) {
            if (known == code) return code;
        }
        return std::nullopt;  // the first one set decides, as it does for the C library
    }
    return std::nullopt;
}

}  // namespace tolvane
