// The main window: first start, stored settings, language switch, centring, the boards and
// the information lines, driven through Tcl on a real Tk.

#include <nlohmann/json.hpp>

#include "window_fixture.hpp"

namespace tolvane {
namespace {

// `text` with its "{n}" filled in.
std::string fill_n(std::string text, int n) {
    // A text without "{n}" makes find return npos, and replace then throws std::out_of_range, so a
    // translation that lacks the slot fails the test that uses it. Just the first "{n}" is filled:
    // "and {n} more" with 6 becomes "and 6 more".
    return text.replace(text.find("{n}"), 3, std::to_string(n));
}

using testing::read_file;
using testing::WindowTest;
using testing::write_file;

using MainWindow = WindowTest;

// Expected words are looked up with T() in the language in force, so the test does not depend on
// the wording of a translation. Nothing here starts a game, which is why the board, the turn line
// and the history must all still be empty.
TEST_F(MainWindow, FirstStartWithoutPreferences) {
    start_ui();
    EXPECT_EQ(var(ui->lang_var), language_name("fr"));
    // The comparison above would also hold if both sides were empty, as with a missing display
    // name, so emptiness is ruled out separately.
    EXPECT_FALSE(var(ui->lang_var).empty());
    EXPECT_EQ(var(ui->grid_size_var), "20");
    EXPECT_EQ(var(ui->time_budget_var), "10s");
    EXPECT_EQ(tk->call({ui->player_entry, "get"}), T("player.default"));
    EXPECT_EQ(var(ui->beginner_mode_var), "0");
    EXPECT_TRUE(instate(ui->resign_button, "disabled"));
    EXPECT_TRUE(instate(ui->history_button, "disabled"));
    EXPECT_FALSE(instate(ui->new_game_button, "disabled"));
    EXPECT_EQ(text(ui->history_button), T("button.history") + " (0)");
    EXPECT_EQ(text(ui->info_label), T("game.click_new_game"));
    EXPECT_EQ(text(ui->turn_label), "");
    EXPECT_EQ(text(ui->score_label), T("score.label") + " : " + Score{}.display_text());
    // The board can be seen in three places: the children of its container, the list of buttons
    // and the optional frame. All three have to agree that there is none before the first game.
    EXPECT_EQ(tk->call({"winfo", "children", ui->grid_container}), "");
    EXPECT_TRUE(ui->board.buttons.empty());
    EXPECT_FALSE(ui->board.frame.has_value());
    EXPECT_EQ(tk->call({"wm", "title", "."}), T("app.title"));
    EXPECT_EQ(tk->call({"wm", "resizable", "."}), "0 0");
    EXPECT_EQ(tk->call({"ttk::style", "theme", "use"}), "clam");
    EXPECT_FALSE(std::filesystem::exists(prefs_file));  // nothing is saved at start-up
}

TEST_F(MainWindow, WidgetTreeAndMenu) {
    start_ui();
    // Tk lists pack slaves in packing order, so comparing whole vectors checks the order down the
    // window as well as the presence of each part. The board's container stands before the score
    // line here; after a game has built a board it comes last, as BoardLayouts checks.
    const std::vector<std::string> packed = tk->call_list({"pack", "slaves", ui->main_frame});
    EXPECT_EQ(packed,
              (std::vector<std::string>{ui->config_frame, ui->actions_frame, ui->study_frame,
                                        ui->info_label, ui->turn_label, ui->grid_container,
                                        ui->score_label}));
    EXPECT_EQ(tk->call({ui->lang_combo, "cget", "-state"}), "readonly");
    EXPECT_EQ(tk->call({ui->grid_combo, "cget", "-values"}), "20 30 40 50 100");
    EXPECT_EQ(tk->call({ui->time_combo, "cget", "-values"}), "5s 10s 30s");
    EXPECT_EQ(text(ui->beginner_info), "\u2139\uFE0F");
    EXPECT_EQ(cget(ui->beginner_info, "-cursor"), "hand2");
    EXPECT_EQ(cget(ui->history_button, "-width"), "18");

    const std::string menu = tk->call({".", "cget", "-menu"});
    EXPECT_EQ(menu, ui->menu_bar);
    // Menu indices start at 0, so an end of 5 means six entries. A tear-off entry would take index
    // 0 and push the others down by one, which the type and label checks below would also notice.
    EXPECT_EQ(tk->call({menu, "index", "end"}), "5");
    // The game's own entries, then Quit, last.
    const char* keys[] = {"menu.record",   "menu.puzzles", "menu.mistakes",
                          "menu.ai_stats", "menu.help",    "menu.quit"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tk->call({menu, "type", i}), "command");
        EXPECT_EQ(tk->call({menu, "entrycget", i, "-label"}), T(keys[i]));
    }
    // The information sign explains beginner mode.
    tk->call({"event", "generate", ui->beginner_info, "<Button-1>"});
    // The lines below read the last recorded dialog, so the test has to stop here if no box was
    // opened.
    ASSERT_EQ(calls_of("tk_messageBox").size(), 1u);
    EXPECT_EQ(dialogs.back().option("-title"), T("config.beginner"));
    EXPECT_EQ(dialogs.back().option("-message"), T("config.beginner_tooltip"));
}

TEST_F(MainWindow, NamedStyles) {
    start_ui();
    auto lookup = [this](const std::string& style, const std::string& option) {
        return tk->call({"ttk::style", "lookup", style, option});
    };
    // Given a style and an option but no value, ttk::style map reports the state map and changes
    // nothing. lookup above gives the value for the normal state, so the two together cover a
    // style's plain and state-dependent looks.
    auto map_of = [this](const std::string& style, const std::string& option) {
        return tk->call({"ttk::style", "map", style, option});
    };
    EXPECT_EQ(lookup("Game.TFrame", "-background"), "#2C3E50");
    EXPECT_EQ(lookup("Title.TLabel", "-font"), "Arial 12 bold");
    EXPECT_EQ(lookup("Info.TLabel", "-foreground"), "#95A5A6");
    EXPECT_EQ(lookup("Score.TLabel", "-padding"), "10");
    EXPECT_EQ(lookup("History.TLabel", "-font"), "Courier 10");
    struct Case {
        int f;
        std::string played_padding, playable_padding;
    };
    // One case per font size, because the padding depends on it: size 6 has the tightest buttons,
    // and size 9 has a smaller playable padding than 8 or 11. The size is part of the style name,
    // so 6 leads to "Played6.TButton", "Number6.TButton" and "Playable6.TButton".
    for (const Case& c : {Case{6, "2 2", "3 3"}, Case{8, "3 3", "6 6"}, Case{9, "3 3", "4 4"},
                          Case{11, "3 3", "6 6"}, Case{12, "3 3", "6 6"}}) {
        SCOPED_TRACE(c.f);
        const std::string f = std::to_string(c.f);
        EXPECT_EQ(lookup("Played" + f + ".TButton", "-font"), "Arial " + f);
        EXPECT_EQ(lookup("Played" + f + ".TButton", "-padding"), c.played_padding);
        // The padding "2 2" is a list of its own, so as one element of the state map Tcl returns
        // it in braces: "disabled {2 2}".
        EXPECT_EQ(map_of("Played" + f + ".TButton", "-padding"),
                  "disabled {" + c.played_padding + "}");
        EXPECT_EQ(map_of("Played" + f + ".TButton", "-relief"), "disabled flat");
        EXPECT_EQ(lookup("Number" + f + ".TButton", "-font"), "Arial " + f + " bold");
        EXPECT_EQ(lookup("Number" + f + ".TButton", "-padding"), "8 8");
        // A state map reads as pairs of state and value: white when active, white when pressed. A
        // "!" before a state, as in "!disabled 1" below, means the state is not set.
        EXPECT_EQ(map_of("Number" + f + ".TButton", "-background"), "active white pressed white");
        EXPECT_EQ(map_of("Number" + f + ".TButton", "-borderwidth"), "!disabled 1");
        EXPECT_EQ(lookup("Playable" + f + ".TButton", "-padding"), c.playable_padding);
        EXPECT_EQ(lookup("Playable" + f + ".TButton", "-background"), "#FF8C00");
        EXPECT_EQ(map_of("Playable" + f + ".TButton", "-background"),
                  "active #FFA500 pressed #FFA500");
        EXPECT_EQ(map_of("Playable" + f + ".TButton", "-borderwidth"), "!disabled 3");
    }
}

TEST_F(MainWindow, StoredPreferencesThatCannotBeUsedFallBack) {
    // Each case holds the raw text of a preferences file and what must come of it: the texts shown
    // in the two boxes and the number of seconds the game uses.
    struct Case {
        std::string file;
        std::string grid, time;
        double budget;
    };
    // A bad value normally costs only its own setting. The row with 1e400 is different: the number
    // does not fit a double, the JSON parser refuses the whole text, and the valid board 30 is
    // lost with it. 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit
    // integer holds, so it is read as a floating-point number and, like 30.0, is not taken as a
    // board size.
    const Case cases[] = {
        {R"({"last_grid": 30, "last_time_budget": 5})", "30", "5s", 5.0},
        {R"({"last_grid": 100, "last_time_budget": 10.0})", "100", "10.0s", 10.0},
        {R"({"last_time_budget": 2.5})", "20", "2.5s", 2.5},
        {R"({"last_grid": 25})", "20", "10s", 10.0},
        {R"({"last_grid": "30"})", "20", "10s", 10.0},
        {R"({"last_grid": 30.0})", "20", "10s", 10.0},
        {R"({"last_grid": null, "last_time_budget": null})", "20", "10s", 10.0},
        {R"({"last_time_budget": "abc"})", "20", "10s", 10.0},
        {R"({"last_time_budget": "10s"})", "20", "10s", 10.0},
        {R"({"last_time_budget": -5})", "20", "10s", 10.0},
        {R"({"last_time_budget": 0})", "20", "10s", 10.0},
        {R"({"last_time_budget": true})", "20", "10s", 10.0},
        {R"({"last_time_budget": [10]})", "20", "10s", 10.0},
        // Usable: from a tenth of a second to an hour.
        {R"({"last_time_budget": 0.1})", "20", "0.1s", 0.1},
        {R"({"last_time_budget": 3600})", "20", "3600s", 3600.0},
        {R"({"last_time_budget": 3600.5})", "20", "10s", 10.0},
        {R"({"last_time_budget": 0.05})", "20", "10s", 10.0},
        {R"({"last_time_budget": 1e-300})", "20", "10s", 10.0},
        {R"({"last_time_budget": 1e308})", "20", "10s", 10.0},
        {R"({"last_time_budget": -1e308})", "20", "10s", 10.0},
        {R"({"last_grid": 30, "last_time_budget": 1e400})", "20", "10s", 10.0},
        {R"({"last_grid": 18446744073709551616})", "20", "10s", 10.0},
        {R"([1, 2])", "20", "10s", 10.0},
        {R"({"last_grid": )", "20", "10s", 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file has to be in place before the restart, since the new window takes its settings
        // from it.
        write_file(prefs_file, c.file);
        restart();
        EXPECT_EQ(var(ui->grid_size_var), c.grid);
        EXPECT_EQ(var(ui->time_budget_var), c.time);
        // The box text and the game's own field are separate values, so both are checked; a
        // fallback that reached just one of them would show one setting and play with another.
        EXPECT_EQ(fields().grid_size, std::stoi(c.grid));
        EXPECT_DOUBLE_EQ(fields().time_budget, c.budget);
    }
}

TEST_F(MainWindow, StoredNamesAndLanguages) {
    struct Case {
        std::string file;
        std::string name;  // "" with default_name: the default name
        bool default_name;
        std::string lang;
    };
    // An empty string is a valid name and stays empty, while 42 is no string and gives way to the
    // default. The long names show a limit of 256 bytes, not characters: "é" takes two bytes in
    // UTF-8, so 255 letters plus "é" make 257 and the whole "é" is dropped, leaving 255, while 254
    // letters plus "é" make exactly 256 and are kept.
    const Case cases[] = {
        {R"({"player_name": 42})", "", true, "fr"},
        {R"({"player_name": ""})", "", false, "fr"},
        {R"({"player_name": "Zoë"})", "Zoë", false, "fr"},
        {R"({"language": 7})", "", true, "fr"},
        {R"({"language": "xx"})", "", true, "fr"},
        {R"({"language": "en"})", "", true, "en"},
        // Over-long names are cut, between two characters.
        {"{\"player_name\": \"" + std::string(100000, 'n') + "\"}", std::string(256, 'n'), false,
         "fr"},
        {"{\"player_name\": \"" + std::string(255, 'n') + "\u00e9\"}", std::string(255, 'n'),
         false, "fr"},
        {"{\"player_name\": \"" + std::string(254, 'n') + "\u00e9\"}",
         std::string(254, 'n') + "\u00e9", false, "fr"},
    };
    for (const Case& c : cases) {
        // One case holds a name of 100000 letters, so the trace shows just the start of the file.
        SCOPED_TRACE(c.file.substr(0, 80));
        // The language is shared by the whole process. The case that stores "en" would otherwise
        // leave English behind for the cases after it, which expect French.
        i18n().set_language("fr");
        write_file(prefs_file, c.file);
        restart();
        EXPECT_EQ(i18n().current_lang, c.lang);
        EXPECT_EQ(var(ui->lang_var), language_name(c.lang));
        // A missing name is filled in by loading, before the stored language applies.
        const std::string expected =
            c.default_name ? i18n().get("player.default", std::string("fr")) : c.name;
        // For the file that stores just "en", this means the French default name in a window that
        // speaks English.
        EXPECT_EQ(var(ui->player_name_var), expected);
    }
}

// The thinking time starts as the whole number 10 and is shown as "10s". Starting a game reads it
// back from the box as a double, so the file then holds 10.0 and the next start shows "10.0s". The
// test pins each of these stages, because the text changes while the value stays the same.
TEST_F(MainWindow, TenPointZeroAfterOneGame) {
    start_ui();
    start_human_game();
    // An ordered_json keeps the keys in the order of the file; the plain json type would sort them
    // by name, and the order check below would then say nothing about what was written.
    const auto saved = nlohmann::ordered_json::parse(read_file(prefs_file));
    ASSERT_TRUE(saved["last_time_budget"].is_number_float());
    EXPECT_EQ(saved["last_time_budget"].dump(), "10.0");
    EXPECT_EQ(saved["last_grid"].dump(), "20");
    std::vector<std::string> keys;
    for (const auto& [k, v] : saved.items()) keys.push_back(k);
    // The level comes after the four settings it joined, the spoken game after it.
    EXPECT_EQ(keys, (std::vector<std::string>{"language", "player_name", "last_grid",
                                              "last_time_budget", "level", "speak"}));
    // No level was chosen in this test, so this is the default level, written to the file along
    // with the rest.
    EXPECT_EQ(saved["level"], 4);

    restart();
    EXPECT_EQ(var(ui->time_budget_var), "10.0s");
    start_human_game();
    // "10.0s" has to be read back as the same ten seconds, or the setting would drift from one
    // game to the next.
    EXPECT_DOUBLE_EQ(fields().time_budget, 10.0);
}

// The level box: a file from before levels plays at level 4, a stored level comes back, the
// choice reaches the game and the file; hint and take-back act on the human's turn only.
// A first start speaks the desktop's language when the game has it (LC_ALL, then LC_MESSAGES,
// then LANG, the first one set deciding), else French; a preferences file always wins.
TEST_F(MainWindow, AFirstStartSpeaksTheDesktopsLanguage) {
    // A null pointer stands for an unset variable and "" for one that is set but empty. The two
    // differ for the process, yet an empty one does not decide: with both LC variables empty, LANG
    // gives "en".
    struct Case {
        const char* file;  // none: no preferences file yet
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* expected;
    };
    // "ES_es@euro" shows that upper case and a suffix do not matter. "C" in LC_ALL does decide,
    // but names no language of the game, so the result is French even though LANG asks for German.
    // In the last row the file says nothing about a language, and its mere presence still keeps
    // the desktop's German out.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "en_GB.UTF-8", "de"},
        {nullptr, nullptr, "es_ES.UTF-8", "en_GB.UTF-8", "es"},
        {nullptr, "", "", "en_GB.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, nullptr, "ES_es@euro", "es"},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "fr"},
        {nullptr, "C", nullptr, "de_DE.UTF-8", "fr"},  // the first one set decides
        {nullptr, nullptr, nullptr, nullptr, "fr"},
        {R"({"language": "fr"})", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {R"({"language": "es"})", "en_US.UTF-8", nullptr, nullptr, "es"},
        {R"({"last_grid": 30})", nullptr, nullptr, "de_DE.UTF-8", "fr"},
    };
    // Each variable is either set or removed for every case, so nothing from the surrounding shell
    // or from the case before can decide the result. The 1 lets setenv replace a value already
    // there.
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "no file") + " LC_ALL=" +
                     (c.lc_all ? c.lc_all : "-") + " LC_MESSAGES=" +
                     (c.lc_messages ? c.lc_messages : "-") + " LANG=" + (c.lang ? c.lang : "-"));
        std::error_code ec;
        // A file left by an earlier restart would win over the environment, so it is removed
        // before each case.
        std::filesystem::remove(prefs_file, ec);
        if (c.file != nullptr) write_file(prefs_file, c.file);
        set("LC_ALL", c.lc_all);
        set("LC_MESSAGES", c.lc_messages);
        set("LANG", c.lang);
        // Starting from French shows that a "de" or "es" comes from this case's environment or
        // file and not from the language the previous case left in force.
        i18n().set_language("fr");
        restart();
        EXPECT_EQ(i18n().current_lang, c.expected);
        EXPECT_EQ(var(ui->lang_var), language_name(c.expected));
        // The default name of the language the window speaks.
        if (c.file == nullptr) {
            // Here the name follows the desktop's language, such as the German default for de_DE.
            // That differs from a language read from a file, where the default name was filled in
            // before the language changed.
            EXPECT_EQ(var(ui->player_name_var), T("player.default"));
        }
    }
    // The environment belongs to the process, so later tests would otherwise start with the values
    // of the last case.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
}

