// The move history: its texts, and the window driven in a real Tk.

#include <gtest/gtest.h>

#include "preferences.hpp"
#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

const std::string G = "\U0001F7E2";  // the human's marker
const std::string R = "\U0001F534";  // the computer's marker
const std::string ARROW = "  \u2192  ";
const std::string END = "  \u25C4";

// One history line-up: first names who played moves[0], and the sides alternate from there, so the
// marker of each expected item follows from its index and from first.
struct MovesCase {
    const char* name;
    std::vector<int> moves;
    Player first;
    std::string expected;
};

TEST(HistoryText, ItemsLinesAndEndMarker) {
    // Each item is a marker, a space and the number right-aligned to two characters when no board
    // size is given: 2 becomes "  2", 12 becomes " 12", and 100 overflows to " 100". Four items
    // make a line and a fifth move starts a new one after "\n\n". The end marker follows the last
    // item alone, so eight moves give two full lines with no marker on the first and no empty line
    // at the end.
    const std::vector<MovesCase> cases = {
        {"no moves", {}, Player::HUMAN, ""},
        {"one move", {2}, Player::HUMAN, G + "  2" + END},
        {"computer starts", {2, 1}, Player::IA, R + "  2" + ARROW + G + "  1" + END},
        {"four moves fill one line",
         {2, 4, 12, 6},
         Player::HUMAN,
         G + "  2" + ARROW + R + "  4" + ARROW + G + " 12" + ARROW + R + "  6" + END},
        {"five moves wrap after an empty line",
         {2, 4, 12, 6, 3},
         Player::HUMAN,
         G + "  2" + ARROW + R + "  4" + ARROW + G + " 12" + ARROW + R + "  6" + "\n\n" + G +
             "  3" + END},
        {"eight moves: end marker on the second full line only",
         {2, 4, 8, 16, 1, 19, 1, 3},
         Player::IA,
         R + "  2" + ARROW + G + "  4" + ARROW + R + "  8" + ARROW + G + " 16" + "\n\n" + R +
             "  1" + ARROW + G + " 19" + ARROW + R + "  1" + ARROW + G + "  3" + END},
        {"100 takes three digits and no padding",
         {50, 100},
         Player::IA,
         R + " 50" + ARROW + G + " 100" + END},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history_moves_text(c.moves, c.first), c.expected) << c.name;
    }
}

// On the board of 100 every number takes three characters, so a line holding 100 is as long
// as the others and the columns stay aligned.
TEST(HistoryText, BoardOf100AlignsOnThreeCharacters) {
    // The third argument is the board size, which sets the padding for the whole text: on 100 a 5
    // takes two padding spaces plus the separating one. The 50 board below keeps the two-character
    // width.
    EXPECT_EQ(history_moves_text({50, 100, 5, 10}, Player::IA, 100),
              R + "  50" + ARROW + G + " 100" + ARROW + R + "   5" + ARROW + G + "  10" + END);
    EXPECT_EQ(history_moves_text({2, 4}, Player::HUMAN, 50), G + "  2" + ARROW + R + "  4" + END);
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (those of the form
    // 10xxxxxx). A marker takes four bytes and an arrow three, so byte lengths would not show
    // whether the columns line up.
    auto characters = [](const std::string& line) {
        std::size_t n = 0;
        for (unsigned char c : line) n += (c & 0xC0) != 0x80;
        return n;
    };
    // Twelve moves fill three lines: 2 4 8 16, then 32 64 1 97, then 1 100 50 25. The three-digit
    // number therefore lands on the last line, which is compared with lines that have none.
    const std::string text =
        history_moves_text({2, 4, 8, 16, 32, 64, 1, 97, 1, 100, 50, 25}, Player::HUMAN, 100);
    std::vector<std::size_t> lengths;
    // Splits the text at the empty lines. The <= lets a trailing empty piece be counted too, so a
    // stray separator at the end would make four lines, not three; the loop ends through the break
    // once no separator is left.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = text.find("\n\n", start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // The end marker adds three characters to the last line. Without taking it off, that line
        // would differ in length from the others even with aligned columns.
        if (line.size() > END.size() && line.compare(line.size() - END.size(), END.size(), END) == 0) {
            line.resize(line.size() - END.size());
        }
        lengths.push_back(characters(line));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // Stops the test here if the count is wrong, since the checks below index all three lengths.
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], lengths[1]);
    EXPECT_EQ(lengths[1], lengths[2]);  // the line with 100
}

