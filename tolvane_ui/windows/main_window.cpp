/*
 * Builds the main window and ties its widgets to the game, the side windows, the speech and the
 * turn flow. The constructor turns stored preferences into Tk variables, which the boxes then
 * share, and the boxes are read back when a game starts or the settings are saved. After a change,
 * _update_display() takes one snapshot of the game and redraws the lines, buttons, settings panel
 * and board from it, or hands over to the open board mode. Work on other threads comes back
 * through a poster, and late callbacks check alive_ before they touch the window.
 */
#include "main_window.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "i18n.hpp"
#include "locations.hpp"
#include "styles.hpp"

namespace tolvane {

namespace {

// The desktop entry's StartupWMClass: docks group the window under the launcher's icon.
constexpr const char* WINDOW_CLASS = "Tolvane-U";
// Icon sizes rendered at build time, largest first as the window manager prefers.
constexpr int ICON_SIZES[] = {128, 32};

// floor(a / b) for b > 0, also for negative a.
long floor_div(long a, long b) {
    // C++ division rounds towards zero, so a negative value with a remainder needs one less: -81 /
    // 2 gives -40, corrected to -41.
    long q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

// The texts of the level box, level 1 first.
std::vector<std::string> level_names() {
    // The texts come from the catalogue in the language current at the call, so lists made before
    // a language change no longer match the box.
    std::vector<std::string> names;
    for (int level = MIN_LEVEL; level <= MAX_LEVEL; ++level) {
        names.push_back(line_text(T(("level." + std::to_string(level)).c_str())));
    }
    return names;
}

// No range check: the level must lie between MIN_LEVEL and MAX_LEVEL. The constructor ensures it
// through usable_level(), the level box by finding the chosen text in the same list.
std::string level_name(int level) { return level_names()[level - MIN_LEVEL]; }

}  // namespace

// A window wider than the screen gets a negative offset and sticks out evenly on both sides: 881
// on a screen of 800 gives x = -41, written "+-41".
std::string centred_geometry(int screen_width, int screen_height, int width, int height) {
    long x = floor_div(static_cast<long>(screen_width) - width, 2);
    long y = floor_div(static_cast<long>(screen_height) - height, 2);
    // "+-41" is how Tk reads a negative offset from the left edge.
    return "+" + std::to_string(x) + "+" + std::to_string(y);
}

TolvaneUI::TolvaneUI(TkApp& tk, std::function<void(TurnDrivers&)> wrap_turn_drivers)
    : root(tk), board(tk, [this](int k) { _on_board_press(k); }) {
    prefs = PreferencesManager::load();
    const Preferences no_value;
    // Returns a reference into prefs, or to no_value when the key is missing or the file holds no
    // object. The checks below then see an empty value and choose the default, so a missing
    // setting and a damaged one take the same path.
    auto stored = [this, &no_value](const char* key) -> const Preferences& {
        return prefs.is_object() && prefs.contains(key) ? prefs[key] : no_value;
    };

    // A first start speaks the desktop's language when the game has it; from then on the
    // preferences file says.
    std::error_code no_file;
    // A first start means that the file is surely absent. When the lookup itself fails, no_file is
    // set and the block is skipped, so the desktop's language does not replace a choice that may
    // be stored there.
    if (!std::filesystem::exists(PREFS_FILE(), no_file) && !no_file) {
        std::vector<std::string> codes;
        for (const auto& [code, name] : i18n().get_available_languages()) codes.push_back(code);
        if (const auto desktop = desktop_language(&getenv, codes)) {
            prefs[settings::LANGUAGE] = *desktop;
        }
        // No name typed yet: the default name of that language, not the French one.
        if (prefs.is_object()) prefs.erase(settings::PLAYER_NAME);
    }
    const Preferences& language = stored(settings::LANGUAGE);
    if (language.is_string()) i18n().set_language(language.get<std::string>());

    // Stored values that cannot be used fall back to the defaults.
    std::string lang_name;
    // Looked up from the language in force after set_language(), not from the stored code, so the
    // box names the language the texts are really in.
    for (const auto& [code, name] : i18n().get_available_languages()) {
        if (code == i18n().current_lang) {
            lang_name = name;
            break;
        }
    }
    const Preferences& stored_name = stored(settings::PLAYER_NAME);
    const std::string player_name =
        stored_name.is_string() ? capped_text(stored_name.get_ref<const std::string&>(),
                                              settings::MAX_PLAYER_NAME_BYTES)
                                : T("player.default");
    const Preferences& stored_grid = stored(settings::BOARD);
    const int grid =
        settings::usable_board(stored_grid) ? stored_grid.get<int>() : settings::DEFAULT_BOARD;
    const Preferences& stored_time = stored(settings::THINKING_TIME);
    // Kept as a stored value, not turned into a double at once, so that the box shows it in its
    // own form: a whole 10 gives "10s", 10.0 gives "10.0s". The game gets the double.
    const Preferences time =
        settings::usable_thinking_time(stored_time) ? stored_time
                                                     : Preferences(settings::DEFAULT_THINKING_TIME);
    const double time_budget = time.get<double>();
    const std::string time_text = settings::thinking_time_text(time);

    // The variables are filled before _create_widgets() runs; the boxes attach to them and show
    // these values from the start.
    root.set_var(lang_var, lang_name);
    root.set_var(player_name_var, player_name);
    root.set_var(grid_size_var, std::to_string(grid));
    root.set_var(time_budget_var, time_text);
    root.set_var(beginner_mode_var, "0");
    const Preferences& stored_level = stored(settings::LEVEL);
    const int level = settings::usable_level(stored_level) ? stored_level.get<int>() : DEFAULT_LEVEL;
    // The level is kept as a number beside the box's text, because the text changes with the
    // language.
    level_choice_ = level;
    root.set_var(level_var, level_name(level));
    // The spoken game: off unless the file says on.
    root.set_var(speak_var, stored("speak").is_boolean() && stored("speak").get<bool>() ? "1" : "0");

    game = std::make_shared<TolvaneGame>(grid, time_budget, player_name);
    root.set_dialog_language(i18n().current_lang);
    try {
        // std::stod throws when the answer is not a number; the window then goes on unscaled.
        pixel_scale = tolvane::pixel_scale(std::stod(root.call({"tk", "scaling"})));
    } catch (const std::exception&) {
        pixel_scale = 1;
    }
    side_windows = std::make_unique<SideWindows>(static_cast<SideWindowHost&>(*this), game);
    TurnDrivers drivers;
    drivers.after = [&tk](int ms, std::function<void()> fn) { tk.after(ms, std::move(fn)); };
    // The thread is detached and nobody joins it. It owns its copies of the poster and the body,
    // and end_thread() comes last, once the body has finished with whatever it posts.
    drivers.start_worker = [poster = tk.poster()](std::function<void()> body) {
        std::thread([poster, body = std::move(body)] {
            body();
            poster.end_thread();
        }).detach();
    };
    drivers.post = [poster = tk.poster()](std::function<void()> fn) { poster.post(std::move(fn)); };
    // The hook changes the drivers before they are copied and moved below, so worker_drivers and
    // the turn flow both get the wrapped ones.
    if (wrap_turn_drivers) wrap_turn_drivers(drivers);
    worker_drivers = drivers;
    turns = std::make_unique<TurnFlow>(game, static_cast<TurnView&>(*this), std::move(drivers));

    // The widgets must exist before speech is switched on, since a failed start relabels its check
    // box, and before the first display, which configures nearly all of them.
    _setup_window();
    _create_menu();
    _create_widgets();
    _install_keys();
    if (root.get_var(speak_var) == "1") _on_speak_changed();
    _update_display();
}

// Hands out a reference to one static factory, so a caller can put another in its place. That
// affects speakers made afterwards, not one already in use.
std::function<std::shared_ptr<Speaker>(DispatcherSpeaker::StateFn, std::function<void()>)>&
TolvaneUI::speaker_factory() {
    static std::function<std::shared_ptr<Speaker>(DispatcherSpeaker::StateFn,
                                                  std::function<void()>)>
        factory = [](DispatcherSpeaker::StateFn on_state, std::function<void()> on_thread_end) {
            return std::make_shared<DispatcherSpeaker>(std::move(on_state),
                                                       std::move(on_thread_end));
        };
    return factory;
}

void TolvaneUI::_on_speak_changed() {
    const bool on = root.get_var(speak_var) == "1";
    // A new speaker is made when speech goes from off to on, unless the service was found missing
    // before. From then on the box still turns, but no further attempt is made in this window.
    if (on && !speech.enabled() && !speech_unavailable) {
        // The first time on: the speaker asks the service, on its own thread; the answer comes
        // back here.
        std::weak_ptr<int> token = alive_;
        // May run on the speaker's thread, so it touches no member of the window itself: it
        // prints, then posts the rest to the UI thread. There the token tells whether the window
        // still exists before this is used.
        auto told = [poster = root.poster(), token, this](bool available, const std::string& why) {
            if (available) return;
            // One console line, no message box: the game plays on silently.
            std::fprintf(stderr, "Speech: no speech service (%s); the game is not spoken.\n",
                         why.c_str());
            poster.post([token, this] {
                if (!token.lock()) return;
                speech_unavailable = true;
                speech.set_speaker(nullptr);
                root.try_call({speak_check, "configure", "-text", T_line("speech.unavailable")});
            });
        };
        speech.set_speaker(
            speaker_factory()(std::move(told), [poster = root.poster()] { poster.end_thread(); }));
    }
    speech.set_enabled(on);
}

void TolvaneUI::_speak_playable() {
    const GameFields g = game->snapshot();
    const bool human_to_move =
        g.game_in_progress && g.state && g.state->current_player() == Player::HUMAN;
    // Outside the player's turn an empty list is passed on, so the key still gets an answer from
    // the speech code.
    speech.playable_numbers(human_to_move ? g.state->get_all_legal_moves() : std::vector<int>{});
}

void TolvaneUI::_speak_focus(int number) {
    if (!speech.enabled()) return;
    const GameFields g = game->snapshot();
    NumberState state = NumberState::free;
    if (g.state) {
        const std::vector<int>& played = g.state->moves();
        const std::vector<int> legal = g.game_in_progress && g.state->current_player() == Player::HUMAN
                                           ? g.state->get_all_legal_moves()
                                           : std::vector<int>{};
        // Played is tested first, then playable; what is left is free, which also covers all
        // unplayed numbers while the computer thinks. The legal moves must be in ascending order
        // for the search.
        if (std::find(played.begin(), played.end(), number) != played.end()) {
            state = NumberState::played;
        } else if (std::binary_search(legal.begin(), legal.end(), number)) {
            state = NumberState::playable;
        }
    }
    speech.focus_number(number, state);
}

// Called on each refresh of the game's display, so it speaks from differences: the spoken_ members
// hold what the last call saw, and an unchanged move, result or hint is not said twice.
void TolvaneUI::_speak_changes(const GameFields& g, const std::string& turn) {
    const std::size_t moves = g.state ? g.state->moves().size() : 0;
    // More moves than last time means that something was played. A move taken back lowers the
    // count and is not announced, but the new count is stored, so the next move is.
    if (g.state && moves > spoken_moves_ && moves > 0) {
        // The computer's move: the side that played last is not the one to move now.
        const bool by_computer = g.state->current_player() == Player::HUMAN;
        if (by_computer) speech.computer_move(*g.state->last_move());
    }
    if (spoken_in_progress_ && !g.game_in_progress && g.state) {
        // Ended: the side without a move lost; a game stopped with moves left was resigned.
        speech.result(g.state->is_finished() && g.state->current_player() == Player::IA);
    }
    spoken_moves_ = moves;
    spoken_in_progress_ = g.game_in_progress;
    // A hint that goes away resets spoken_hint_ to none, so the same number hinted again later is
    // spoken again.
    const std::optional<int> hint = g.hint ? std::optional<int>(g.hint->move) : std::nullopt;
    if (hint && hint != spoken_hint_) speech.hint(*hint, g.hint->winning);
    spoken_hint_ = hint;
    speech.turn_line(turn);
}

// Posted and timed callbacks hold a weak pointer to alive_. Dropping it before the other members
// are destroyed makes those still waiting do nothing.
TolvaneUI::~TolvaneUI() { alive_.reset(); }

// Use this for a delayed call that touches the window: a plain root.after() callback could run
// after the window object is gone. The returned id is the one root.after() gives.
std::string TolvaneUI::later(int ms, std::function<void()> fn) {
    std::weak_ptr<int> token = alive_;
    return root.after(ms, [token, fn = std::move(fn)] {
        if (token.lock()) fn();
    });
}

void TolvaneUI::show_computer_thinking() {
    root.call({turn_label, "configure", "-text", T_line("game.ai_thinking")});
    // Draws the new line at once, before the caller goes on. It also runs waiting events, so
    // handlers may be entered from here.
    root.update();
}

bool TolvaneUI::ask_yes_no(const std::string& title, const std::string& message) {
    return root.ask_yes_no(title, message);
}

void TolvaneUI::remove_board() {
    // The mode keeps the board; when it closes, the game's goes as it would have.
    if (mode_) {
        // _end_mode() reads the 0 as "no board" and calls this method again, this time with mode_
        // empty, which destroys the widgets.
        board_before_mode_ = 0;
        return;
    }
    // The widgets go first and the record of them last; board.buttons would otherwise hold paths
    // that Tk no longer knows.
    for (const std::string& child : root.call_list({"winfo", "children", grid_container})) {
        root.call({"destroy", child});
    }
    root.call({"pack", "forget", grid_container});
    board.forget();
}

std::string TolvaneUI::player_name() { return root.get_var(player_name_var); }

int TolvaneUI::grid_size_from_box() {
    return parse_int(root.get_var(grid_size_var)).value_or(settings::DEFAULT_BOARD);
}

// Returns an empty string for a name that no language has. _on_language_changed() then does
// nothing, while _save_preferences() writes the default language.
std::string TolvaneUI::language_code_for(const std::string& display_name) {
    std::map<std::string, std::string> codes;
    for (const auto& [code, name] : i18n().get_available_languages()) codes[name] = code;
    auto it = codes.find(display_name);
    return it == codes.end() ? std::string() : it->second;
}

namespace {

// The launcher's icon on the window (_NET_WM_ICON); without the rendered files, none.
void set_window_icon(TkApp& tk) {
    std::vector<Word> words{"wm", "iconphoto", ".", "-default"};
    for (int size : ICON_SIZES) {
        const std::string name = "tolvane-u-" + std::to_string(size);
        const std::filesystem::path file = resource_path("icons/" + name + ".png");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const std::string image = "::tolvane::" + name;
        // An image that Tk cannot load is left out. The command starts with four fixed words, so a
        // length above 4 below means at least one icon was loaded.
        if (tk.try_call({"image", "create", "photo", image, "-file", file.string()}).ok) {
            words.push_back(image);
        }
    }
    if (words.size() > 4) tk.try_call(words);
}

}  // namespace

void TolvaneUI::_setup_window() {
    root.call({"wm", "title", ".", T("app.title")});
    root.set_main_window_class(WINDOW_CLASS);
    set_window_icon(root);
    // The user cannot resize the window, so its size follows its contents; that is why changes of
    // content are followed by _keep_on_screen().
    root.call({"wm", "resizable", ".", 0, 0});
    root.call({".", "configure", "-background", style::DARK});
    style::define_styles(root, pixel_scale);
}

void TolvaneUI::_create_menu() {
    // The method runs again at a language change, while the old bar is still attached, so each bar
    // needs a name of its own.
    const std::string name = ".menubar" + std::to_string(++menu_serial_);
    root.call({"menu", name, "-tearoff", 0});
    // Alt and the underlined letter choose an entry (Tk's own menu bar traversal).
    auto entry = [this, &name](const char* key, const char* shortcut, std::function<void()> fn) {
        // The underlined letter is searched in the translated label, so a label and its shortcut
        // letter have to be changed together in the catalogue.
        const std::string label = T_line(key);
        root.call({name, "add", "command", "-label", label, "-underline",
                   underline_index(label, T(shortcut)), "-command",
                   Word::list({root.command(name, std::move(fn))})});
    };
    // The game's own entries first; Quit stays last.
    entry("menu.record", "shortcut.record", [this] { _show_record(); });
    entry("menu.puzzles", "shortcut.puzzles", [this] { _open_practice(PracticeFlow::Kind::puzzles); });
    entry("menu.mistakes", "shortcut.mistakes",
          [this] { _open_practice(PracticeFlow::Kind::mistakes); });
    entry("menu.ai_stats", "shortcut.ai_stats", [this] { _show_ai_stats(); });
    entry("menu.help", "shortcut.help", [this] { _show_help(); });
    entry("menu.quit", "shortcut.quit", [this] { quit(); });
    root.call({".", "configure", "-menu", name});
    // The old bar is destroyed after the new one is attached, which leaves no moment without a
    // menu. On the first call menu_bar is empty.
    if (!menu_bar.empty() && root.window_exists(menu_bar)) root.call({"destroy", menu_bar});
    menu_bar = name;
}

// The order of packing is the order on screen, and later code relies on it: the settings panel
// comes back before actions_frame, the action rows before info_label.
void TolvaneUI::_create_widgets() {
    auto pad = [this](int x, int y) { return Word::list({px(x), px(y)}); };
    root.call({"ttk::frame", main_frame, "-style", "Game.TFrame", "-padding", px(15)});
    root.call({"pack", main_frame, "-fill", "both", "-expand", 1});

    root.call({"ttk::labelframe", config_frame, "-text", T_line("config.title"), "-style", "Game.TFrame",
               "-padding", px(15)});
    root.call({"pack", config_frame, "-fill", "x", "-pady", pad(0, 15)});

    auto row = [this](const std::string& name) {
        const std::string path = TkApp::child_path(config_frame, name);
        root.call({"ttk::frame", path, "-style", "Game.TFrame"});
        root.call({"pack", path, "-fill", "x", "-pady", px(5)});
    };
    auto pack_left = [this](const std::string& path) {
        root.call({"pack", path, "-side", "left", "-padx", px(5)});
    };
    auto combo = [this, &pack_left](const std::string& path, const std::string& var,
                                    std::vector<std::string> values) {
        // Read-only, so the player can pick but not type; the text in the variable then comes from
        // the list or from the constructor.
        root.call({"ttk::combobox", path, "-width", 18, "-state", "readonly", "-textvariable", var,
                   "-values", Word(std::move(values))});
        pack_left(path);
    };
    auto title_label = [this, &pack_left](const std::string& path, const char* key) {
        root.call({"ttk::label", path, "-text", T_line(key), "-style", "Title.TLabel"});
        pack_left(path);
    };

    row("lang");
    title_label(lang_label, "config.language");
    std::vector<std::string> names;
    for (const auto& [code, name] : i18n().get_available_languages()) names.push_back(name);
    combo(lang_combo, lang_var, names);
    root.call({"bind", lang_combo, "<<ComboboxSelected>>",
               Word::list({root.command(lang_combo, [this] { _on_language_changed(); })})});

    row("player");
    title_label(player_label, "config.player");
    root.call({"ttk::entry", player_entry, "-width", 20, "-textvariable", player_name_var});
    pack_left(player_entry);

    row("grid");
    title_label(grid_label, "config.grid");
    std::vector<std::string> boards;
    for (int n : settings::BOARD_CHOICES) boards.push_back(std::to_string(n));
    combo(grid_combo, grid_size_var, boards);
    root.call({"bind", grid_combo, "<<ComboboxSelected>>",
               Word::list({root.command(grid_combo, [this] { _on_grid_changed(); })})});

    row("time");
    title_label(time_label, "config.time");
    combo(time_combo, time_budget_var,
          {settings::THINKING_TIME_CHOICES.begin(), settings::THINKING_TIME_CHOICES.end()});

    row("beginner");
    root.call({"ttk::checkbutton", beginner_check, "-text", T_line("config.beginner"), "-variable",
               beginner_mode_var, "-onvalue", 1, "-offvalue", 0});
    root.call({beginner_check, "configure", "-command",
               Word::list({root.command(beginner_check, [this] { _update_display(); })})});
    pack_left(beginner_check);
    root.call({"ttk::label", beginner_info, "-text", "\u2139\uFE0F", "-style", "Info.TLabel",
               "-cursor", "hand2"});
    root.call({"pack", beginner_info, "-side", "left"});
    root.call({"bind", beginner_info, "<Button-1>", Word::list({root.command(beginner_info, [this] {
                   root.show_info(T("config.beginner"), T("config.beginner_tooltip"));
               })})});

    row("level");
    title_label(level_label, "config.level");
    combo(level_combo, level_var, level_names());
    root.call({"bind", level_combo, "<<ComboboxSelected>>",
               Word::list({root.command(level_combo, [this] {
                   const std::vector<std::string> names = level_names();
                   const auto it = std::find(names.begin(), names.end(), root.get_var(level_var));
                   if (it != names.end()) {
                       // The position in the list gives the level: the third text is MIN_LEVEL +
                       // 2. A text not found leaves the choice as it was.
                       level_choice_ = MIN_LEVEL + static_cast<int>(it - names.begin());
                       // Kept from now on, as the help says, whether a game follows or not.
                       _save_preferences();
                   }
               })})});

    // Beside beginner mode: the panel grows no taller (board 100 must fit on 1280x720).
    root.call({"ttk::checkbutton", speak_check, "-text",
               T_line(speech_unavailable ? "speech.unavailable" : "speech.setting"), "-variable",
               speak_var, "-onvalue", 1, "-offvalue", 0});
    root.call({speak_check, "configure", "-command",
               Word::list({root.command(speak_check, [this] {
                   _on_speak_changed();
                   _save_preferences();
               })})});
    root.call({"pack", speak_check, "-side", "left", "-padx", Word::list({px(20), px(5)})});
    // F2 says the numbers the player may play, wherever the focus is in the main window.
    root.call({"bind", ".", "<KeyPress-F2>",
               Word::list({root.command(main_frame, [this] { _speak_playable(); })})});

    root.call({"ttk::frame", actions_frame, "-style", "Game.TFrame"});
    root.call({"pack", actions_frame, "-fill", "x", "-pady", pad(0, 15)});
    root.call({"ttk::button", new_game_button, "-text", T_line("button.new_game")});
    root.call({new_game_button, "configure", "-command",
               Word::list({root.command(new_game_button, [this] { _new_game(); })})});
    root.call({"ttk::button", resign_button, "-text", T_line("button.resign"), "-state", "disabled"});
    root.call({resign_button, "configure", "-command",
               Word::list({root.command(resign_button, [this] { _resign_game(); })})});
    root.call({"ttk::button", history_button, "-text", T_line("button.history") + " (0)", "-state",
               "disabled", "-width", 18});
    root.call({history_button, "configure", "-command",
               Word::list({root.command(history_button, [this] { _open_history(); })})});
    auto action = [this](const std::string& path, const char* key, std::function<void()> fn) {
        // Created disabled; _update_display() enables it when the position allows the action.
        root.call({"ttk::button", path, "-text", T_line(key), "-state", "disabled"});
        root.call({path, "configure", "-command", Word::list({root.command(path, std::move(fn))})});
    };
    action(hint_button, "button.hint", [this] { _hint(); });
    action(take_back_button, "button.take_back", [this] { _take_back(); });
    action(review_button, "button.review", [this] { _open_review(); });
    for (const std::string& b : {new_game_button, resign_button, history_button, hint_button,
                                 take_back_button, review_button}) {
        pack_left(b);
    }

    // Called after actions_frame is packed, because the study row is packed right behind it and Tk
    // needs that neighbour in place.
    _create_study_buttons();

    root.call(
        {"ttk::label", info_label, "-text", "", "-style", "Title.TLabel", "-justify", "center"});
    root.call({"pack", info_label, "-pady", pad(0, 5)});
    root.call({"ttk::label", turn_label, "-text", "", "-style", "Info.TLabel"});
    root.call({"pack", turn_label, "-pady", pad(0, 15)});
    root.call({"ttk::frame", grid_container, "-style", "Game.TFrame"});
    root.call({"pack", grid_container, "-pady", px(10), "-fill", "both", "-expand", 1});
    root.call(
        {"ttk::label", score_label, "-text", "", "-style", "Score.TLabel", "-justify", "center"});
    root.call({"pack", score_label, "-fill", "x", "-pady", pad(15, 0)});
    board.forget();
}

void TolvaneUI::_on_language_changed() {
    const std::string code = language_code_for(root.get_var(lang_var));
    if (code.empty()) return;
    // Read before the language changes. The name is replaced when it still equals the old default;
    // a name the player typed stays.
    const std::string old_default = T("player.default");
    i18n().set_language(code);
    root.set_dialog_language(i18n().current_lang);
    const std::string new_default = T("player.default");
    if (root.get_var(player_name_var) == old_default) root.set_var(player_name_var, new_default);
    _refresh_ui();
    _save_preferences();
}

void TolvaneUI::_refresh_ui() {
    root.call({"wm", "title", ".", T("app.title")});
    root.call({config_frame, "configure", "-text", T_line("config.title")});
    root.call({lang_label, "configure", "-text", T_line("config.language")});
    root.call({player_label, "configure", "-text", T_line("config.player")});
    root.call({grid_label, "configure", "-text", T_line("config.grid")});
    root.call({time_label, "configure", "-text", T_line("config.time")});
    root.call({beginner_check, "configure", "-text", T_line("config.beginner")});
    root.call({new_game_button, "configure", "-text", T_line("button.new_game")});
    root.call({resign_button, "configure", "-text", T_line("button.resign")});
    // The count of moves is missing here for a moment; _update_display() at the end writes the
    // label again with it.
    root.call({history_button, "configure", "-text", T_line("button.history")});
    root.call({level_label, "configure", "-text", T_line("config.level")});
    root.call({speak_check, "configure", "-text",
               T_line(speech_unavailable ? "speech.unavailable" : "speech.setting")});
    // The box still holds a text in the old language, so the level comes from level_choice_. The
    // list is translated first, then the matching text is set.
    const int level = level_from_box();
    root.call({level_combo, "configure", "-values", Word(level_names())});
    root.set_var(level_var, level_name(level));
    root.call({hint_button, "configure", "-text", T_line("button.hint")});
    root.call({take_back_button, "configure", "-text", T_line("button.take_back")});
    root.call({review_button, "configure", "-text", T_line("button.review")});
    _relabel_study_buttons();
    // The menu is built anew rather than relabelled, since the underlined letters change with the
    // language too.
    _create_menu();
    _apply_shortcuts();
    _update_display();
    side_windows->relabel_history();
    if (practice_window) practice_window->relabel();
}

void TolvaneUI::_save_preferences() {
    std::string code = language_code_for(root.get_var(lang_var));
    if (code.empty()) code = settings::DEFAULT_LANGUAGE;
    // The record is built from nothing, not from prefs, so a setting without a line here is absent
    // from what gets saved.
    Preferences record = Preferences::object();
    record[settings::LANGUAGE] = code;
    record[settings::PLAYER_NAME] = root.get_var(player_name_var);
    record[settings::BOARD] = grid_size_from_box();
    record[settings::THINKING_TIME] = time_budget_from_box();
    record[settings::LEVEL] = level_from_box();
    record["speak"] = root.get_var(speak_var) == "1";
    PreferencesManager::save(record);
}

void TolvaneUI::_create_game_grid(int grid_size) {
    // BoardView::create() needs an empty container, and the new buttons would clash with the old
    // ones of the same path.
    for (const std::string& child : root.call_list({"winfo", "children", grid_container})) {
        root.call({"destroy", child});
    }
    // Called without a size, or with 0, it follows the board box; _end_mode() and play_on() pass
    // the size of the position they show instead.
    const int n = grid_size > 0 ? grid_size : grid_size_from_box();
    // A new board starts from its layout's own look; the window's usual gaps come back.
    if (window_compact) {
        window_compact = false;
        _apply_window_gaps();
    }
    root.call({"pack", "forget", grid_container});
    if (n <= 30) {
        root.call({"pack", grid_container, "-pady", gap(10)});
    } else {
        root.call({"pack", grid_container, "-pady", gap(10), "-fill", "both", "-expand", 1});
    }
    board.create(grid_container, n, pixel_scale);
    // The number that takes the keyboard focus is said, with what it is.
    const std::string focused = root.command_args(board.frame ? *board.frame : grid_container,
                                                  [this](const Args& args) {
        if (args.size() == 1) {
            if (const auto k = parse_int(args[0])) _speak_focus(*k);
        }
        return std::string();
    });
    for (std::size_t k = 1; k <= board.buttons.size(); ++k) {
        // The buttons share one command and pass their number as its argument, so 7 taking the
        // focus calls it with 7.
        root.call({"bind", board.buttons[k - 1], "<FocusIn>",
                   Word::list({focused, static_cast<int>(k)})});
    }
    _keep_on_screen();
}

void TolvaneUI::_on_grid_changed() {
    const int n = grid_size_from_box();
    // Without a state there is no board to replace, and the choice waits in the box until a game
    // starts. The lock is a temporary that ends with the condition, before the board is rebuilt.
    if (game->locked()->state.has_value()) _create_game_grid();
    if (n == 100) root.show_info(T("warning.grid100.title"), T("warning.grid100.message"));
}

void TolvaneUI::_update_display() {
    // While a mode is open it owns the board and both text lines. The game's refresh stops here,
    // speech included, and is made up for when _end_mode() calls this again.
    if (mode_) {
        _show_mode();
        return;
    }
    _update_plan();
    // One copy serves the whole refresh, so the lines, buttons and board show the same moment even
    // if the game changes meanwhile.
    const GameFields g = game->snapshot();
    const bool in_progress = g.game_in_progress;
    const bool human_to_move = in_progress && g.state && g.state->current_player() == Player::HUMAN;
    const bool ai_first = g.first_player == Player::IA;
    const std::string icon = ai_first ? "\U0001F916" : "\U0001F464";
    const std::string starter = ai_first ? T_line("game.ai") : T_line("game.you");
    const std::size_t move_count = g.state ? g.state->moves().size() : 0;

    // 1. Information line.
    std::string info;
    if (move_count > 0) {
        const std::string last = std::to_string(*g.state->last_move());
        if (move_count == 1) {
            info = icon + " " + starter + " " + T_line("game.starts") + " : " + last;
        } else {
            info = T_line("game.last_move") + " : " + last;
        }
    } else if (in_progress) {
        info = icon + " " + starter + " " + T_line("game.starts") + " !";
    } else {
        info = T_line("game.click_new_game");
    }
    root.call({info_label, "configure", "-text", info});

    // 2. Turn line.
    std::string turn;
    // The later tests overrule the earlier ones: a plan's sentence replaces the text of a losing
    // hint, which replaces "your turn". Outside a running game the line is empty.
    if (in_progress) turn = human_to_move ? T_line("game.your_turn") : T_line("game.ai_thinking");
    // The words say what the lit move was chosen for: the longest game against the top level,
    // the best chance of a mistake against a lower one.
    if (human_to_move && g.hint && !g.hint->winning) {
        turn = T_line(g.hint->against_level < MAX_LEVEL ? "hint.best_chance" : "hint.all_lose");
    }
    if (human_to_move && !plan_sentence().empty()) turn = line_text(plan_sentence());
    // Digits typed during the player's turn must not be carried over into the next one.
    if (!human_to_move) typed_number.clear();
    root.call({turn_label, "configure", "-text", turn_line_text(turn)});
    _speak_changes(g, turn);

    // 3. Score line.
    root.call(
        {score_label, "configure", "-text", T_line("score.label") + " : " + g.score.display_text()});

    // 4, 5. Action buttons and history button.
    auto enable = [this](const std::string& path, bool on) {
        root.call({path, "state", on ? "!disabled" : "disabled"});
    };
    // New game and resign exclude each other: a running game has to end before another can be
    // started from this button.
    enable(new_game_button, !in_progress);
    enable(resign_button, in_progress);
    root.call({history_button, "configure", "-text",
               T_line("button.history") + " (" + std::to_string(move_count) + ")"});
    enable(history_button, move_count > 0);
    enable(hint_button, human_to_move);
    // A game played on from a position takes back no further than where it started.
    enable(take_back_button,
           human_to_move && move_count >= static_cast<std::size_t>(g.start_moves) + 2);
    enable(review_button, move_count > 0);
    _update_study_buttons(g);

    // 6. Settings panel.
    if (in_progress) {
        // Keys typed into a hidden field would change it unseen.
        const std::string focus = root.call({"focus"});
        if (focus.rfind(config_frame, 0) == 0) root.call({"focus", main_frame});
        root.call({"pack", "forget", config_frame});
    } else {
        // Packed before actions_frame on each refresh out of a game, so the panel returns to the
        // top; when it is already there the place does not change.
        root.call({"pack", config_frame, "-before", actions_frame, "-fill", "x", "-pady",
                   Word::list({0, gap(15)})});
    }

    // 7. Board buttons.
    board.show(g, root.get_var(beginner_mode_var) == "1");

    // 8. History window.
    side_windows->refresh_history();

    // The window grows when the settings panel comes back.
    _keep_on_screen_if_changed();
}

void TolvaneUI::_new_game() {
    side_windows->close_history();
    _start_new_game();
}

void TolvaneUI::_start_new_game() {
    // The order matters: the settings are saved and given to the game, the board gets its size and
    // is cleared, and the turn flow starts last, on a window that is ready.
    _save_preferences();
    const int grid_size = grid_size_from_box();
    game->configure(grid_size, time_budget_from_box(), root.get_var(player_name_var),
                    level_from_box());
    // A board of the right size is kept and only reset, which avoids destroying and remaking up to
    // 100 buttons.
    if (static_cast<int>(board.buttons.size()) != grid_size) _create_game_grid();
    board.reset(grid_size);
    turns->start_game();
}

void TolvaneUI::_resign_game() { turns->resign(); }

int TolvaneUI::level_from_box() { return level_choice_; }

double TolvaneUI::time_budget_from_box() {
    // "10.0s" gives 10.0; a text that does not read as a number gives the default of 10 seconds.
    return settings::parse_thinking_time(root.get_var(time_budget_var))
        .value_or(settings::DEFAULT_THINKING_TIME);
}

void TolvaneUI::_hint() { turns->hint(); }

void TolvaneUI::_take_back() { turns->take_back(); }

void TolvaneUI::stop_and_save() {
    // A second signal, or a close request while the first is handled, changes nothing: the
    // save under way finishes and the program ends as it began to.
    root.ignore_signals();
    // Set before shut_down(), so a call that arrives while the game is still stopping returns here
    // and does not start a second shutdown.
    if (closing_) return;
    closing_ = true;
    game->shut_down();
}

void TolvaneUI::on_closing() {
    stop_and_save();
    // The root may be gone already, for instance at a second close request; destroying it again
    // would be a Tk error.
    if (root.root_exists()) root.call({"destroy", "."});
}

void TolvaneUI::quit() { on_closing(); }

// Hides the window, lets Tk work out its layout, places it in the work area and shows it again, so
// it does not appear in one spot and jump to another. Call it once the widgets are packed, since
// the requested size is what gets centred.
void centre_window(TkApp& tk) {
    tk.call({"wm", "withdraw", "."});
    tk.update_idletasks();
    auto number = [&tk](const char* what) {
        return parse_int(tk.call({"winfo", what, "."})).value_or(0);
    };
    const TkApp::Area a = tk.work_area();
    const WindowPosition p = centred_inside({a.x, a.y, a.width, a.height}, number("reqwidth"),
                                            number("reqheight"));
    tk.call({"wm", "geometry", ".", "+" + std::to_string(p.x) + "+" + std::to_string(p.y)});
    tk.call({"wm", "deiconify", "."});
}

}  // namespace tolvane