TEST_F(MainWindow, LevelHintAndTakeBack) {
    struct Case {
        const char* stored;
        int level;
    };
    // Only a whole number within the range of levels is taken: 2 is kept, while 9, the string "2"
    // and 1.5 each end at level 4, as does a file without a level.
    for (const Case& c : {Case{"{}", 4}, Case{R"({"level": 2})", 2}, Case{R"({"level": 9})", 4},
                          Case{R"({"level": "2"})", 4}, Case{R"({"level": 1.5})", 4}}) {
        SCOPED_TRACE(c.stored);
        write_file(prefs_file, c.stored);
        restart();
        // The box shows the translated name of the level, so the expected text is built from its
        // key: level 2 gives "level.2".
        EXPECT_EQ(var(ui->level_var), T(("level." + std::to_string(c.level)).c_str()));
    }
    EXPECT_EQ(tk->call({ui->level_combo, "cget", "-state"}), "readonly");
    choose(ui->level_combo, ui->level_var, T("level.1"));
    // Kept as soon as chosen, with no game started.
    EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["level"], 1);
    start_human_game();
    EXPECT_EQ(fields().level, 1);
    EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["level"], 1);

    // The human's turn at the start: a hint, nothing to take back.
    EXPECT_TRUE(tk->call({ui->take_back_button, "instate", "disabled"}) == "1");
    tk->call({ui->hint_button, "invoke"});
    // This is a copy, needed because the game drops its own hint once the move is played, while
    // the lines below still have to find the hinted button.
    const auto hint = fields().hint;
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->winning);
    // Numbers on the board start at 1 and the button list at 0, so a hint for 12 is looked up at
    // index 11.
    EXPECT_NE(cget(ui->board.buttons[hint->move - 1], "-style").find("Hint"), std::string::npos);
    EXPECT_EQ(fields().hints_used, 1);
    // Played: the hint goes, and the computer's turn disables both.
    tk->call({ui->board.buttons[hint->move - 1], "invoke"});
    EXPECT_FALSE(fields().hint);
    EXPECT_EQ(cget(ui->board.buttons[hint->move - 1], "-style").find("Hint"), std::string::npos);
    EXPECT_TRUE(tk->call({ui->hint_button, "instate", "disabled"}) == "1");
    EXPECT_TRUE(tk->call({ui->take_back_button, "instate", "disabled"}) == "1");
}