// Zero moves show the bare number, one move takes the singular word and five the plural. The
// French expectation is put together from the catalogue's own texts, so it checks the layout of
// the title and not the wording of the translation.
TEST(HistoryText, TitleCountsMoves) {
    i18n().set_language("en");
    EXPECT_EQ(history_title(0), "History (0)");
    EXPECT_EQ(history_title(1), "History (1 move)");
    EXPECT_EQ(history_title(5), "History (5 moves)");
    i18n().set_language("fr");
    EXPECT_EQ(history_title(1),
              i18n().get("button.history") + " (1 " + i18n().get("history.move") + ")");
}

// The header words stay French in either language, while the players' names follow the current
// one, hence "You" and "AI" after set_language("en"). With no moves the text ends on the newline
// after the starter; with moves an empty line comes first and the last move has no newline after
// it.
TEST(HistoryText, CopiedTextHeaderAndNumberedMoves) {
    i18n().set_language("en");
    struct Case {
        const char* name;
        int grid;
        double time_budget;
        Player first;
        std::vector<int> moves;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"board 50 at 30 s, no moves: two header lines and one empty line",
         50,
         30.0,
         Player::HUMAN,
         {},
         "Partie Tolvane-U (grille 1-50, temps 30.0s)\nD\u00e9marr\u00e9e par : You\n"},
        {"computer first, sides alternate, no padding of numbers",
         100,
         10.0,
         Player::IA,
         {2, 100, 4},
         "Partie Tolvane-U (grille 1-100, temps 10.0s)\nD\u00e9marr\u00e9e par : AI\n\n"
         "1. AI: 2\n2. You: 100\n3. AI: 4"},
        {"a fractional thinking time stays as it is",
         20,
         7.5,
         Player::HUMAN,
         {2},
         "Partie Tolvane-U (grille 1-20, temps 7.5s)\nD\u00e9marr\u00e9e par : You\n\n"
         "1. You: 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history_copy_text(c.grid, c.time_budget, c.first, c.moves), c.expected) << c.name;
    }
    // A game at another level, with hints or take-backs, names them after the starter; the
    // defaults add nothing.
    EXPECT_EQ(history_copy_text(20, 5.0, Player::HUMAN, {2}, 2, 3, 1),
              "Partie Tolvane-U (grille 1-20, temps 5.0s)\nD\u00e9marr\u00e9e par : You\n"
              "Niveau : 2\nIndices : 3\nCoups repris : 1\n\n1. You: 2");
    // Level 4 with no hints and no take-backs gives the same text as leaving the three arguments
    // out, so a change to those defaults must be matched here.
    EXPECT_EQ(history_copy_text(20, 5.0, Player::HUMAN, {2}, 4, 0, 0),
              history_copy_text(20, 5.0, Player::HUMAN, {2}));
    // The language lives in the shared i18n() object and outlasts this test, so French is put back
    // for the tests that run after it.
    i18n().set_language("fr");
}

