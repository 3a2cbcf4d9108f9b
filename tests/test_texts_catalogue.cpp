/*
 * Writes locale files into temporary folders, builds a TranslationManager on them and checks which
 * languages it lists, which text a key gives and when it warns. Most tests go through the
 * CatalogueDir fixture, which holds the folder and the recorded warnings. The files have to be
 * added before load(), because the manager reads them when it is built. Expected language lists
 * are taken from a second walk of the same folder where order matters, since the file system
 * decides that order. The last tests check the two functions that shorten texts on their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "i18n.hpp"
#include "ordered_json_reader.hpp"
#include "texts_test_util.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;
using Languages = std::vector<std::pair<std::string, std::string>>;

struct Warnings {
    std::vector<std::pair<std::string, std::string>> shown;
    // The returned function keeps a pointer to this object, so the Warnings must stay in place for
    // as long as a manager may call it.
    TranslationManager::WarningFn fn() {
        return [this](const std::string& title, const std::string& message) {
            shown.emplace_back(title, message);
        };
    }
};

const std::string kNoLangMessage =
    "Fichiers de langue manquants!\nUtilisation du fran\u00e7ais par d\u00e9faut.";

// The state when no locale file could be used: French alone is listed, and a small built-in set of
// texts answers. "menu.quit" is not in that set, so the key itself comes back.
void expect_builtin_texts(const TranslationManager& tm) {
    EXPECT_EQ(tm.get_available_languages(), (Languages{{"fr", "FR"}}));
    EXPECT_EQ(tm.current_lang, "fr");
    EXPECT_EQ(tm.get("app.title"), "Tolvane-U");
    EXPECT_EQ(tm.get("button.ok"), "OK");
    EXPECT_EQ(tm.get("menu.quit"), "menu.quit");
}

// A path that is no folder is accepted without a word; a folder that exists but holds nothing
// usable is what brings the warning tested below.
TEST(Catalogue, MissingFolderOrPlainFileGivesBuiltInTextsSilently) {
    TempDir dir;
    write_file(dir.path() / "locales_file", "{\"app.title\": \"x\"}");
    for (const fs::path& locales : {dir.path() / "locales", dir.path() / "locales_file"}) {
        SCOPED_TRACE(locales.string());
        Warnings warnings;
        TranslationManager tm(locales, warnings.fn());
        expect_builtin_texts(tm);
        EXPECT_TRUE(warnings.shown.empty());
    }
}

TEST(Catalogue, FolderWithoutUsableLocaleFileWarnsOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    };
    // No case leaves a usable language, whether the files are absent, fail to parse, hold
    // something other than an object or do not end in ".json". The warning belongs to the folder
    // and not to a file, so the two help pages also give just one.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"only help pages", {{"help_fr.html", "<html></html>"}, {"help_en.html", "<p>x</p>"}}},
        {"syntax error", {{"fr.json", "{\"app.title\": "}}},
        {"array", {{"fr.json", "[\"app.title\", \"x\"]"}}},
        {"text", {{"en.json", "\"hello\""}}},
        {"invalid utf-8", {{"fr.json", "{\"app.title\": \"\xff\xfe\"}"}}},
        {"json suffix not at the end", {{"fr.json.bak", "{\"app.title\": \"x\"}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / "locales");
        for (const auto& [name, content] : c.files)
            write_file(dir.path() / "locales" / name, content);
        Warnings warnings;
        TranslationManager tm(dir.path() / "locales", warnings.fn());
        expect_builtin_texts(tm);
        ASSERT_EQ(warnings.shown.size(), 1u);
        EXPECT_EQ(warnings.shown[0].first, "Warning");
        EXPECT_EQ(warnings.shown[0].second, kNoLangMessage);
    }
}

TEST(Catalogue, NoHookStillFallsBack) {
    TempDir dir;
    fs::create_directories(dir.path() / "locales");
    // With an empty hook there is nobody to tell, and the manager must still end up with the same
    // built-in texts.
    TranslationManager tm(dir.path() / "locales", {});
    expect_builtin_texts(tm);
}

class CatalogueDir : public ::testing::Test {
protected:
    fs::path locales() const { return dir_.path() / "locales"; }
    void add(const std::string& name, const std::string& content) {
        write_file(locales() / name, content);
    }
    // Each call reads the folder afresh. All managers made by one test report to the same
    // warnings_, which adds up and is not cleared in between.
    TranslationManager load() { return TranslationManager(locales(), warnings_.fn()); }

    TempDir dir_;
    Warnings warnings_;
};

// French stays current although no French file was loaded, and English is not used in its place:
// "menu.quit" shows as its key until the language is set to "en". Once one file has loaded, the
// built-in texts are out of use, so even "app.title" gives its key.
TEST_F(CatalogueDir, OnlyEnglishLeavesFrenchCurrentAndKeysShown) {
    add("en.json", R"({"lang.name": "English", "menu.quit": "Quit"})");
    TranslationManager tm = load();
    EXPECT_EQ(tm.get_available_languages(), (Languages{{"en", "English"}}));
    EXPECT_EQ(tm.current_lang, "fr");
    EXPECT_EQ(tm.get("menu.quit"), "menu.quit");
    // Built-in texts are no fallback once a file has loaded.
    EXPECT_EQ(tm.get("app.title"), "app.title");
    tm.set_language("fr");
    EXPECT_EQ(tm.current_lang, "fr");
    tm.set_language("en");
    EXPECT_EQ(tm.current_lang, "en");
    EXPECT_EQ(tm.get("menu.quit"), "Quit");
    EXPECT_TRUE(warnings_.shown.empty());
}

// A folder of many locale files: the first hundred the folder lists are read, and French
// wherever it is listed, in listing order; the rest are not opened.
TEST_F(CatalogueDir, ManyLocaleFilesGiveTheFirstHundredListedAndFrench) {
    for (int i = 0; i < 250; ++i) {
        const std::string code = "x" + std::to_string(i);
        add(code + ".json", R"({"lang.name": ")" + code + R"("})");
    }
    add("fr.json", R"({"lang.name": "Français", "menu.quit": "Quitter"})");
    // Unreadable files are among those counted.
    fs::create_directories(locales() / "broken.json");
    std::vector<std::string> expected;
    std::size_t others = 0;
    for (const auto& entry : fs::directory_iterator(locales())) {
        const std::string code = entry.path().stem().string();
        // French does not use up a place: the counter moves for the other names only. The broken
        // entry does use one when it falls within the limit, but is not listed, so the expected
        // list can hold one language fewer than the limit plus French.
        if (code == "fr") {
            expected.push_back(code);
        } else if (others++ < MAX_LOCALE_FILES && code != "broken") {
            expected.push_back(code);
        }
    }
    TranslationManager tm = load();
    std::vector<std::string> codes;
    for (const auto& [code, name] : tm.get_available_languages()) codes.push_back(code);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(tm.get("menu.quit"), "Quitter");
    EXPECT_TRUE(warnings_.shown.empty());
}

// A lookup tries the language asked for, or the current one when none is given, then French, then
// returns the key. So "menu.help" in English gives "Aide" although German has "Hilfe", and the
// unknown "it" goes straight to French. The display name follows the same path: German has none,
// so "lang.name" gives "Français".
TEST_F(CatalogueDir, LookupFallsBackToFrenchThenKey) {
    add("fr.json", R"({"lang.name": "Français", "menu.quit": "Quitter", "menu.help": "Aide"})");
    add("en.json", R"({"lang.name": "English", "menu.quit": "Quit"})");
    add("de.json", R"({"menu.help": "Hilfe"})");
    TranslationManager tm = load();
    tm.set_language("en");

    struct Case {
        const char* key;
        std::optional<std::string> lang;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"menu.quit", std::nullopt, "Quit"},
        {"menu.help", std::nullopt, "Aide"},  // English lacks it; German is never tried
        {"menu.ai_stats", std::nullopt, "menu.ai_stats"},
        {"menu.help", std::string("de"), "Hilfe"},
        {"menu.quit", std::string("de"), "Quitter"},
        {"menu.quit", std::string("it"), "Quitter"},
        {"menu.ai_stats", std::string("it"), "menu.ai_stats"},
        {"lang.name", std::string("de"), "Français"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.lang.value_or("<current>"));
        EXPECT_EQ(tm.get(c.key, c.lang), c.expected);
    }
}

// A language without a loaded file, or an empty code, leaves the current one as it was; it does
// not fall back to French.
TEST_F(CatalogueDir, UnknownLanguageIsIgnored) {
    add("fr.json", R"({"menu.quit": "Quitter"})");
    add("en.json", R"({"menu.quit": "Quit"})");
    TranslationManager tm = load();
    tm.set_language("en");
    tm.set_language("it");
    EXPECT_EQ(tm.current_lang, "en");
    tm.set_language("");
    EXPECT_EQ(tm.current_lang, "en");
}

TEST_F(CatalogueDir, ListingFollowsDirectoryOrderAndNamesLanguages) {
    add("fr.json", R"({"lang.name": "Français"})");
    add("en.json", R"({"lang.name": "English"})");
    add("pt_br.json", R"({"menu.quit": "Sair"})");  // no display name
    add("de.json", R"({"lang.name": 7})");          // not a text: no display name either
    add("it.json", "{\"lang.name\": ");             // broken: skipped silently
    add("help_fr.html", "<html></html>");
    add("notes.txt", "x");
    TranslationManager tm = load();

    // The expected list is built while walking the folder, as its order is not fixed. A file
    // without a usable display name is listed under its code in capitals, "pt_br" giving "PT_BR",
    // and the broken Italian file is left out.
    Languages expected;
    for (const auto& entry : fs::directory_iterator(locales())) {
        const std::string name = entry.path().filename().string();
        if (name == "fr.json") expected.emplace_back("fr", "Français");
        if (name == "en.json") expected.emplace_back("en", "English");
        if (name == "pt_br.json") expected.emplace_back("pt_br", "PT_BR");
        if (name == "de.json") expected.emplace_back("de", "DE");
    }
    EXPECT_EQ(tm.get_available_languages(), expected);
    EXPECT_TRUE(warnings_.shown.empty());
}

TEST_F(CatalogueDir, ValuesThatAreNotTextsAreDroppedOneByOne) {
    add("fr.json",
        R"({"a.text": "oui", "a.number": 3, "a.null": null, "a.list": ["x"],
            "a.object": {"k": "v"}, "a.flag": true, "b.text": "aussi"})");
    TranslationManager tm = load();
    ASSERT_EQ(tm.texts.size(), 1u);
    // The wrong values cost only their own keys. The text that comes after them is still read, and
    // the two that remain keep their order in the file.
    EXPECT_EQ(tm.texts[0].second, (TextMap{{"a.text", "oui"}, {"b.text", "aussi"}}));
    EXPECT_EQ(tm.get("a.number"), "a.number");
}

TEST_F(CatalogueDir, CodeDropsEveryJsonSuffix) {
    // Taking off one suffix would leave the code "en.json"; both go, and the language can be asked
    // for as "en".
    add("en.json.json", R"({"menu.quit": "Quit"})");
    add("fr.json", R"({"menu.quit": "Quitter"})");
    TranslationManager tm = load();
    std::vector<std::string> codes;
    for (const auto& [code, name] : tm.get_available_languages()) codes.push_back(code);
    // Sorted because the folder may list the two files in either order.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "fr"}));
    EXPECT_EQ(tm.get("menu.quit", std::string("en")), "Quit");
}

// Nested arrays `depth` levels deep around a text.
std::string nested(std::size_t depth) {
    // For example, nested(2) gives [["x"]].
    return std::string(depth, '[') + "\"x\"" + std::string(depth, ']');
}

// Hostile locale files beside a good one: each is skipped or read in one pass, and no text
// longer than the cap reaches the windows.
TEST_F(CatalogueDir, HostileLocaleFilesAreSkippedOrReadSoundly) {
    // "k.7" comes twice, first as "t7" and at the end as "again"; the later value must win. With
    // this many members, a search through all the earlier ones for each new key would be far too
    // slow.
    std::string many = "{";
    for (int i = 0; i < 300000; ++i) many += "\"k." + std::to_string(i) + "\": \"t" + std::to_string(i) + "\", ";
    many += "\"k.7\": \"again\", \"lang.name\": \"Many\"}";
    // A cut that would fall inside a two-byte character moves back before it.
    const std::string accents = std::string(MAX_TEXT_BYTES - 1, 'a') + "\u00e9\u00e9";
    // The enclosing object counts as a level, so MAX_JSON_NESTING - 1 arrays inside it are the
    // deepest that load and one more is refused. A file that fails is dropped whole, its good keys
    // included, while a text that is too long is only shortened.
    const struct {
        const char* what;
        std::string content;
        bool loads;
        const char* key;       // looked up in the language when it loads
        std::string expected;  // its text
    } cases[] = {
        {"100,000 levels deep", "{\"app.title\": " + nested(100000) + "}", false, "", ""},
        {"deepest nesting kept", "{\"k.a\": \"x\", \"k.b\": " + nested(MAX_JSON_NESTING - 1) + "}",
         true, "k.a", "x"},
        {"one level too deep", "{\"k.a\": \"x\", \"k.b\": " + nested(MAX_JSON_NESTING) + "}", false,
         "", ""},
        {"number beyond the double range", R"({"app.title": "T", "x": 1e400})", false, "", ""},
        {"400-digit number", "{\"app.title\": \"T\", \"x\": -" + std::string(400, '9') + "}",
         false, "", ""},
        {"300,000 members, the first place and the last value", many, true, "k.7", "again"},
        {"300,000 members, the last one", many, true, "k.299999", "t299999"},
        {"a text beyond the cap", "{\"app.title\": \"" + std::string(1 << 20, 'T') + "\"}", true,
         "app.title", std::string(MAX_TEXT_BYTES, 'T')},
        {"a cut inside a character", "{\"app.title\": \"" + accents + "\"}", true, "app.title",
         std::string(MAX_TEXT_BYTES - 1, 'a')},
        {"a file beyond the size limit",
         "{\"app.title\": \"" + std::string(MAX_LOCALE_BYTES, 'T') + "\"}", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, so that each pass sees just the good French file and
        // the one under test.
        fs::remove_all(locales());
        add("fr.json", R"({"menu.quit": "Quitter"})");
        add("zz.json", c.content);
        TranslationManager tm = load();
        EXPECT_TRUE(warnings_.shown.empty());
        EXPECT_EQ(tm.get("menu.quit"), "Quitter");
        const auto languages = tm.get_available_languages();
        // Whether the file loaded is read from the list of languages. A lookup could not tell,
        // since a missing language falls back to French or to the key.
        const bool loaded = std::any_of(languages.begin(), languages.end(),
                                        [](const auto& l) { return l.first == "zz"; });
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            EXPECT_EQ(tm.get(c.key, std::string("zz")), c.expected);
        }
    }
}

TEST(Catalogue, CappedTextsEndBetweenCharacters) {
    const struct {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"", 0, ""},
        {"\u00e9", 1, ""},
        {"a\u20ac", 3, "a"},               // three-byte character cut after two bytes
        {"a\U0001F600b", 5, "a\U0001F600"},  // a four-byte character kept whole
        {"a\U0001F600b", 4, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(capped_text(c.text, c.max), c.expected);
    }
}

// The limit here is in characters, and the ellipsis counts as one: 100 stay as they are, while 101
// become 99 and the ellipsis, again 100.
TEST(Catalogue, OneLineShowsAHundredCharactersAtMost) {
    // Repeats a whole piece, since the string constructor that takes a count can repeat only a
    // single byte and these characters take up to four.
    const auto times = [](const std::string& piece, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"short", "Nouvelle partie", "Nouvelle partie"},
        {"empty", "", ""},
        {"exactly the limit", times("W", 100), times("W", 100)},
        {"one more", times("W", 101), times("W", 99) + "\u2026"},
        {"the catalogue's longest", times("W", MAX_TEXT_BYTES), times("W", 99) + "\u2026"},
        // Counted in characters, cut between them.
        {"four-byte characters", times("\U0001F916", 1024), times("\U0001F916", 99) + "\u2026"},
        {"two-byte characters at the limit", times("\u00e9", 100), times("\u00e9", 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line_text(c.text), c.expected);
    }
}

TEST_F(CatalogueDir, UnreadableFileAmongGoodOnesIsSkipped) {
    add("fr.json", R"({"menu.quit": "Quitter"})");
    fs::create_directories(locales() / "es.json");  // a directory named like a locale file
    // A named pipe: opening it for reading would wait for a writer that never comes.
    ASSERT_EQ(mkfifo((locales() / "de.json").c_str(), 0600), 0);
    TranslationManager tm = load();
    EXPECT_EQ(tm.get_available_languages(), (Languages{{"fr", "FR"}}));
    EXPECT_TRUE(warnings_.shown.empty());
}

}  // namespace
}  // namespace tolvane