// The review window marks every move and names the loser's first mistake; the record window
// shows the record file's lines.
TEST_F(MainWindow, ReviewAndRecordWindows) {
    start_ui();
    {
        // The block ends the access to the game's fields before the window, which reads the same
        // game, is called.
        auto f = ui->game->locked();
        f->first_player = Player::HUMAN;
        // On board 20 this is a finished game: 7 divides 14, 1 divides 7, 11 is a multiple of 1,
        // and after 11 there is nothing left, since 1 is used and 22 is past the board. The human
        // played 14 and 1, the computer 7 and 11, so it is the human who is stuck and has lost.
        f->state = GameState({14, 7, 1, 11}, 20, Player::HUMAN);  // the human has no move
        f->game_in_progress = false;
    }
    tk->call({ui->review_button, "invoke"});  // disabled: no refresh since the position was set
    ui->_open_review();
    const std::string w = toplevels(".review").at(0);
    EXPECT_EQ(tk->call({"wm", "title", w}), T("review.title"));
    // The expected sentence is built by filling the slots of the translation. The first move, 14,
    // is the mistake; three of the nine winning openings are listed by number and the other 9 - 3
    // = 6 go into the "and more" part.
    std::string sentence = T("review.mistake_you_many");  // nine winning openings
    for (const auto& [slot, value] :
         {std::pair<std::string, std::string>{"{n}", "1"}, {"{move}", "14"},
          {"{winning}", "2, 4, 6 " + fill_n(T("review.and_more"), 6)}}) {
        sentence.replace(sentence.find(slot), slot.size(), value);
    }
    EXPECT_EQ(text(w + ".frame.sentence"), sentence);
    const std::string lines = tk->call({w + ".frame.list.text", "get", "1.0", "end"});
    // A Tk text widget ends with a newline of its own, which get up to "end" returns too. Four
    // moves with a newline each therefore give 4 + 1 = 5.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);  // four lines and the end
    // Aligned: the move numbers, the names and the moves in columns.
    const std::size_t side = std::max(T("game.ai").size(), T("game.you").size());
    // The shorter name is padded after its colon to the length of the longer one. With names of 2
    // and 4 letters the first would get two spaces, so that the moves below each other line up.
    // The second move, 7, is the computer's because the human opened.
    EXPECT_NE(lines.find("2. " + T("game.ai") + ":" + std::string(side - T("game.ai").size(), ' ') +
                         "  7"),
              std::string::npos)
        << lines;
    tk->call({w + ".frame.buttons.copy", "invoke"});
    // Only the beginning is compared, so the copied text may go on after the sentence.
    EXPECT_EQ(tk->clipboard_get().substr(0, sentence.size()), sentence);
    tk->call({w + ".frame.buttons.close", "invoke"});
    EXPECT_TRUE(toplevels(".review").empty());

    // A false result from add_to_record means that the game was stored. One won game on board 30
    // at level 2 has to appear as the row 30, 2, 1, 1, 0.
    ASSERT_FALSE(add_to_record(record_file, {FinishedGame{utc_now_text(), 30, 2, true, true, 9}}));
    ui->_show_record();
    const std::string r = toplevels(".record").at(0);
    EXPECT_EQ(tk->call({r + ".frame.table.text", "get", "2.0", "2.end"}),
              table_lines({{T_line("record.board"), T_line("record.level"), T_line("record.games"),
                            T_line("record.wins"), T_line("record.losses")},
                           {"30", "2", "1", "1", "0"}})[1]);
}