// The preferences file's rule for numbers (the knowledge files have theirs, where 1e15 is
// "1000000000000000.0"); the texts that show a thinking time follow the preferences.
TEST(HistoryText, ThinkingTimeKeepsAFractionOnWholeValues) {
    // A whole value keeps ".0" so that it still reads as a fraction, 30 giving "30.0", but a value
    // that prints with an exponent gets no such ending: 1e15 gives "1e+15".
    const std::vector<std::pair<double, std::string>> cases = {
        {30.0, "30.0"}, {5.0, "5.0"}, {0.1, "0.1"}, {7.25, "7.25"}, {0.0, "0.0"}, {1e15, "1e+15"}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(number_text(value), expected) << value;
}

using HistoryWindowTest = SideTest;

// No position has been set here. Both sides are checked, the pointer kept by the main window and
// Tk's own list of windows, because a window could exist in one without the other.
TEST_F(HistoryWindowTest, NothingOpensBeforeAnyGame) {
    ui->_open_history();
    EXPECT_EQ(ui->side_windows->history_window, nullptr);
    EXPECT_TRUE(toplevels(".history").empty());
}

TEST_F(HistoryWindowTest, ShowsMovesLiveAndTitlesWithTheCount) {
    set_position({2, 4, 12, 6}, Player::HUMAN);
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    // The widget paths are copied once and used again after the second set_position. Reading the
    // new text through the same path shows that the open window was updated in place and not
    // replaced by another.
    const std::string w = ui->side_windows->history_window->window;
    const std::string label = ui->side_windows->history_window->history_text;
    EXPECT_EQ(tk->call({"winfo", "class", w}), "Toplevel");
    EXPECT_EQ(cget(label, "-style"), "History.TLabel");
    EXPECT_EQ(text(label), history_moves_text({2, 4, 12, 6}, Player::HUMAN));
    EXPECT_EQ(tk->call({"wm", "title", w}), history_title(4));
    EXPECT_EQ(tk->call({"wm", "resizable", w}), "1 1");

    // The main window's display refresh carries every new move into the window.
    set_position({2, 4, 12, 6, 3}, Player::HUMAN);
    EXPECT_EQ(text(label), history_moves_text({2, 4, 12, 6, 3}, Player::HUMAN));
    EXPECT_EQ(tk->call({"wm", "title", w}), history_title(5));
}

// A long game scrolls inside the window: its buttons stay in view, the latest moves show.
TEST_F(HistoryWindowTest, SixtyMovesScrollAndTheButtonsStayVisible) {
    // Moves 41 to 100 make sixty items, or fifteen lines with fourteen empty ones between them,
    // which is taller than the window gives room for.
    std::vector<int> moves;
    for (int k = 41; k <= 100; ++k) moves.push_back(k);
    set_position(moves, Player::HUMAN, 100);
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    const std::string w = ui->side_windows->history_window->window;
    // Tk lays widgets out while it handles events. Sizes read before this would be those of a
    // window not yet drawn, so the measurements below depend on it.
    tk->update();
    pump(50);
    tk->update();
    // The root coordinates count from the corner of the screen, so widgets nested in different
    // frames can be compared with the window's edges directly.
    auto at = [this](const char* what, const std::string& path) {
        return std::stoi(tk->call({"winfo", what, path}));
    };
    const int bottom = at("rooty", w) + at("height", w);
    const int right = at("rootx", w) + at("width", w);
    for (const char* name : {"copy", "export", "close"}) {
        const std::string b = w + ".frame.buttons." + name;
        ASSERT_TRUE(mapped(b)) << name;
        EXPECT_LE(at("rooty", b) + at("height", b), bottom) << name;
        EXPECT_LE(at("rootx", b) + at("width", b), right) << name;
        // A widget squeezed out by its neighbours can be left one pixel high, and would then still
        // pass the two edge checks above.
        EXPECT_GT(at("height", b), 1) << name;
    }
    const std::string label = ui->side_windows->history_window->history_text;
    EXPECT_EQ(text(label), history_moves_text(moves, Player::HUMAN, 100));
    const std::string canvas = tk->call({"winfo", "parent", label});
    // The label is as tall as its whole text and sits inside the canvas, which shows only a part
    // of it. If this failed, the scroll checks below would prove nothing.
    EXPECT_GT(at("reqheight", label), at("height", canvas));  // more than one screenful
    // Scrolled to the end, where the latest move is.
    const std::vector<std::string> view = tk->call_list({canvas, "yview"});
    ASSERT_EQ(view.size(), 2u);
    EXPECT_GT(std::stod(view[0]), 0.0);
    EXPECT_EQ(std::stod(view[1]), 1.0);
    tk->call({canvas, "yview", "moveto", 0});
    EXPECT_EQ(std::stod(tk->call_list({canvas, "yview"})[0]), 0.0);
    // A shorter window still shows the buttons.
    tk->call({"wm", "geometry", w, "450x220"});
    tk->update();
    pump(50);
    tk->update();
    const std::string close = w + ".frame.buttons.close";
    // The window's bottom edge is measured again, since the value kept in bottom belongs to the
    // taller window.
    EXPECT_LE(at("rooty", close) + at("height", close), at("rooty", w) + at("height", w));
    EXPECT_GT(at("height", close), 1);
}

// An empty list of moves is still a position, so the window opens and says that there are no
// moves, unlike the case where no game has been set and nothing opens.
TEST_F(HistoryWindowTest, EmptyPositionShowsTheNoMovesText) {
    set_position({}, Player::IA);
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    EXPECT_EQ(text(ui->side_windows->history_window->history_text), T("history.no_moves"));
    EXPECT_EQ(tk->call({"wm", "title", ui->side_windows->history_window->window}), T("button.history") + " (0)");
}

TEST_F(HistoryWindowTest, ReopeningKeepsOneWindowAndReplacesADestroyedOne) {
    set_position({2}, Player::HUMAN);
    ui->_open_history();
    auto first = ui->side_windows->history_window;
    ui->_open_history();
    EXPECT_EQ(ui->side_windows->history_window, first);
    EXPECT_EQ(toplevels(".history").size(), 1u);

    // Destroyed behind the main window's back: the stale entry gives way to a new window.
    tk->call({"destroy", first->window});
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    // The window was destroyed through Tk, so no closing code ran and history_window still pointed
    // at the old entry. Opening again has to ask Tk whether the window exists; a test of the
    // pointer alone would leave the user with nothing.
    EXPECT_NE(ui->side_windows->history_window, first);
    EXPECT_TRUE(tk->window_exists(ui->side_windows->history_window->window));
    EXPECT_EQ(toplevels(".history").size(), 1u);
}

TEST_F(HistoryWindowTest, CloseButtonAndWindowManagerForgetTheWindow) {
    // Both ways of closing must end in the same state: the Tk window gone and the pointer cleared.
    // The second pass also shows that a new window can be opened after the first was closed.
    for (const bool by_window_manager : {false, true}) {
        set_position({2, 4}, Player::HUMAN);
        ui->_open_history();
        ASSERT_NE(ui->side_windows->history_window, nullptr);
        const std::string w = ui->side_windows->history_window->window;
        if (by_window_manager) {
            // What the window manager's close request runs.
            tk->call({tk->call({"wm", "protocol", w, "WM_DELETE_WINDOW"})});
        } else {
            tk->call({w + ".frame.buttons.close", "invoke"});
        }
        EXPECT_FALSE(tk->window_exists(w)) << by_window_manager;
        EXPECT_EQ(ui->side_windows->history_window, nullptr) << by_window_manager;
    }
}

TEST_F(HistoryWindowTest, CopyPutsTheGameOnTheClipboardAndStaysOnTopMeanwhile) {
    i18n().set_language("en");
    set_position({2, 4, 8}, Player::IA, 50, 30.0);
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    const std::string w = ui->side_windows->history_window->window;

    // Without a window manager the stay-on-top state cannot be read back: record the requests.
    std::vector<std::string> events;
    // The real command must be renamed before the replacement is defined, or it would be lost and
    // the forwarding below would have nothing to call.
    tk->call({"rename", "wm", "::side_test_wm"});
    tk->define_command("wm", [&](const Args& args) {
        // Only a request that sets the state has four arguments: "attributes", the window,
        // "-topmost" and the value. A query has no value and is not recorded.
        if (args.size() == 4 && args[0] == "attributes" && args[2] == "-topmost") {
            events.push_back("topmost " + args[3]);
        }
        // Each call goes on to the renamed command, recorded or not, so titles and geometry keep
        // working while the test listens.
        std::vector<Word> words{"::side_test_wm"};
        for (const auto& a : args) words.emplace_back(a);
        return tk->call(words);
    });
    // A real message box would wait for a click. This one answers at once and records the call
    // twice: in dialogs for its options, in events for its place among the stay-on-top requests.
    tk->define_command("tk_messageBox", [&](const Args& args) {
        dialogs.push_back({"tk_messageBox", args});
        events.push_back("box");
        return std::string("ok");
    });
    tk->call({w + ".frame.buttons.copy", "invoke"});

    EXPECT_EQ(tk->clipboard_get(),
              "Partie Tolvane-U (grille 1-50, temps 30.0s)\nD\u00e9marr\u00e9e par : AI\n\n"
              "1. AI: 2\n2. You: 4\n3. AI: 8");
    const auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].option("-parent"), w);
    EXPECT_EQ(boxes[0].option("-title"), T("history.copied_title"));
    EXPECT_EQ(boxes[0].option("-message"), T("history.copied"));
    // The window goes on top before the message and comes down after it. Comparing the whole list
    // also rules out an extra request or a second message.
    EXPECT_EQ(events, (std::vector<std::string>{"topmost 1", "box", "topmost 0"}));
}

