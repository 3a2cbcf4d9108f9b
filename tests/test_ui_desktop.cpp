// The main window on a screen of its own (tests/ui_desktop.sh starts a private Xvfb of a given
// size and density for it): every number of every board inside the work area, a whole game
// played with the keyboard only through xdotool, Tk's own dialogs in the game's language.
// Skipped on a shared display, where other tests would take the keyboard focus away.
//
// TOLVANE_DESKTOP_SHOTS=<dir> also writes pictures of the screen (ImageMagick's "import").

#include <gtest/gtest.h>
// gtest before Xlib, whose None macro it cannot take.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <stdlib.h>

#include <iostream>

#include "side_windows.hpp"
#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

int number(const std::string& text) { return std::stoi(text); }

class Desktop : public WindowTest {
protected:
    void SetUp() override {
        if (getenv("TOLVANE_PRIVATE_DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs a display of its own: run through tests/ui_desktop.sh";
        }
        WindowTest::SetUp();
        tk->call({"interp", "bgerror", "", Word::list({"::tolvane::bgerror"})});
    }

    int winfo(const char* what, const std::string& path) {
        return number(tk->call({"winfo", what, path}));
    }

    // Starts the program's window as main does, and waits until it is on the screen.
    void show_window() {
        tk->call({"wm", "withdraw", "."});
        start_ui();
        // Pictures for the documentation are in English.
        if (getenv("TOLVANE_DESKTOP_SHOTS") != nullptr) {
            choose(ui->lang_combo, ui->lang_var, language_name("en"));
        }
        centre_window(*tk);
        ASSERT_TRUE(pump_until([this] { return mapped("."); }, 5000));
        settle();
    }

    // Lets the window's moves and size changes reach the X server and come back.
    void settle() {
        tk->update();
        pump(60);
        tk->update();
    }

    // Every board button, and the window with its menu bar, inside `area`.
    void expect_inside(const TkApp::Area& area, const std::string& what) {
        settle();
        const int top = winfo("rooty", ".") - menu_height();
        EXPECT_GE(top, area.y) << what;
        EXPECT_GE(winfo("rootx", "."), area.x) << what;
        EXPECT_LE(winfo("rootx", ".") + winfo("width", "."), area.x + area.width) << what;
        EXPECT_LE(winfo("rooty", ".") + winfo("height", "."), area.y + area.height) << what;
        int outside = 0;
        for (std::size_t k = 1; k <= ui->board.buttons.size(); ++k) {
            const std::string& b = ui->board.buttons[k - 1];
            const int x = winfo("rootx", b), y = winfo("rooty", b);
            const int w = winfo("width", b), h = winfo("height", b);
            const bool in = x >= area.x && y >= area.y && x + w <= area.x + area.width &&
                            y + h <= area.y + area.height && w > 1 && h > 1;
            if (!in && outside++ < 3) {
                ADD_FAILURE() << what << ": number " << k << " at " << x << "," << y << " size "
                              << w << "x" << h;
            }
        }
        EXPECT_EQ(outside, 0) << what;
        std::cout << "  " << what << ": window at " << winfo("rootx", ".") << "," << top << ", "
                  << winfo("width", ".") << "x" << (winfo("height", ".") + menu_height())
                  << " with the menu bar, board " << ui->board.style("Number") << std::endl;
    }

    int menu_height() {
        // The menu bar is drawn by a clone of the menu, just above ".".
        for (const std::string& child : tk->call_list({"winfo", "children", "."})) {
            if (child.find('#') != std::string::npos &&
                tk->call({"winfo", "class", child}) == "Menu") {
                return winfo("height", child);
            }
        }
        return 0;
    }

    // Runs xdotool with these keys into the focused window while the events are processed.
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> words{"xdotool", "key", "--delay", "30"};
        words.insert(words.end(), names.begin(), names.end());
        ASSERT_TRUE(run_program(std::move(words), 10000));
        pump(50);
    }

    void shoot(const std::string& name) {
        const char* dir = getenv("TOLVANE_DESKTOP_SHOTS");
        if (dir == nullptr) return;
        settle();
        pump(300);
        ASSERT_TRUE(run_program({"import", "-window", "root", (fs::path(dir) / name).string()}));
    }

    bool human_to_move() {
        auto f = ui->game->locked();
        return f->game_in_progress && f->state && f->state->current_player() == Player::HUMAN;
    }
};

// Sets or removes the desktop's work area on the root window, as a desktop with panels does.
void set_work_area(const std::optional<TkApp::Area>& area) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Atom atom = XInternAtom(d, "_NET_WORKAREA", False);
    if (area) {
        const long values[4] = {area->x, area->y, area->width, area->height};
        XChangeProperty(d, DefaultRootWindow(d), atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 4);
    } else {
        XDeleteProperty(d, DefaultRootWindow(d), atom);
    }
    XSync(d, False);
    XCloseDisplay(d);
}