TEST_F(MainWindow, ThinkingTimeTexts) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Every "s" around the number is ignored, as "ss30s" shows, but a number has to remain: "s"
    // alone gives no value. 1e400 is well formed but too large for a double, and also gives none
    // instead of infinity.
    for (const Case& c :
         {Case{"10s", 10.0}, Case{"10.0s", 10.0}, Case{"5s", 5.0}, Case{"0.2s", 0.2},
          Case{"ss30s", 30.0}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
          Case{"s", std::nullopt}, Case{"1e400s", std::nullopt}}) {
        EXPECT_EQ(settings::parse_thinking_time(c.text), c.value) << c.text;
    }
    // Preferences remembers whether the time was given as a whole number or a double, and the text
    // shows the difference: 10 gives "10s", 10.0 gives "10.0s".
    EXPECT_EQ(settings::thinking_time_text(Preferences(10)), "10s");
    EXPECT_EQ(settings::thinking_time_text(Preferences(10.0)), "10.0s");
    EXPECT_EQ(settings::thinking_time_text(Preferences(0.1)), "0.1s");
}

TEST_F(MainWindow, LanguageSwitchRenamesOnlyTheDefaultName) {
    const std::string english = language_name("en");
    ASSERT_FALSE(english.empty()) << "the English locale file is needed";
    struct Case {
        std::optional<std::string> typed;  // none: keep the default name
    };
    // Two passes, one with the default name left alone and one with a typed name. The switch may
    // translate the first, but must leave the second as the player wrote it.
    for (const Case& c : {Case{std::nullopt}, Case{"Zoë 🤖"}}) {
        i18n().set_language("fr");
        // The pass before saved English and its name; without this removal the restart would load
        // them and the switch would have nothing to change.
        std::filesystem::remove(prefs_file);
        restart();
        // T() answers in the current language, so the French default has to be read before the
        // switch to be compared with the English one afterwards.
        const std::string fr_default = T("player.default");
        if (c.typed) tk->set_var(ui->player_name_var, *c.typed);
        choose(ui->lang_combo, ui->lang_var, english);
        EXPECT_EQ(i18n().current_lang, "en");
        const std::string expected = c.typed ? *c.typed : T("player.default");
        EXPECT_EQ(var(ui->player_name_var), expected);
        if (!c.typed) {
            // If both languages had the same default name, the check above would pass even when
            // nothing was renamed.
            EXPECT_NE(expected, fr_default);
        }
        // Re-labelled and saved.
        EXPECT_EQ(text(ui->new_game_button), T("button.new_game"));
        EXPECT_EQ(text(ui->info_label), T("game.click_new_game"));
        EXPECT_EQ(tk->call({"wm", "title", "."}), T("app.title"));
        EXPECT_EQ(tk->call({ui->menu_bar, "entrycget", "end", "-label"}), T("menu.quit"));
        EXPECT_EQ(text(ui->history_button), T("button.history") + " (0)");
        const auto saved = nlohmann::ordered_json::parse(read_file(prefs_file));
        EXPECT_EQ(saved["language"], "en");
        EXPECT_EQ(saved["player_name"], expected);
    }
    // Choosing the current language again still saves.
    std::filesystem::remove(prefs_file);
    choose(ui->lang_combo, ui->lang_var, english);
    // The file was removed just before, so finding it again shows that this choice wrote it.
    EXPECT_TRUE(std::filesystem::exists(prefs_file));
    // Only one menu bar is left.
    EXPECT_EQ(tk->call({"winfo", "exists", ".menubar1"}), "0");
}

TEST_F(MainWindow, NameRoundTripsThroughTheEntryToThePreferencesFile) {
    // The name mixes accents, arrows and emoji outside the 16-bit range of Unicode, the characters
    // most likely to suffer on the way from C++ to Tk, back again and into the file.
    const std::string name = "Zoë 🤖 👤 🟢 🔴 ◄ →";
    start_ui();
    tk->call({ui->player_entry, "delete", 0, "end"});
    tk->call({ui->player_entry, "insert", 0, name});
    start_human_game();
    const std::string raw = read_file(prefs_file);
    EXPECT_NE(raw.find("\"player_name\": \"" + name + "\""), std::string::npos) << raw;
    EXPECT_EQ(nlohmann::ordered_json::parse(raw)["player_name"], name);
    EXPECT_EQ(fields().player_name, name);
    restart();
    EXPECT_EQ(tk->call({ui->player_entry, "get"}), name);
}