TEST_F(HistoryWindowTest, CopyWithoutAPositionDoesNothing) {
    tk->clipboard_set("before");
    // Built directly, because _open_history opens nothing while there is no position. Copying must
    // then leave both the clipboard and the screen as they were.
    HistoryWindow window(*ui->side_windows, ui->game);  // a controller that has no position yet
    EXPECT_EQ(text(window.history_text), T("history.no_moves"));
    window.copy_history();
    EXPECT_EQ(tk->clipboard_get(), "before");
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
    window.on_close();
}

TEST_F(HistoryWindowTest, ClosingDuringTheCopiedMessageIsHarmless) {
    set_position({2, 4}, Player::HUMAN);
    ui->_open_history();
    // The path is copied because the history window is dropped while its own copy command is still
    // running; afterwards there is no entry left to read it from.
    const std::string w = ui->side_windows->history_window->window;
    // The game ends while the message is up: the main window drops the history window.
    tk->define_command("tk_messageBox", [&](const Args&) {
        // Runs inside copy_history, which is waiting for the message to return. When it resumes,
        // its window is gone, so what it does after the message must cope with that; an error
        // there would show up in background_errors.
        ui->_new_game();
        return std::string("ok");
    });
    tk->call({w + ".frame.buttons.copy", "invoke"});
    EXPECT_FALSE(tk->window_exists(w));
    EXPECT_EQ(ui->side_windows->history_window, nullptr);
    EXPECT_TRUE(background_errors.empty());
}

TEST_F(HistoryWindowTest, ExportButtonOpensTheMainWindowsExportDialog) {
    set_position({2, 4}, Player::HUMAN);
    ui->_open_history();
    tk->call({ui->side_windows->history_window->window + ".frame.buttons.export", "invoke"});
    const auto dialogs_open = toplevels(".export");
    ASSERT_EQ(dialogs_open.size(), 1u);
    // The dialog belongs to the main window "." even though the button pressed is in the history
    // window.
    EXPECT_EQ(tk->call({"wm", "transient", dialogs_open[0]}), ".");
}

TEST_F(HistoryWindowTest, LanguageChangeRetitlesAndRefreshes) {
    set_position({2, 4, 6}, Player::HUMAN);
    ui->_open_history();
    const std::string w = ui->side_windows->history_window->window;
    // Changing the language alone is not what the test relies on: _refresh_ui then carries it into
    // the window that is already open.
    i18n().set_language("en");
    ui->_refresh_ui();
    EXPECT_EQ(tk->call({"wm", "title", w}), "History (3 moves)");
}

}  // namespace
}  // namespace tolvane::testing
