#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

using TextMap = std::vector<std::pair<std::string, std::string>>;  // key -> text, file order

extern const TextMap FALLBACK_TEXTS;

// A locale file larger than this is skipped like an unreadable one.
constexpr std::size_t MAX_LOCALE_BYTES = 16 << 20;
// At most this many locale files are read, the first ones the folder lists; the French ones
// (the fallback) wherever they are listed. A folder of thousands of them would hold the
// window back for seconds and fill the language box past any use.
constexpr std::size_t MAX_LOCALE_FILES = 100;
// Texts reach window titles, labels and message boxes; the window manager refuses a title
// of hundreds of megabytes outright. The shipped texts are a few hundred bytes.
constexpr std::size_t MAX_TEXT_BYTES = 4096;
// The longest start of `text` that fits `max_bytes` and ends between two UTF-8 characters.
std::string capped_text(std::string_view text, std::size_t max_bytes);
// What one line of a widget (a button, a label, a menu entry) shows of a text: at most this
// many characters, a longer text cut to make room for "…". A line wider than the X server's
// 32767 pixels cannot be drawn, and the server's refusal ends the program; a hundred of the
// widest characters in the largest font stay well below that. The shipped one-line texts are
// far shorter; message boxes wrap their texts and take them whole.
constexpr std::size_t MAX_LINE_CHARS = 100;
std::string line_text(std::string_view text, std::size_t max_chars = MAX_LINE_CHARS);
// Every key the program looks up.
extern const std::span<const char* const> TEXT_KEYS;

class TranslationManager {
public:
    // Shows the "Warning" box when no locale file loads; the UI connects a Tk message box.
    using WarningFn = std::function<void(const std::string& title, const std::string& message)>;

    // Loads from resource_path("locales").
    explicit TranslationManager(WarningFn warn = {});
    TranslationManager(std::filesystem::path locales_dir, WarningFn warn);

    std::vector<std::pair<std::string, TextMap>> texts;  // language code -> texts, load order
    std::string current_lang = "fr";

    void load_languages();
    std::string get(const std::string& key,
                    const std::optional<std::string>& lang = std::nullopt) const;
    std::vector<std::pair<std::string, std::string>> get_available_languages() const;
    void set_language(const std::string& lang_code);

private:
    std::filesystem::path locales_dir_;
    WarningFn warn_;
};

// Hook for the missing-locale warning of the process-wide catalogue; set it before the
// first call of i18n().
void set_i18n_warning_hook(TranslationManager::WarningFn warn);
// The process-wide catalogue, created on first call, never destroyed.
TranslationManager& i18n();
// The current language's text for `key`.
inline std::string T(const char* key) { return i18n().get(key); }
// The same, as one line of a widget shows it.
inline std::string T_line(const char* key) { return line_text(i18n().get(key)); }
// `text` with each "{name}" replaced by its value, in turn.
std::string fill_slots(std::string text,
                       std::initializer_list<std::pair<const char*, std::string>> values);

// The desktop's language, as the C library chooses the language of messages: LC_ALL, then
// LC_MESSAGES, then LANG, the first one set and not empty ("de_DE.UTF-8", "en", "C"). Its
// language part when it is one of `codes`, else none (French stays the game's own default).
// `env` reads a variable as getenv does.
std::optional<std::string> desktop_language(const std::function<const char*(const char*)>& env,
                                            const std::vector<std::string>& codes);

}  // namespace tolvane