// BackSpace after an emoji removes only half of it inside Tk; the settings are saved all the
// same, with a replacement character for the half left over.
TEST_F(MainWindow, NameCutInsideAnEmojiIsStillSaved) {
    start_ui();
    tk->call({ui->player_entry, "delete", 0, "end"});
    tk->call({ui->player_entry, "insert", 0, "Zoë🤖"});
    // Inside Tk the emoji takes two positions, so "Zoë" fills 0 to 2 and the emoji 3 and 4.
    // Deleting index 4 leaves its first half at 3, which is no valid character by itself and comes
    // out as U+FFFD.
    tk->call({ui->player_entry, "delete", 4});
    // A second changed setting shows that the broken name does not keep the others from being
    // saved.
    tk->set_var(ui->grid_size_var, "30");
    start_human_game();
    ASSERT_TRUE(std::filesystem::exists(prefs_file));
    const auto saved = nlohmann::ordered_json::parse(read_file(prefs_file));
    EXPECT_EQ(saved["player_name"], "Zoë\uFFFD");
    EXPECT_EQ(saved["last_grid"], 30);
    EXPECT_EQ(fields().player_name, "Zoë\uFFFD");
}

TEST_F(MainWindow, HostileNamesAreShownAndSavedLiterally) {
    const std::filesystem::path marker = dir / "ran";
    // Each name has a meaning to Tcl if it is ever evaluated as script instead of passed as data:
    // command and variable substitution, unbalanced braces, a lone backslash, quotes, and the %
    // fields of event bindings. If the first one ran, it would create the marker file.
    const std::string names[] = {
        "[exec touch " + marker.string() + "]",
        "$env(HOME)",
        "{",
        "}",
        "\\",
        "\"quoted\"",
        "a%W%%b",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Going through the JSON library gives quotes and backslashes their escapes, so the file
        // is valid and the name itself is what gets tested.
        nlohmann::ordered_json stored = {{"player_name", name}};
        write_file(prefs_file, stored.dump());
        restart();
        EXPECT_EQ(tk->call({ui->player_entry, "get"}), name);
        start_human_game();
        EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["player_name"], name);
        EXPECT_EQ(fields().player_name, name);
        // Pending events and redraws run here, so that a script evaluated late would still do its
        // damage before the marker and the errors are checked.
        tk->update();
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    // An error inside a Tk callback does not come back through the call that caused it, so the
    // collected background errors are checked on their own.
    EXPECT_TRUE(background_errors.empty());
}

TEST_F(MainWindow, HostileLocaleTextsAreShownLiterally) {
    const std::filesystem::path marker = dir / "ran";
    auto hostile = [&marker](const std::string& key) {
        return "[exec touch " + marker.string() + "] " + key + " $env(HOME) { } \\ \" 🤖 %W";
    };
    TextMap texts;
    // Every text key gets its own text, which contains the key. A label that shows the text of
    // another key is therefore noticed too.
    for (const char* key : TEXT_KEYS) texts.emplace_back(key, hostile(key));
    i18n().texts.emplace_back("zz", texts);
    // The added language sits in tables shared by the whole process. The destructor takes it out
    // even when an ASSERT leaves the test early; it removes the last entry, so nothing may be
    // added after "zz" while the test runs.
    struct Restore {
        ~Restore() {
            i18n().texts.pop_back();
            i18n().set_language("fr");
        }
    } restore;
    write_file(prefs_file, R"({"language": "zz"})");
    start_ui();
    EXPECT_EQ(var(ui->lang_var), hostile("lang.name"));
    EXPECT_EQ(tk->call({"wm", "title", "."}), hostile("app.title"));
    EXPECT_EQ(text(ui->config_frame), hostile("config.title"));
    EXPECT_EQ(text(ui->new_game_button), hostile("button.new_game"));
    EXPECT_EQ(text(ui->history_button), hostile("button.history") + " (0)");
    EXPECT_EQ(tk->call({ui->menu_bar, "entrycget", 0, "-label"}), hostile("menu.record"));
    EXPECT_EQ(text(ui->info_label), hostile("game.click_new_game"));
    start_human_game();
    EXPECT_EQ(text(ui->info_label),
              "👤 " + hostile("game.you") + " " + hostile("game.starts") + " !");
    EXPECT_EQ(text(ui->turn_label), hostile("game.your_turn"));
    // Re-labelled through the language box, whose entry is the hostile display name.
    choose(ui->lang_combo, ui->lang_var, hostile("lang.name"));
    EXPECT_EQ(nlohmann::ordered_json::parse(read_file(prefs_file))["language"], "zz");
    // The answers are used in the order of the boxes: "yes" confirms the resignation, "no"
    // declines the export offered along with the defeat message.
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    ASSERT_EQ(calls_of("tk_messageBox").size(), 2u);
    EXPECT_EQ(dialogs[0].option("-title"), hostile("resign.title"));
    EXPECT_EQ(dialogs[1].option("-message"),
              hostile("defeat.message") + "\n\n" + hostile("export.prompt_message"));
    tk->update();
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(background_errors.empty());
}

TEST_F(MainWindow, CentringRoundsDown) {
    struct Case {
        int sw, sh, w, h;
        std::string geometry;
    };
    // The offset is half the free space, rounded down also when the window is larger than the
    // screen. For a width of 2001 on 1920 that is -81 / 2 = -40.5, so -41, where plain integer
    // division would give -40. Tk writes a negative offset from the left edge as "+-41".
    for (const Case& c :
         {Case{1920, 1080, 500, 700, "+710+190"}, Case{1920, 1080, 2001, 700, "+-41+190"},
          Case{1920, 1080, 1921, 1083, "+-1+-2"}, Case{1920, 1080, 501, 701, "+709+189"},
          Case{800, 600, 800, 600, "+0+0"}}) {
        EXPECT_EQ(centred_geometry(c.sw, c.sh, c.w, c.h), c.geometry)
            << c.w << "x" << c.h << " on " << c.sw << "x" << c.sh;
    }
    start_ui();
    centre_window(*tk);
    tk->update();
    const int sw = std::stoi(tk->call({"winfo", "screenwidth", "."}));
    const int w = std::stoi(tk->call({"winfo", "reqwidth", "."}));
    const std::string geometry = tk->call({"wm", "geometry", "."});
    // The geometry has the form WxH+X+Y. The part after the first "+" starts with X, and stoi
    // stops at the next "+".
    const std::string x = geometry.substr(geometry.find('+') + 1);
    // Plain division rounds toward zero, which equals rounding down as long as the window is no
    // wider than the screen.
    EXPECT_EQ(std::stoi(x), (sw - w) / 2) << geometry;
    EXPECT_TRUE(mapped("."));
}

