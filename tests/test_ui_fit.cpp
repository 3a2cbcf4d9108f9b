// The main window's Tk-free pieces: placing the window inside the work area, choosing the
// board's look, the number typed on the keyboard, the shortcut letters.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "build_paths.hpp"
#include "i18n.hpp"
#include "main_window_fit.hpp"
#include "main_window_keys.hpp"
#include "test_support.hpp"

namespace tolvane {
namespace {

// Each axis is judged by itself: a window that fits keeps its place, one over the far edge moves
// back by the overlap, and one larger than the area goes to the near edge. The near edge wins when
// both cannot be met, so that the title and the top left controls stay in reach.
TEST(KeepInside, MovesOnlyAsFarAsNeeded) {
    const ScreenRect screen{0, 0, 1366, 768};
    // The usable rows run from 32 to 32 + 688 = 720, so both the upper and the lower limit differ
    // from the whole screen's.
    const ScreenRect panels{0, 32, 1366, 688};  // a top bar and a dock at the bottom
    struct Case {
        const char* name;
        ScreenRect area;
        int w, h;
        WindowPosition now, expected;
    };
    // Worked rows: height 700 at y 200 would end at 900, so y becomes 768 - 700 = 68. Height 900
    // would give 768 - 900 = -132, and the near edge holds it at 0. Over the dock, y becomes 720 -
    // 680 = 40. In the last row only x changes, from 100 to the area's own start at 1920.
    const Case cases[] = {
        {"fits where it is", screen, 600, 400, {100, 100}, {100, 100}},
        {"grew past the bottom: moved up", screen, 600, 700, {383, 200}, {383, 68}},
        {"grew past the right: moved left", screen, 700, 400, {900, 10}, {666, 10}},
        {"exactly the area", screen, 1366, 768, {5, 5}, {0, 0}},
        {"taller than the area: against the top", screen, 600, 900, {383, 100}, {383, 0}},
        {"wider than the area: against the left", screen, 1500, 400, {0, 100}, {0, 100}},
        {"left of the area: moved right", screen, 600, 400, {-40, 100}, {0, 100}},
        {"under a top bar: moved down", panels, 600, 400, {100, 0}, {100, 32}},
        {"over a dock: moved up", panels, 600, 680, {100, 60}, {100, 40}},
        {"taller than the work area: below the top bar", panels, 600, 700, {100, 0}, {100, 32}},
        {"an area that does not start at 0",
         {1920, 0, 1280, 1024},
         600,
         400,
         {100, 100},
         {1920, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keep_inside(c.area, c.w, c.h, c.now), c.expected) << c.name;
    }
}

// The position is the area's corner plus half the space left over. Width 501 leaves 1419, half of
// it 709.5, so x is 709. In the last row y is 32 + (688 - 400) / 2 = 176, which fails if the
// area's own offset is forgotten.
TEST(CentredInside, CentresWhereItFitsRoundingDown) {
    struct Case {
        ScreenRect area;
        int w, h;
        WindowPosition expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 500, 700, {710, 190}},
        {{0, 0, 1920, 1080}, 501, 701, {709, 189}},
        // Larger than the screen: against its top left corner, never off it.
        {{0, 0, 1920, 1080}, 2001, 1083, {0, 0}},
        {{0, 32, 1366, 688}, 566, 400, {400, 176}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centred_inside(c.area, c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

// The order is the contract, since first_fitting_look takes the earliest look that fits. The
// second number climbs from 0 to 3 while the first stays, and only then does the first fall, one
// at a time, to 6. A board of 20 starts at 11 and one of 100 at 8, so their lists differ in
// length.
TEST(BoardLooks, TheLayoutsOwnLookFirstThenTighterAndSmaller) {
    EXPECT_EQ(board_looks(20),
              (std::vector<BoardLook>{
                  {11, 0}, {11, 1}, {11, 2}, {11, 3}, {10, 3}, {9, 3}, {8, 3}, {7, 3}, {6, 3}}));
    EXPECT_EQ(board_looks(100),
              (std::vector<BoardLook>{{8, 0}, {8, 1}, {8, 2}, {8, 3}, {7, 3}, {6, 3}}));
}

TEST(BoardLooks, FirstFittingStopsAtTheFirstThatFitsElseTakesTheSmallest) {
    const std::vector<BoardLook> looks = board_looks(100);
    const ScreenRect area{0, 0, 1024, 768};
    std::vector<BoardLook> measured;
    // Heights by look: 900, 850, 800, 768 (fits exactly), 700, 650.
    const int heights[] = {900, 850, 800, 768, 700, 650};
    // Stands in for drawing the board: it notes each look asked for and returns the height at the
    // same position in the list. The heights must therefore stay as many as the looks of board
    // 100, and in their order.
    auto measure = [&](const BoardLook& look) {
        measured.push_back(look);
        const auto i = std::find(looks.begin(), looks.end(), look) - looks.begin();
        return PixelSize{600, heights[i]};
    };
    // The result is an index into looks. Height 768 in an area of 768 counts as fitting, so the
    // search ends at index 3 after four measurements.
    EXPECT_EQ(first_fitting_look(looks, area, measure), 3u);
    EXPECT_EQ(measured.size(), 4u);  // the smaller looks are not tried

    // Emptied so that the next count covers one search only. With 1080 rows the first look, 900
    // high, already fits.
    measured.clear();
    EXPECT_EQ(first_fitting_look(looks, {0, 0, 1920, 1080}, measure), 0u);
    EXPECT_EQ(measured.size(), 1u);

    // Too wide for every look: the smallest is the best there is.
    EXPECT_EQ(first_fitting_look(looks, {0, 0, 500, 2000}, measure), looks.size() - 1);
}

TEST(PixelScale, WholeFactorsFromTkScaling) {
    struct Case {
        double dpi;
        int scale;
    };
    // The expected factors agree with dpi / 96 rounded to the nearest whole number, halves up, and
    // never below 1: 120 gives 1.25 and so 1, 144 gives 1.5 and so 2, 72 gives 0.75 and so 1.
    for (const Case& c : {Case{72, 1}, Case{96, 1}, Case{100, 1}, Case{120, 1}, Case{144, 2},
                          Case{192, 2}, Case{288, 3}}) {
        // Tk's scaling is in pixels per point, and a point is 1/72 inch, hence the division.
        EXPECT_EQ(pixel_scale(c.dpi / 72.0), c.scale) << c.dpi << " dpi";
    }
    // A scaling that makes no sense falls back to 1. NaN needs its own row because every ordered
    // comparison with it is false.
    for (double odd : {0.0, -1.0, std::nan("")}) EXPECT_EQ(pixel_scale(odd), 1);
}

TEST(TypedNumber, DigitsPauseAndClear) {
    using std::chrono::milliseconds;
    // Times are handed in by the caller, so the pauses are tested without waiting.
    const TypedNumber::Clock::time_point t0{};
    struct Step {
        int digit;  // -1: take the number
        int at_ms;
        std::string text_after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<int> taken;  // what a final take at the last step's time gives
    };
    // The limits pinned here: a number holds at most three digits, and a gap of 2000 ms starts a
    // new one while 1999 ms does not. The gap counts from the latest digit: 3 typed at 3000 still
    // joins 12, because 2 came at 1500.
    const std::vector<Case> cases = {
        {"one number in one go", {{1, 0, "1"}, {2, 500, "12"}}, 12},
        {"three digits", {{1, 0, "1"}, {0, 100, "10"}, {0, 200, "100"}}, 100},
        {"a fourth digit starts a new number",
         {{1, 0, "1"}, {2, 10, "12"}, {3, 20, "123"}, {4, 30, "4"}},
         4},
        {"a leading zero is ignored", {{0, 0, ""}, {7, 10, "7"}}, 7},
        {"zero alone gives nothing", {{0, 0, ""}}, std::nullopt},
        {"a pause of the full length starts afresh", {{1, 0, "1"}, {5, 2000, "5"}}, 5},
        {"just under the pause still adds", {{1, 0, "1"}, {5, 1999, "15"}}, 15},
        {"each digit restarts the pause", {{1, 0, "1"}, {2, 1500, "12"}, {3, 3000, "123"}}, 123},
    };
    for (const Case& c : cases) {
        TypedNumber typed;
        for (const Step& s : c.steps) {
            typed.add(s.digit, t0 + milliseconds(s.at_ms));
            EXPECT_EQ(typed.text(t0 + milliseconds(s.at_ms)), s.text_after) << c.name;
        }
        // Taken at the last digit's own time, so the pause cannot have emptied it. Taking also
        // uses the number up, which the next check shows.
        EXPECT_EQ(typed.take(t0 + milliseconds(c.steps.back().at_ms)), c.taken) << c.name;
        EXPECT_EQ(typed.text(t0 + milliseconds(c.steps.back().at_ms)), "") << c.name;
    }

    TypedNumber typed;
    typed.add(4, t0);
    EXPECT_EQ(typed.text(t0 + milliseconds(2000)), "");  // shown no longer after the pause
    // An expired number must not be played either, even though nothing was typed since to replace
    // it.
    EXPECT_EQ(typed.take(t0 + milliseconds(2000)), std::nullopt);
    typed.add(4, t0);
    // Clearing works at once, with no pause needed.
    typed.clear();
    EXPECT_EQ(typed.take(t0), std::nullopt);
    // Refused as a whole, not split into 1 and 2.
    typed.add(12, t0);  // not a digit
    EXPECT_EQ(typed.text(t0), "");
}

TEST(UnderlineIndex, CountsCharactersNotBytes) {
    struct Case {
        std::string label, letter;
        int index;
    };
    // Case is ignored and the first match counts. The emoji row gives 3 because the emoji takes 0
    // and 1 and the space 2. The letter must be a single ASCII letter: "ai" and the space do occur
    // in their labels, yet give -1.
    const Case cases[] = {
        {"New game", "n", 0},
        {"Resign", "R", 0},
        {"History", "i", 1},
        {"Abandonner", "n", 3},
        {"Estadísticas de la IA", "e", 0},
        {"Statistiques de l'IA", "q", 8},
        {"\u00c9tat", "t", 1},         // É is two bytes, one character
        {"\U0001F4CA Stats", "s", 3},  // Tk counts the emoji as two
        {"Aide", "z", -1},
        {"Aide", "", -1},
        {"Aide", "ai", -1},
        {"Aide", "\u00e9", -1},
        {"Ai de", " ", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(underline_index(c.label, c.letter), c.index) << c.label << " / " << c.letter;
    }
}

// Every language has the main window's shortcut letters, each in its label and none used twice: Alt and
// a letter must mean one thing. Its help page lists them.
TEST(ShortcutTexts, EveryLanguageHasDistinctLettersFoundInTheirLabelsAndItsHelpPage) {
    // Each pair holds the key of a letter and the key of the label that must contain it. A new
    // shortcut of the main window needs a row here to be checked for clashes.
    const std::pair<const char*, const char*> pairs[] = {
        {"shortcut.new_game", "button.new_game"}, {"shortcut.resign", "button.resign"},
        {"shortcut.history", "button.history"},   {"shortcut.help", "menu.help"},
        {"shortcut.ai_stats", "menu.ai_stats"},   {"shortcut.quit", "menu.quit"},
        {"shortcut.puzzles", "menu.puzzles"},     {"shortcut.mistakes", "menu.mistakes"},
        {"shortcut.hint", "button.hint"},         {"shortcut.take_back", "button.take_back"},
        {"shortcut.review", "button.review"},     {"shortcut.record", "menu.record"},
        {"shortcut.analysis", "button.analysis"}, {"shortcut.learn", "button.learn"},
        {"shortcut.plan", "button.plan"},
        // The board modes' letters: bound on the main window while a mode is open.
        {"shortcut.next", "button.next"},         {"shortcut.play_on", "button.play_on"},
        {"shortcut.close_mode", "button.close"},  {"shortcut.show_winning", "button.show_winning"},
        {"shortcut.learn_computer", "button.learn_computer"}};
    for (const char* code : {"fr", "en", "de", "es"}) {
        SCOPED_TRACE(code);
        const auto texts = nlohmann::json::parse(
            test_support::read_file(std::filesystem::path(TOLVANE_TEST_RESOURCE_BASE) / "locales" /
                                    (std::string(code) + ".json")));
        const std::string help =
            test_support::read_file(std::filesystem::path(TOLVANE_TEST_RESOURCE_BASE) / "locales" /
                                    ("help_" + std::string(code) + ".html"));
        // Made anew for each language, as two languages may well share a letter.
        std::set<std::string> letters;
        for (const auto& [key, label] : pairs) {
            const std::string letter = texts.value(key, "");
            // A missing key reads as "" and stops the test here, before letter[0] is used below.
            ASSERT_EQ(letter.size(), 1u) << key;
            EXPECT_TRUE(letter[0] >= 'a' && letter[0] <= 'z') << key << ": " << letter;
            // A missing label reads as "", in which no letter is found, so it fails here too.
            EXPECT_GE(underline_index(texts.value(label, ""), letter), 0) << key;
            // insert reports false in second when an earlier shortcut already took the letter.
            EXPECT_TRUE(letters.insert(letter).second) << key << " repeats " << letter;
            // The help page shows capitals, so n is looked for as N. The arithmetic holds only for
            // a to z, the range checked above.
            const std::string listed = "<kbd>Alt</kbd>+<kbd>" +
                                       std::string(1, static_cast<char>(letter[0] - 'a' + 'A')) +
                                       "</kbd>";
            EXPECT_NE(help.find(listed), std::string::npos) << key << ": " << listed;
        }
    }
}

// The record window's letter: in its label, and in the help page.
TEST(ShortcutTexts, TheRecordWindowsLetterIsInItsLabelAndTheHelp) {
    for (const char* code : {"fr", "en", "de", "es"}) {
        SCOPED_TRACE(code);
        const auto base = std::filesystem::path(TOLVANE_TEST_RESOURCE_BASE) / "locales";
        const auto texts =
            nlohmann::json::parse(test_support::read_file(base / (std::string(code) + ".json")));
        const std::string help =
            test_support::read_file(base / ("help_" + std::string(code) + ".html"));
        // Checked apart from the main window's letters, so this test does not ask that it differ
        // from them.
        const std::string letter = texts.value("shortcut.record_export", "");
        ASSERT_EQ(letter.size(), 1u);
        EXPECT_GE(underline_index(texts.value("record.export", ""), letter), 0);
        EXPECT_NE(help.find("<kbd>Alt</kbd>+<kbd>" +
                            std::string(1, static_cast<char>(letter[0] - 'a' + 'A')) + "</kbd>"),
                  std::string::npos);
    }
}

// The practice window's own letters: in their labels (Next in both of its labels) and distinct.
TEST(ShortcutTexts, ThePracticeWindowsLettersAreDistinctAndInTheirLabels) {
    // One letter can serve several labels, and it has to occur in each, since the same button
    // changes its text.
    const std::pair<const char*, std::vector<const char*>> keys[] = {
        {"shortcut.next_puzzle", {"button.next_puzzle", "button.next_mistake"}},
        {"shortcut.difficulty", {"button.difficulty"}},
        {"shortcut.close_practice", {"button.close"}}};
    for (const char* code : {"fr", "en", "de", "es"}) {
        SCOPED_TRACE(code);
        const auto texts = nlohmann::json::parse(
            test_support::read_file(std::filesystem::path(TOLVANE_TEST_RESOURCE_BASE) / "locales" /
                                    (std::string(code) + ".json")));
        // Distinct among these three only; the main window's letters are not compared.
        std::set<std::string> letters;
        for (const auto& [key, labels] : keys) {
            const std::string letter = texts.value(key, "");
            ASSERT_EQ(letter.size(), 1u) << key;
            EXPECT_TRUE(letters.insert(letter).second) << key << " repeats " << letter;
            for (const char* label : labels) {
                // Before the grade's name, which changes.
                const std::string text = texts.value(label, "");
                // Only the text before the first brace is searched, so a letter found just inside
                // a placeholder does not count. Without a brace, find gives npos and substr keeps
                // the whole label.
                EXPECT_GE(underline_index(text.substr(0, text.find('{')), letter), 0) << label;
            }
        }
    }
}

}  // namespace
}  // namespace tolvane