// Every board on this screen, during a game (settings hidden) and between games (settings
// shown, the board of the resigned game left on screen): no number out of reach.
TEST_F(Desktop, EveryNumberOfEveryBoardLiesInsideTheScreen) {
    show_window();
    const TkApp::Area screen = tk->work_area();
    EXPECT_EQ(screen.width, winfo("screenwidth", "."));
    std::cout << "screen " << screen.width << "x" << screen.height << ", tk scaling "
              << tk->call({"tk", "scaling"}) << ", pixel scale " << ui->pixel_scale << std::endl;
    // Where the layouts fit as they are, they stay as they are.
    const bool roomy = screen.height >= 1080 * ui->pixel_scale;
    for (int n : {20, 30, 40, 50, 100}) {
        SCOPED_TRACE(n);
        choose(ui->grid_combo, ui->grid_size_var, std::to_string(n));
        start_human_game();
        expect_inside(screen, "board " + std::to_string(n) + " during a game");
        if (roomy) {
            EXPECT_EQ(ui->board.style("Number"),
                      "Number" + std::to_string(board_layout(n).font_size) + ".TButton");
        }
        if (n == 100 && screen.width == 1366) shoot("board100-1366x768.png");
        message_box_answers = {"yes", "no"};
        tk->call({ui->resign_button, "invoke"});
        ASSERT_FALSE(fields().game_in_progress);
        ASSERT_EQ(ui->board.buttons.size(), static_cast<std::size_t>(n));
        expect_inside(screen, "board " + std::to_string(n) + " between games");
        if (n == 100 && screen.width == 1366) shoot("board100-1366x768-between-games.png");
        if (roomy) {
            EXPECT_EQ(ui->board.squeeze, 0);
        }
    }
}

// A desktop with a top bar and a dock: the window keeps off both.
TEST_F(Desktop, PanelsOfTheDesktopAreKeptClear) {
    const int sw = [] {
        Display* d = XOpenDisplay(nullptr);
        const int w = d != nullptr ? DisplayWidth(d, DefaultScreen(d)) : 0;
        if (d != nullptr) XCloseDisplay(d);
        return w;
    }();
    const int sh = [] {
        Display* d = XOpenDisplay(nullptr);
        const int h = d != nullptr ? DisplayHeight(d, DefaultScreen(d)) : 0;
        if (d != nullptr) XCloseDisplay(d);
        return h;
    }();
    const TkApp::Area area{0, 32, sw, sh - 32 - 48};
    set_work_area(area);
    struct Restore {
        ~Restore() { set_work_area(std::nullopt); }
    } restore;
    show_window();
    const TkApp::Area seen = tk->work_area();
    EXPECT_EQ(seen.y, 32);
    EXPECT_EQ(seen.height, sh - 80);
    for (int n : {50, 100}) {
        choose(ui->grid_combo, ui->grid_size_var, std::to_string(n));
        start_human_game();
        expect_inside(seen, "board " + std::to_string(n) + " with panels, during a game");
        message_box_answers = {"yes", "no"};
        tk->call({ui->resign_button, "invoke"});
        expect_inside(seen, "board " + std::to_string(n) + " with panels, between games");
    }
}