TEST_F(MainWindow, BoardLayouts) {
    // What depends on the board size: the number of columns, the font size, the button width in
    // characters, and whether the board's container fills the space it is given.
    struct Case {
        int n, columns, font, width;
        bool fills;
    };
    for (const Case& c :
         {Case{20, 5, 11, 5, false}, Case{30, 6, 10, 5, false}, Case{40, 8, 9, 4, true},
          Case{50, 10, 9, 4, true}, Case{100, 10, 8, 4, true}}) {
        SCOPED_TRACE(c.n);
        nlohmann::ordered_json stored = {{"last_grid", c.n}};
        write_file(prefs_file, stored.dump());
        restart();
        start_human_game();
        ASSERT_EQ(ui->board.buttons.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(ui->board.font_size, c.font);
        const std::string style = "Number" + std::to_string(c.font) + ".TButton";
        for (int k = 1; k <= c.n; ++k) {
            const std::string& b = ui->board.buttons[k - 1];
            auto info = tk->call_list({"grid", "info", b});
            std::map<std::string, std::string> opts;
            // grid info returns one flat list of options and values in turn, so the loop takes two
            // elements at a time.
            for (std::size_t i = 0; i + 1 < info.size(); i += 2) opts[info[i]] = info[i + 1];
            // Numbers run along the rows from the top left. On board 20 with 5 columns, 20 lands
            // in row 19 / 5 = 3 and column 19 % 5 = 4. These are ASSERTs so that a wrong layout
            // stops at the first bad button instead of reporting up to a hundred.
            ASSERT_EQ(opts["-row"], std::to_string((k - 1) / c.columns)) << k;
            ASSERT_EQ(opts["-column"], std::to_string((k - 1) % c.columns)) << k;
            ASSERT_EQ(opts["-padx"], "3");
            ASSERT_EQ(text(b), std::to_string(k));
            ASSERT_EQ(cget(b, "-width"), std::to_string(c.width));
            ASSERT_EQ(cget(b, "-style"), style);
        }
        const std::string packed = tk->call({"pack", "info", ui->grid_container});
        EXPECT_EQ(packed.find("-fill both") != std::string::npos, c.fills) << packed;
        // Rebuilt at the end of the packing order, below the score line.
        EXPECT_EQ(tk->call_list({"pack", "slaves", ui->main_frame}).back(), ui->grid_container);
    }
}

TEST_F(MainWindow, ChoosingBoard100ShowsTheNoticeEveryTime) {
    start_ui();
    // Choosing 100 a second time changes nothing in the box but has to show the notice again,
    // while 50 shows none. Three choices therefore give two boxes.
    for (int i = 0; i < 2; ++i) choose(ui->grid_combo, ui->grid_size_var, "100");
    choose(ui->grid_combo, ui->grid_size_var, "50");
    const auto boxes = calls_of("tk_messageBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].option("-title"), T("warning.grid100.title"));
    EXPECT_EQ(boxes[0].option("-message"), T("warning.grid100.message"));
    EXPECT_TRUE(ui->board.buttons.empty());  // no game yet: no board
}

TEST_F(MainWindow, BeginnerModeAfterTwoAndOne) {
    start_ui();
    start_human_game();
    // The number 1 divides everything, so it says nothing about what may follow it. With beginner
    // mode on, only 11, 13, 17 and 19 stay open here: they are the primes whose double is already
    // past 20.
    set_position({2, 1}, Player::HUMAN, Player::HUMAN);
    struct Case {
        bool beginner;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.beginner);
        // The invoke below flips the value, so the variable is first set to the opposite of what
        // is wanted. Setting it directly to the wanted value would not run the command of the
        // check button, and the board would not be redrawn.
        tk->set_var(ui->beginner_mode_var, c.beginner ? "0" : "1");
        tk->call({ui->beginner_check, "invoke"});  // toggles and refreshes
        ASSERT_EQ(var(ui->beginner_mode_var), c.beginner ? "1" : "0");
        for (int k = 1; k <= 20; ++k) {
            const std::string& b = ui->board.buttons[k - 1];
            std::string style = "Number11.TButton";
            // Start from the rule for ordinary numbers, open just without beginner mode, then
            // handle the exceptions: the played numbers 1 and 2 are closed in both modes, the four
            // primes open in both.
            bool enabled = !c.beginner;
            if (k == 1 || k == 2) {
                style = k == 1 ? "LastPlayed11.TButton" : "Played11.TButton";  // 1 was played last
                enabled = false;
            } else if (k == 11 || k == 13 || k == 17 || k == 19) {
                style = c.beginner ? "Playable11.TButton" : "Number11.TButton";
                enabled = true;
            }
            EXPECT_EQ(cget(b, "-style"), style) << k;
            EXPECT_EQ(!instate(b, "disabled"), enabled) << k;
        }
    }
}

TEST_F(MainWindow, InformationLines) {
    start_ui();
    start_human_game();
    EXPECT_EQ(text(ui->info_label), "👤 " + T("game.you") + " " + T("game.starts") + " !");
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    EXPECT_TRUE(instate(ui->new_game_button, "disabled"));
    EXPECT_FALSE(instate(ui->resign_button, "disabled"));
    // The settings are hidden while a game is running, so they cannot be changed in the middle of
    // it.
    EXPECT_FALSE(mapped(ui->config_frame));

    struct Case {
        std::vector<int> moves;
        Player first, to_move;
        std::string info, turn;
    };
    // With a single move the line says who opened and with what; from then on it names the last
    // move, 8 after 2, 4, 8. The turn line depends on the player to move alone, and the history
    // button counts the moves.
    const Case cases[] = {
        {{2},
         Player::IA,
         Player::HUMAN,
         "🤖 " + T("game.ai") + " " + T("game.starts") + " : 2",
         T("game.your_turn")},
        {{4},
         Player::HUMAN,
         Player::IA,
         "👤 " + T("game.you") + " " + T("game.starts") + " : 4",
         T("game.ai_thinking")},
        {{2, 4, 8}, Player::IA, Player::HUMAN, T("game.last_move") + " : 8", T("game.your_turn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        set_position(c.moves, c.first, c.to_move);
        EXPECT_EQ(text(ui->info_label), c.info);
        EXPECT_EQ(text(ui->turn_label), c.turn);
        EXPECT_EQ(text(ui->history_button),
                  T("button.history") + " (" + std::to_string(c.moves.size()) + ")");
        EXPECT_FALSE(instate(ui->history_button, "disabled"));
    }
}

TEST_F(MainWindow, PressesOutsideTheHumansLegalMovesChangeNothing) {
    start_ui();
    start_human_game();
    struct Case {
        std::vector<int> moves;
        Player to_move;
        bool in_progress;
        int press;
    };
    // With beginner mode off an unplayed number keeps its button enabled, so a press on 5 after 6
    // gets past Tk and has to be refused by the game's own checks. The button of a played number
    // is disabled and stops the press earlier. In both cases the position has to stay as it was.
    const Case cases[] = {
        {{}, Player::HUMAN, true, 3},       // odd first move
        {{6}, Player::HUMAN, true, 5},      // not connected to 6
        {{6}, Player::HUMAN, true, 6},      // already played
        {{6}, Player::HUMAN, true, 11},     // dead prime not after 1
        {{2}, Player::IA, true, 4},         // the computer's turn
        {{2, 4}, Player::HUMAN, false, 8},  // no game in progress
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        set_position(c.moves, Player::HUMAN, c.to_move);
        ui->game->locked()->game_in_progress = c.in_progress;
        // The flag was changed directly in the game, so the window has to be told to redraw before
        // its button is pressed.
        ui->_update_display();
        tk->call({ui->board.buttons[c.press - 1], "invoke"});
        EXPECT_EQ(fields().state->moves(), c.moves);
        EXPECT_EQ(fields().game_in_progress, c.in_progress);
    }
    pump(30);
    EXPECT_EQ(tk->call({"after", "info"}), "");  // no turn was scheduled
}

TEST_F(MainWindow, BoardSizeChosenAfterAGameRebuildsAtOnce) {
    start_ui();
    start_human_game();
    set_position({2, 4}, Player::HUMAN, Player::HUMAN);
    ui->game->locked()->game_in_progress = false;
    ui->_update_display();
    EXPECT_TRUE(mapped(ui->config_frame));
    // With a board on screen and no game running, the new size takes effect at once. Before the
    // first game the same choice builds nothing, as the test of board 100 checks.
    choose(ui->grid_combo, ui->grid_size_var, "30");
    ASSERT_EQ(ui->board.buttons.size(), 30u);
    EXPECT_EQ(ui->board.font_size, 10);
    // The new board is blank: 2 and 4 are still in the game's list of moves, yet their buttons
    // look unplayed like the rest.
    for (const std::string& b : ui->board.buttons) {
        EXPECT_EQ(cget(b, "-style"), "Number10.TButton");
        EXPECT_FALSE(instate(b, "disabled"));
    }
    // Index 7 is the number 8, which would be a legal move after 4. It is refused because no game
    // is in progress, not because of the number.
    tk->call({ui->board.buttons[7], "invoke"});
    EXPECT_EQ(fields().state->moves(), (std::vector<int>{2, 4}));
}

TEST_F(MainWindow, BeginnerSwitchAfterAResignationChangesTheBoardLeftOnScreen) {
    start_ui();
    start_human_game();
    set_position({2, 4}, Player::HUMAN, Player::HUMAN);
    // "yes" confirms the resignation and "no" turns down the export offered afterwards.
    message_box_answers = {"yes", "no"};
    tk->call({ui->resign_button, "invoke"});
    EXPECT_EQ(fields().score.ia, 1);
    EXPECT_EQ(ui->board.buttons.size(), 20u);  // the board stays
    EXPECT_TRUE(instate(ui->board.buttons[0], "!disabled"));
    // The position does not change between these checks, so the closing and reopening of number 1
    // come from the switch alone.
    tk->call({ui->beginner_check, "invoke"});
    EXPECT_TRUE(instate(ui->board.buttons[0], "disabled"));
    EXPECT_EQ(cget(ui->board.buttons[1], "-style"), "Played11.TButton");
    tk->call({ui->beginner_check, "invoke"});
    EXPECT_TRUE(instate(ui->board.buttons[0], "!disabled"));
}

// Digits and Return, as the key bindings hand them over: the typed number goes through its
// button like a click, so the turn flow's checks and beginner mode apply to it.
TEST_F(MainWindow, TypedNumbersPlayThroughTheirButtons) {
    struct Case {
        const char* name;
        std::vector<int> before;  // the position, the player to move
        bool beginner;
        std::vector<int> digits;
        std::vector<int> after;
    };
    // Digits are joined in the order typed, so {1, 2} plays 12. On board 20 both 100 and 25 have
    // no button and do nothing. After 6, the number 3 is a divisor and 18 a multiple, while 5 is
    // neither.
    const std::vector<Case> cases = {
        {"an even opening", {}, false, {1, 2}, {12}},
        {"three digits, past the board", {}, false, {1, 0, 0}, {}},
        {"an odd opening is refused", {}, false, {3}, {}},
        {"a number past the board", {}, false, {2, 5}, {}},
        {"a divisor of the last move", {12, 6}, false, {3}, {12, 6, 3}},
        {"a played number", {12, 6}, false, {1, 2}, {12, 6}},
        {"beginner mode: a number not playable now", {12, 6}, true, {5}, {12, 6}},
        {"beginner mode: a playable number", {12, 6}, true, {1, 8}, {12, 6, 18}},
    };
    start_ui();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk->set_var(ui->beginner_mode_var, c.beginner ? "1" : "0");
        // The board is built by the first game; later cases put their position on the same one.
        if (ui->board.buttons.empty()) start_human_game();
        set_position(c.before, Player::HUMAN, Player::HUMAN);
        std::string shown;
        for (int d : c.digits) {
            shown += std::to_string(d);
            ui->_on_digit(".", d);
        }
        // The digits appear after the usual turn text as they are typed, even when they already
        // exceed the board: 100 is shown in full and refused only at Return.
        EXPECT_EQ(text(ui->turn_label), T("game.your_turn") + "   \u2328 " + shown);
        ui->_on_return(".", "<KeyPress-Return>");
        EXPECT_EQ(fields().state->moves(), c.after);
        // Whatever became of it, the digits are gone.
        EXPECT_EQ(text(ui->turn_label).find("\u2328"), std::string::npos);
    }
}

TEST_F(MainWindow, TypedDigitsAreClearedOrIgnored) {
    start_ui();
    start_human_game();
    // A short pause keeps the test quick, since it has to wait for the digits to expire by
    // themselves.
    ui->typed_number_pause_ms = 30;
    ui->_on_digit(".", 4);
    EXPECT_NE(text(ui->turn_label).find("\u2328 4"), std::string::npos);
    ui->_clear_typed_number();  // Escape
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));
    // 4 would be a legal opening, so the empty list of moves shows that the digit is really gone
    // and not just hidden from the turn line.
    ui->_on_return(".", "<KeyPress-Return>");
    EXPECT_TRUE(fields().state->moves().empty());

    // A pause clears what was typed, on screen too.
    ui->_on_digit(".", 4);
    // If the digit had not expired, the Return below would play it and the check after it would
    // mislead, so the test stops here on a timeout.
    ASSERT_TRUE(pump_until([this] { return text(ui->turn_label) == T("game.your_turn"); }, 2000));
    ui->_on_return(".", "<KeyPress-Return>");
    EXPECT_TRUE(fields().state->moves().empty());

    // Digits typed into a field are the field's.
    ui->_on_digit(ui->player_entry, 4);
    EXPECT_EQ(text(ui->turn_label), T("game.your_turn"));

    // Nothing is typed while the computer is to move.
    set_position({4}, Player::HUMAN, Player::IA);
    // 2 divides 4 and would be a legal answer, so the digit is ignored purely because it is not
    // the human's turn.
    ui->_on_digit(".", 2);
    EXPECT_EQ(text(ui->turn_label), T("game.ai_thinking"));
    ui->_on_return(".", "<KeyPress-Return>");
    EXPECT_EQ(fields().state->moves(), std::vector<int>{4});
}

