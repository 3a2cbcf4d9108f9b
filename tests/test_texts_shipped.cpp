/*
 * Checks the language files and help pages that go out with the program against its key list and
 * built-in texts. The contents of the language files are read from the source directory; loading
 * them and the help pages are checked on the build's copy, so the copying is covered too. A new
 * text needs an entry in TEXT_KEYS and in each of the four files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "build_paths.hpp"
#include "i18n.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

const std::vector<std::string> kShipped = {"fr", "en", "de", "es"};

TEST(ShippedLocales, TheKeyListHasNoDuplicates) {
    const std::set<std::string> unique(TEXT_KEYS.begin(), TEXT_KEYS.end());
    // A repeated key would vanish in the set that the next test builds, so it has to be caught
    // here.
    EXPECT_EQ(unique.size(), TEXT_KEYS.size());
}

TEST(ShippedLocales, EveryFileHoldsExactlyTheProgramsKeysAsTexts) {
    const std::set<std::string> keys(TEXT_KEYS.begin(), TEXT_KEYS.end());
    for (const std::string& code : kShipped) {
        SCOPED_TRACE(code);
        // With exceptions off, a missing file (read as empty text) or broken JSON gives a
        // discarded value, which is_object() turns down.
        const auto doc = nlohmann::ordered_json::parse(
            read_file(fs::path(TOLVANE_LOCALES_SOURCE_DIR) / (code + ".json")), nullptr, false);
        ASSERT_TRUE(doc.is_object());
        for (const std::string& key : keys) {
            EXPECT_TRUE(doc.contains(key)) << "missing " << key;
        }
        for (const auto& [key, value] : doc.items()) {
            EXPECT_TRUE(keys.count(key)) << "unknown key " << key;
            // An assertion, because get<std::string>() below would throw on another type.
            ASSERT_TRUE(value.is_string()) << key;
            EXPECT_FALSE(value.get<std::string>().empty()) << key;
        }
    }
}

TEST(ShippedLocales, FrenchMatchesTheBuiltInTexts) {
    TranslationManager tm(fs::path(TOLVANE_LOCALES_SOURCE_DIR), {});
    // Wording changed in one of the two places must be changed in the other as well.
    for (const auto& [key, text] : FALLBACK_TEXTS) {
        EXPECT_EQ(tm.get(key, std::string("fr")), text) << key;
    }
}

TEST(ShippedLocales, TheBuiltCopyLoadsEveryLanguageWithItsOwnName) {
    TranslationManager tm(fs::path(TOLVANE_LOCALES_BUILD_DIR), {});
    auto languages = tm.get_available_languages();
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages,
              (std::vector<std::pair<std::string, std::string>>{{"de", "Deutsch"},
                                                                {"en", "English"},
                                                                {"es", "Espa\u00f1ol"},
                                                                {"fr", "Fran\u00e7ais"}}));
    // Each language speaks for itself: no text falls through to French by accident.
    for (const std::string code : {"en", "de", "es"}) {
        // These entries must differ from the French ones, so a word spelled alike in both
        // languages cannot serve here.
        for (const char* key : {"button.new_game", "game.your_turn", "history.moves"}) {
            EXPECT_NE(tm.get(key, code), tm.get(key, std::string("fr"))) << code << " " << key;
        }
    }
}

TEST(ShippedHelp, EveryLanguageHasASelfContainedPage) {
    for (const std::string& code : kShipped) {
        SCOPED_TRACE(code);
        const fs::path page = fs::path(TOLVANE_LOCALES_BUILD_DIR) / ("help_" + code + ".html");
        ASSERT_TRUE(fs::is_regular_file(page));
        const std::string html = read_file(page);
        EXPECT_NE(html.find("<html lang=\"" + code + "\">"), std::string::npos);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(html.find("<style>"), std::string::npos);
        // The whole source is searched, so even a web address in the visible text fails the test.
        for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
            EXPECT_EQ(html.find(outside), std::string::npos) << outside;
        }
        // These names stay untranslated on each page and must stand there unbroken, with no markup
        // inside them.
        for (const char* name : {"knowledge", "sequences_20.json", "tolvane_preferences.json",
                                 "~/.local/share/tolvane-u/", "$XDG_DATA_HOME/tolvane-u/"}) {
            EXPECT_NE(html.find(name), std::string::npos) << name;
        }
    }
}

}  // namespace
}  // namespace tolvane