// The whole game through the keyboard: Alt and the underlined letter start it, the player's
// numbers are typed (on the main row or the keypad) and confirmed with Return or Enter, the
// result question is answered with the keyboard too.
TEST_F(Desktop, AWholeGameOnBoard20WithTheKeyboardOnly) {
    show_window();
    tk->call({"focus", "-force", "."});
    pump(50);
    {
        auto f = ui->game->locked();
        f->first_player = Player::IA;  // the next game is opened by the player
    }
    tk->set_var(ui->time_budget_var, "5s");
    const std::string letter = T("shortcut.new_game");
    keys({"alt+" + letter});
    ASSERT_TRUE(fields().game_in_progress) << "Alt+" << letter << " started no game";
    ASSERT_EQ(ui->board.buttons.size(), 20u);

    int typed_moves = 0;
    bool keypad = false;
    std::vector<std::string> typed_text;
    while (fields().game_in_progress) {
        ASSERT_TRUE(
            pump_until([this] { return human_to_move() || !fields().game_in_progress; }, 30000));
        if (!fields().game_in_progress) break;
        const GameFields g = fields();
        const std::vector<int> legal = g.state->get_all_legal_moves();
        ASSERT_FALSE(legal.empty());
        // The largest legal number: two digits whenever there is one.
        const int move = legal.back();
        std::vector<std::string> names;
        for (char c : std::to_string(move)) {
            names.push_back(keypad ? std::string("KP_") + c : std::string(1, c));
        }
        keys(names);
        typed_text.push_back(text(ui->turn_label));
        if (typed_moves == 2) shoot("keyboard-game.png");
        keys({keypad ? "KP_Enter" : "Return"});
        keypad = !keypad;
        const std::vector<int> played = fields().state->moves();
        ASSERT_EQ(played.size(), g.state->moves().size() + 1) << "typed " << move;
        EXPECT_EQ(played.back(), move);
        ++typed_moves;
    }
    EXPECT_GE(typed_moves, 1);
    for (const std::string& line : typed_text) {
        EXPECT_NE(line.find(T("game.your_turn")), std::string::npos) << line;
        EXPECT_NE(line.find("\u2328"), std::string::npos) << line;
    }
    // The result question comes 2 s after the last move.
    ASSERT_TRUE(pump_until([this] { return !calls_of("tk_messageBox").empty(); }, 10000));
    const std::string title = calls_of("tk_messageBox").back().option("-title");
    EXPECT_TRUE(title == T("victory.title") || title == T("defeat.title")) << title;
    EXPECT_EQ(fields().score.ia + fields().score.human, 1);

    // The other shortcuts: the history of the game just played, then the menu's help and quit
    // through Tk's menu bar traversal.
    ASSERT_TRUE(pump_until([this] { return ui->board.buttons.empty(); }, 5000));  // board torn down
    keys({"alt+" + T("shortcut.history")});
    EXPECT_NE(ui->side_windows->history_window, nullptr);
    tk->call({"focus", "-force", "."});
    pump(50);
    keys({"alt+" + T("shortcut.help")});
    EXPECT_FALSE(calls_of("open_external").empty()) << "Alt+" << T("shortcut.help");
    // Quit closes the window as the window manager's close does.
    keys({"alt+" + T("shortcut.quit")});
    EXPECT_FALSE(tk->root_exists()) << "Alt+" << T("shortcut.quit");
}

// Tk's own message boxes, with their real buttons, in the game's language.
TEST_F(Desktop, MessageBoxButtonsSpeakTheGamesLanguage) {
    show_window();
    // The real dialog instead of the fixture's fake.
    tk->define_command("tk_messageBox", [this](const Args& args) {
        std::vector<Word> words{"::tk::MessageBox"};
        for (const std::string& a : args) words.emplace_back(a);
        return tk->call(words);
    });
    struct Case {
        const char* code;
        const char* yes;
        const char* no;
        const char* cancel;
    };
    for (const Case& c :
         {Case{"fr", "Oui", "Non", "Annuler"}, Case{"de", "Ja", "Nein", "Abbruch"},
          Case{"es", "S\u00ed", "No", "Cancelar"}, Case{"en", "Yes", "No", "Cancel"}}) {
        SCOPED_TRACE(c.code);
        choose(ui->lang_combo, ui->lang_var, language_name(c.code));
        ASSERT_EQ(i18n().current_lang, c.code);
        std::string yes, no;
        tk->after(200, [&] {
            const std::string box = ".__tk__messagebox";
            if (!tk->window_exists(box)) return;
            yes = tk->call({box + ".yes", "cget", "-text"});
            no = tk->call({box + ".no", "cget", "-text"});
            tk->call({box + ".no", "invoke"});
        });
        EXPECT_FALSE(tk->ask_yes_no(T("resign.title"), T("resign.message")));
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(no, c.no);
        // The save-file dialog takes its texts from the same catalogue.
        EXPECT_EQ(tk->call({"namespace", "eval", "::tk", Word::list({"::msgcat::mc", "Cancel"})}),
                  c.cancel);
    }
}

// A dense screen: paddings grow with the fonts, and the window still fits.
TEST_F(Desktop, PaddingsFollowTheScreensDensity) {
    show_window();
    const double scaling = std::stod(tk->call({"tk", "scaling"}));
    const int scale = pixel_scale(scaling);
    EXPECT_EQ(ui->pixel_scale, scale);
    EXPECT_EQ(tk->call({ui->main_frame, "cget", "-padding"}), std::to_string(15 * scale));
    EXPECT_EQ(tk->call({"ttk::style", "lookup", "Number8.TButton", "-padding"}),
              std::to_string(8 * scale) + " " + std::to_string(8 * scale));
    choose(ui->grid_combo, ui->grid_size_var, "50");
    start_human_game();
    expect_inside(tk->work_area(), "board 50 at tk scaling " + tk->call({"tk", "scaling"}));
    ui->_open_history();
    ASSERT_NE(ui->side_windows->history_window, nullptr);
    tk->update();
    EXPECT_GE(winfo("width", ui->side_windows->history_window->window), 450 * scale);
    if (scale > 1) shoot("hidpi-board50.png");
}

}  // namespace
}  // namespace tolvane::testing