// Return presses the focused button, unless its window gives Return a meaning of its own.
TEST_F(MainWindow, ReturnPressesTheFocusedButton) {
    start_ui();
    tk->call({"toplevel", ".own"});
    // This window has a Return binding of its own, which must win over pressing the focused
    // button; ".plain" has none and gets the general behaviour.
    tk->call({"bind", ".own", "<Return>", Word::list({"set", "::own", "1"})});
    tk->call({"toplevel", ".plain"});
    for (const std::string top : {".own", ".plain"}) {
        // Word::list makes the command a proper Tcl list, so the window name arrives as one word.
        // Each press appends its name, which leaves a record of who was pressed and how often.
        tk->call({"ttk::button", top + ".b", "-command", Word::list({"lappend", "::pressed", top})});
    }
    tk->call({"ttk::button", ".plain.off", "-state", "disabled", "-command",
              Word::list({"lappend", "::pressed", "off"})});
    tk->call({"ttk::checkbutton", ".plain.check", "-variable", "::checked"});
    tk->set_var("::pressed", "");
    // Return generated for the keypad's Enter goes where keys go: to the focus.
    tk->call({"pack", ".own.b"});
    tk->update();
    // Tk delivers generated key events to the widget with the focus. -force takes the focus even
    // if another program holds it.
    tk->call({"focus", "-force", ".own.b"});
    tk->update();
    for (const char* sequence : {"<KeyPress-Return>", "<KeyPress-KP_Enter>"}) {
        ui->_on_return(".own.b", sequence);  // the window's own Return runs instead
        ui->_on_return(".plain.b", sequence);
        ui->_on_return(".plain.off", sequence);
    }
    // Two key names, each tried on three buttons, leave two entries: ".plain" once for each key.
    // The disabled button adds nothing, and neither does ".own.b", whose window ran its own
    // binding.
    EXPECT_EQ(tk->get_var("::pressed"), ".plain .plain");
    EXPECT_EQ(tk->get_var("::own"), "1");
    ui->_on_return(".plain.check", "<KeyPress-Return>");
    EXPECT_EQ(tk->get_var("::checked"), "1");
    // The main window's buttons alike.
    ui->_on_return(ui->new_game_button, "<KeyPress-Return>");
    EXPECT_TRUE(fields().game_in_progress);
    // The bindings are there for every window of the program.
    EXPECT_FALSE(tk->call({"bind", "all", "<KeyPress-Return>"}).empty());
    EXPECT_FALSE(tk->call({"bind", "all", "<KeyPress-KP_Enter>"}).empty());
}

// The Alt shortcuts follow the language: underlined letters and bindings, the old ones gone.
TEST_F(MainWindow, ShortcutsFollowTheLanguage) {
    start_ui();
    struct Case {
        const char* code;
        std::string new_game, resign, history;
    };
    // French comes first and last, so the test also covers going back to a language whose
    // shortcuts were removed before.
    for (const Case& c : {Case{"fr", "n", "a", "h"}, Case{"en", "n", "r", "i"},
                          Case{"de", "n", "a", "v"}, Case{"fr", "n", "a", "h"}}) {
        SCOPED_TRACE(c.code);
        choose(ui->lang_combo, ui->lang_var, language_name(c.code));
        const std::pair<std::string, std::string> buttons[] = {
            {ui->new_game_button, c.new_game}, {ui->resign_button, c.resign},
            {ui->history_button, c.history}};
        for (const auto& [button, letter] : buttons) {
            EXPECT_EQ(cget(button, "-underline"), std::to_string(underline_index(text(button), letter)))
                << button;
            // -1 means no underline at all. The check above would also pass if the letter were
            // missing from the text and both sides were -1.
            EXPECT_NE(cget(button, "-underline"), "-1") << button;
            EXPECT_FALSE(tk->call({"bind", ".", "<Alt-KeyPress-" + letter + ">"}).empty()) << letter;
        }
        // "a" resigns in French and German, "r" in English. The letter the current language does
        // not use must have no binding left over from the one before.
        const std::string other = std::string(c.code) == "en" ? "a" : "r";
        EXPECT_EQ(tk->call({"bind", ".", "<Alt-KeyPress-" + other + ">"}), "") << other;
        const std::string menu = ui->menu_bar;
        const char* keys[][2] = {{"menu.record", "shortcut.record"},
                                 {"menu.puzzles", "shortcut.puzzles"},
                                 {"menu.mistakes", "shortcut.mistakes"},
                                 {"menu.ai_stats", "shortcut.ai_stats"},
                                 {"menu.help", "shortcut.help"},
                                 {"menu.quit", "shortcut.quit"}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(tk->call({menu, "entrycget", i, "-underline"}),
                      std::to_string(underline_index(T(keys[i][0]), T(keys[i][1]))));
        }
    }
    // A disabled button ignores its shortcut as it ignores a click.
    tk->call({"event", "generate", ".", "<Alt-KeyPress-a>"});
    // The last language is French, where Alt+a resigns. No game is running, so the button is
    // disabled and not even the confirmation box may appear.
    EXPECT_FALSE(fields().game_in_progress);
    EXPECT_TRUE(calls_of("tk_messageBox").empty());
}

// Last in this file: it stops the analyser of the process.
TEST_F(MainWindow, ClosingTheWindowOrQuittingSavesWhatWasLearnedAndEndsTheLoop) {
    const struct {
        const char* name;
        bool menu;  // the Quit entry of the menu bar, else the window manager's close
    } ways[] = {{"window close", false}, {"Quit menu", true}};
    // Each way of closing learns a different opening, 2 and then 4, so the second cannot be found
    // on disk merely because the first one saved it.
    int move = 2;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (ui) {
            restart();
        } else {
            start_ui();
        }
        // A position learned since the last save: only the stop's save can put it on disk.
        TolvaneGame::_kb->update(30, {move}, "win", 1.0, 0);
        // run() does not return until the window is gone, so the closing is queued first and
        // happens inside the loop, as it does for a user. The captured references stay valid
        // because run() ends before this pass of the loop does.
        tk->after(0, [&] {
            if (way.menu) {
                tk->call({ui->menu_bar, "invoke", "end"});  // Quit, the last entry
            } else {
                ui->on_closing();
            }
        });
        tk->run();
        EXPECT_FALSE(tk->root_exists());
        EXPECT_FALSE(tk->quit_requested());
        ::testing::internal::CaptureStdout();
        // A second knowledge base, read fresh from disk, shows what was really saved; the one in
        // memory would know the position either way. Standard output is captured to keep what
        // loading prints out of the test's output.
        const KnowledgeBase on_disk(user_data_path("knowledge"));
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(on_disk.get(30, {move}).has_value());
        move += 2;
    }
}

// The turn line of a lost position's hint, in every language and for both kinds of level, stays
// within the window, and the window within a 1024-pixel screen.
TEST_F(MainWindow, TheLostHintsTurnLineFitsTheWindow) {
    for (const char* language : {"fr", "en", "de", "es"}) {
        // The text depends on the level: the highest says that all answers lose, any lower one
        // speaks of the best chance. Both have to fit in each language.
        for (const int level : {MAX_LEVEL, MIN_LEVEL}) {
            SCOPED_TRACE(::testing::Message() << language << ", level " << level);
            write_file(prefs_file, std::string(R"({"language": ")") + language + "\"}");
            restart();
            // The level is set in the running game after the restart, because the file written
            // above holds just the language.
            ui->game->locked()->level = level;
            // Board 20 after 4: every answer loses.
            set_position({4}, Player::IA);
            tk->call({ui->hint_button, "invoke"});
            // Tk works out sizes when idle, so without this update the widths read below would
            // belong to the text before the hint.
            tk->update();
            const auto hint = fields().hint;
            ASSERT_TRUE(hint);
            ASSERT_FALSE(hint->winning);
            // Whole: a line longer than the turn line holds would be cut.
            EXPECT_EQ(text(ui->turn_label),
                      T(level < MAX_LEVEL ? "hint.best_chance" : "hint.all_lose"));
            // reqwidth is what the label needs for its whole text, width what the layout gave it.
            // The text check above would pass even for a line cut off on screen, as it reads the
            // option and not the picture.
            const int wanted = std::stoi(tk->call({"winfo", "reqwidth", ui->turn_label}));
            const int given = std::stoi(tk->call({"winfo", "width", ui->turn_label}));
            EXPECT_LE(wanted, given);
            EXPECT_LE(std::stoi(tk->call({"winfo", "reqwidth", "."})), 1024);
        }
    }
}


}  // namespace
}  // namespace tolvane
