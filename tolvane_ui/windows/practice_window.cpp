/*
 * Runs the practice window, where the player solves puzzles or replays own mistakes on a small
 * board. PracticeFlow holds the exercise and its state; the window passes clicks, digits and
 * Return to it and redraws everything from it in show_practice, with the wording worked out by
 * practice_texts without touching Tk. The widgets have to exist before the flow starts, because a
 * redraw configures them. Tk callbacks hold a weak token on alive_, so one that arrives after the
 * object is gone does nothing. Closing destroys the Tk window at once and tells the owner a moment
 * later.
 */
#include "practice_window.hpp"

#include <algorithm>
#include <utility>

#include "i18n.hpp"
#include "review_texts.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

// Line width of the prompt and the status in unscaled pixels: with a scale of 2 the text wraps at
// 920.
constexpr int WRAP = 460;

}  // namespace

// The grade number becomes part of the text key, so grade 3 looks up "puzzle.grade.3".
std::string grade_name(int grade) {
    return T(("puzzle.grade." + std::to_string(grade)).c_str());
}

// Fields that do not apply stay empty: the streak for mistakes, the heading while no mistake
// stands, the status while preparing or when there is nothing to play. The title, the button texts
// and any heading are filled in before the phase is looked at, so the early returns still carry
// them.
PracticeTexts practice_texts(const PracticeFlow& flow) {
    using State = PuzzleSession::State;
    const bool puzzles = flow.kind() == PracticeFlow::Kind::puzzles;
    PracticeTexts t;
    t.title = T(puzzles ? "puzzle.title" : "mistakes.title");
    t.next = T_line(puzzles ? "button.next_puzzle" : "button.next_mistake");
    // The button names what the player chose, which may be the automatic grade; the puzzle heading
    // below names the grade the flow is actually using.
    const std::string choice = flow.grade_choice() == AUTO_GRADE ? T("puzzle.grade.auto")
                                                                 : grade_name(flow.grade_choice());
    t.grade = line_text(fill_slots(T("button.difficulty"), {{"grade", choice}}));
    if (puzzles) {
        t.heading = fill_slots(T("puzzle.heading"), {{"grid", std::to_string(flow.grid())},
                                                 {"grade", grade_name(flow.grade())}});
        t.streak = fill_slots(T("puzzle.streak"), {{"streak", std::to_string(flow.streak().current)},
                                               {"best", std::to_string(flow.streak().best)}});
    }
    const PuzzleSession* s = flow.session();
    if (const MistakePuzzle* m = flow.mistake(); m && s) {
        // The mistake's own date is used only when the game's is empty. A text shorter than ten
        // characters is kept whole.
        t.heading = fill_slots(T("mistakes.heading"),
                           {{"n", std::to_string(flow.mistake_number())},
                            {"total", std::to_string(flow.mistake_count())},
                            {"grid", std::to_string(m->grid)},
                            // The day of the game, without its time.
                            {"date", (m->game.empty() ? m->date : m->game).substr(0, 10)}});
    }
    switch (flow.phase()) {
        case PracticeFlow::Phase::preparing:
            t.prompt = T("puzzle.preparing");
            return t;
        case PracticeFlow::Phase::empty:
            t.prompt = T(puzzles ? "puzzle.none" : "mistakes.none");
            return t;
        case PracticeFlow::Phase::playing:
            break;
    }
    // Everything below reads the session, and the playing phase alone does not prove that there is
    // one.
    if (!s) return t;
    const std::string tried = s->last_try() ? std::to_string(*s->last_try()) : "";
    const std::string found = std::to_string(s->found());
    const std::string length = std::to_string(s->length());
    switch (s->state()) {
        case State::your_move:
            // With no move played there is no last number to name, and back() on an empty list
            // would be undefined; the opening prompt covers that case.
            t.prompt = s->moves().empty()
                           ? T("puzzle.find_first")
                           : fill_slots(T("puzzle.find"), {{"move", std::to_string(s->moves().back())}});
            // A reply means that the last try was right and has been answered, so the status
            // reports progress, found out of length. Without one the puzzle has just begun and the
            // status states the goal.
            if (s->last_reply()) {
                t.status = "\u2713 " + fill_slots(T("puzzle.won"),
                                              {{"move", tried},
                                               {"reply", std::to_string(*s->last_reply())},
                                               {"found", found},
                                               {"length", length}});
                t.tone = PracticeTexts::Tone::good;
            } else {
                t.status = fill_slots(T("puzzle.goal"), {{"length", length}});
            }
            break;
        case State::computer_moves:
            t.prompt = T("puzzle.computer");
            t.status = "\u2713 " + fill_slots(T("puzzle.wins"), {{"move", tried}});
            t.tone = PracticeTexts::Tone::good;
            break;
        case State::solved:
            t.prompt = T("puzzle.again");
            t.status = "\u2713 " + fill_slots(T("puzzle.solved"), {{"found", found}});
            t.tone = PracticeTexts::Tone::good;
            break;
        case State::failed:
            t.prompt = T("puzzle.again");
            // Names the wrong move and the ones that would have won; show_practice lights the same
            // winning moves on the board.
            t.status = "\u2717 " + fill_slots(T("puzzle.failed"),
                                          {{"move", tried}, {"moves", moves_list_text(s->winning())}});
            t.tone = PracticeTexts::Tone::bad;
            break;
    }
    return t;
}

// Builds the widgets, binds the keys, then creates and starts the flow. The board's click handler
// uses flow_, which is still null while the widgets are being made, so no Tk event may be handled
// before flow_ is set.
PracticeWindow::PracticeWindow(TkApp& tk, std::string path, int pixel_scale,
                               PracticeFlow::Kind kind, int grid, TurnDrivers drivers,
                               PracticeStore store, std::uint64_t seed,
                               std::function<void()> on_close)
    : window(std::move(path)),
      board(tk, [this](int k) { flow_->press(k); }),
      tk_(tk),
      scale_(pixel_scale),
      on_close_(std::move(on_close)) {
    const std::string frame = window + ".frame";
    heading_label = frame + ".heading";
    prompt_label = frame + ".prompt";
    const std::string board_frame = frame + ".board";
    status_label = frame + ".status";
    streak_label = frame + ".streak";
    const std::string buttons = frame + ".buttons";
    next_button = buttons + ".next";
    grade_button = buttons + ".grade";
    close_button = buttons + ".close";
    const int px = scale_;

    tk_.call({"toplevel", window, "-background", style::DARK});
    tk_.call({"wm", "resizable", window, 0, 0});
    std::weak_ptr<int> token = alive_;
    // Wraps a callback so that it runs only while this object lives; the raw this inside fn is not
    // touched once the token has expired.
    auto guarded = [token](std::function<void()> fn) {
        return [token, fn = std::move(fn)] {
            if (token.lock()) fn();
        };
    };
    // The title bar's close button has to go through close() as well; Tk's default would destroy
    // the window without telling the owner.
    tk_.call({"wm", "protocol", window, "WM_DELETE_WINDOW",
              Word::list({tk_.command(window, guarded([this] { close(); }))})});
    tk_.call({"ttk::frame", frame, "-style", "Game.TFrame", "-padding", 15 * px});
    tk_.call({"pack", frame, "-fill", "both", "-expand", 1});
    tk_.call({"ttk::label", heading_label, "-style", "Title.TLabel", "-justify", "center"});
    tk_.call({"pack", heading_label, "-pady", Word::list({0, 5 * px})});
    tk_.call({"ttk::label", prompt_label, "-style", "Info.TLabel", "-justify", "center",
              "-wraplength", WRAP * px});
    tk_.call({"pack", prompt_label, "-pady", Word::list({0, 10 * px})});
    tk_.call({"ttk::frame", board_frame, "-style", "Game.TFrame"});
    tk_.call({"pack", board_frame, "-pady", 5 * px});
    tk_.call({"ttk::label", status_label, "-style", "Title.TLabel", "-justify", "center",
              "-wraplength", WRAP * px});
    tk_.call({"pack", status_label, "-pady", Word::list({10 * px, 0})});
    tk_.call({"ttk::label", streak_label, "-style", "Info.TLabel", "-justify", "center"});
    tk_.call({"pack", streak_label, "-pady", Word::list({5 * px, 0})});
    tk_.call({"ttk::frame", buttons, "-style", "Game.TFrame"});
    tk_.call({"pack", buttons, "-pady", Word::list({15 * px, 0})});
    auto button = [&](const std::string& b, std::function<void()> fn) {
        tk_.call({"ttk::button", b});
        tk_.call({b, "configure", "-command", Word::list({tk_.command(b, guarded(std::move(fn)))})});
        tk_.call({"pack", b, "-side", "left", "-padx", 5 * px});
    };
    button(next_button, [this] { flow_->next(); });
    // Mistakes have no difficulty to choose. The path in grade_button is set all the same, which
    // is why later code asks Tk whether the button exists.
    if (kind == PracticeFlow::Kind::puzzles) {
        button(grade_button, [this] { flow_->cycle_grade(); });
    }
    button(close_button, [this] { close(); });

    // Digits type a number to play, Return plays it (or presses the focused button).
    const std::string digit = tk_.command_args(window, [this, token](const Args& args) {
        if (token.lock() && args.size() == 1) on_digit(parse_int(args[0]).value_or(-1));
        return std::string();
    });
    // Bound on the toplevel, these keys work whichever widget of the window has the focus.
    // "KeyPress-" is needed because Tk reads a bare <1> as mouse button 1.
    for (int d = 0; d <= 9; ++d) {
        for (const std::string& key : {std::to_string(d), "KP_" + std::to_string(d)}) {
            tk_.call({"bind", window, "<KeyPress-" + key + ">", Word::list({digit, d})});
        }
    }
    const std::string enter = tk_.command_args(window, [this, token](const Args& args) {
        if (token.lock() && args.size() == 1) on_return(args[0]);
        return std::string();
    });
    // The main window also binds Return for all windows, but gives way when the toplevel has a
    // binding of its own. This one therefore keeps a focused button from being pressed twice.
    for (const char* key : {"<KeyPress-Return>", "<KeyPress-KP_Enter>"}) {
        tk_.call({"bind", window, key, Word::list({enter, "%W"})});
    }
    tk_.call({"bind", window, "<KeyPress-Escape>",
              Word::list({tk_.command(window, guarded([this] { close(); }))})});

    // Creating and starting are separate steps because show_practice dereferences flow_, which is
    // set only once the constructor has returned.
    flow_ = std::make_unique<PracticeFlow>(kind, grid, static_cast<PracticeView&>(*this),
                                           std::move(drivers), std::move(store), seed);
    flow_->start();
    place_over_main();
    tk_.call({"focus", "-force", window});
}

// Tk works out requested sizes when idle, so pending layout is flushed first; otherwise the size
// read for the new window would be out of date.
void PracticeWindow::place_over_main() {
    tk_.update_idletasks();
    auto number = [this](const char* what, const std::string& w) {
        return parse_int(tk_.call({"winfo", what, w})).value_or(0);
    };
    // Centred on the main window, and kept on the screen.
    const int x = number("rootx", ".") + (number("width", ".") - number("reqwidth", window)) / 2;
    const int y = number("rooty", ".") + (number("height", ".") - number("reqheight", window)) / 2;
    // With the main window at x 100 and 800 wide, a window of 500 goes to 100 + 150 = 250. A wider
    // one can give a negative result, which becomes 0.
    tk_.call({"wm", "geometry", window,
              "+" + std::to_string(std::max(0, x)) + "+" + std::to_string(std::max(0, y))});
}

// The token goes first so that pending callbacks lapse, then the flow, which holds a reference to
// this view, and the Tk window last. After close() that window is already gone.
PracticeWindow::~PracticeWindow() {
    alive_.reset();
    flow_.reset();
    if (!closed_ && tk_.window_exists(window)) tk_.try_call({"destroy", window});
}

// Can be reached by button, Escape, shortcut or title bar; closed_ makes a second call do nothing.
void PracticeWindow::close() {
    if (closed_) return;
    closed_ = true;
    if (tk_.window_exists(window)) tk_.call({"destroy", window});
    // Later: this object may be destroyed by it, and the call that closed it is still ours.
    std::weak_ptr<int> token = alive_;
    // The callback is copied because the owner's handler destroys this object, and with it
    // on_close_, while the copy is still running. If the owner has already dropped the object, the
    // token has expired and nothing is called.
    tk_.after(0, [token, fn = on_close_] {
        if (token.lock() && fn) fn();
    });
}

// An iconified window has to be restored first, as raising alone would not bring it back.
void PracticeWindow::raise() {
    if (!tk_.window_exists(window)) return;
    tk_.call({"wm", "deiconify", window});
    tk_.call({"raise", window});
    tk_.call({"focus", "-force", window});
}

// Redraws the whole window from the flow's present state, so it can be called after any change.
// Calls that come once the window is closed are ignored.
void PracticeWindow::show_practice() {
    if (closed_ || !tk_.window_exists(window)) return;
    const PracticeTexts t = practice_texts(*flow_);
    tk_.call({"wm", "title", window, t.title});
    tk_.call({heading_label, "configure", "-text", t.heading});
    std::string prompt = t.prompt;
    const std::string typed = typed_.text(TypedNumber::Clock::now());
    // Typed digits stand behind the prompt until played, as in "[12]"; after the pause text()
    // returns nothing.
    if (!typed.empty()) prompt += "  [" + typed + "]";
    tk_.call({prompt_label, "configure", "-text", prompt});
    const char* colour = t.tone == PracticeTexts::Tone::good  ? style::GREEN_ACTIVE
                         : t.tone == PracticeTexts::Tone::bad ? style::RED
                                                              : style::LIGHT;
    tk_.call({status_label, "configure", "-text", t.status, "-foreground", colour});
    tk_.call({streak_label, "configure", "-text", t.streak});
    tk_.call({next_button, "configure", "-text", t.next});
    if (tk_.window_exists(grade_button)) tk_.call({grade_button, "configure", "-text", t.grade});
    tk_.call({close_button, "configure", "-text", T_line("button.close")});
    const PuzzleSession* s = flow_->session();
    // The next exercise is offered only when the present one is over, solved or failed.
    const bool can_next = flow_->phase() == PracticeFlow::Phase::playing && s && s->over();
    tk_.call({next_button, "state", can_next ? "!disabled" : "disabled"});
    // Has to follow the new button texts, since the underlined position is counted in them.
    apply_shortcuts();

    const int grid = s ? s->grid() : flow_->grid();
    // The board is rebuilt only when its size changes; other redraws, such as one per typed digit,
    // reuse its buttons. The old widgets are destroyed first so that two boards never share the
    // container.
    if (grid != board_grid_) {
        const std::string container = window + ".frame.board";
        for (const std::string& child : tk_.call_list({"winfo", "children", container})) {
            tk_.call({"destroy", child});
        }
        board.forget();
        board.create(container, grid, scale_);
        board_grid_ = grid;
    }
    GameFields g;
    g.grid_size = grid;
    const bool asking = s && s->state() == PuzzleSession::State::your_move;
    // Without a session this is an empty board of the flow's size. The human is to move only while
    // an answer is awaited.
    g.state = GameState(s ? s->moves() : std::vector<int>{}, grid,
                        asking ? Player::HUMAN : Player::IA);
    g.game_in_progress = asking;
    // Nothing is pressable but the legal moves while the player is asked.
    board.show(g, !asking);
    if (s && s->state() == PuzzleSession::State::failed) board.light(s->winning());
}

void PracticeWindow::apply_shortcuts() {
    struct Key {
        const std::string* button;
        const char* letter;
    };
    // An empty script removes a binding; without this the old letters would stay active when the
    // texts change.
    for (const std::string& sequence : shortcut_sequences_) tk_.call({"bind", window, sequence, ""});
    shortcut_sequences_.clear();
    for (const Key& k : {Key{&next_button, "shortcut.next_puzzle"},
                         Key{&grade_button, "shortcut.difficulty"},
                         Key{&close_button, "shortcut.close_practice"}}) {
        if (!tk_.window_exists(*k.button)) continue;
        const std::string letter = T(k.letter);
        const std::string label = tk_.call({*k.button, "cget", "-text"});
        // An index of -1, when the letter is missing from the label, means no underline; the
        // shortcut itself is still bound.
        tk_.call({*k.button, "configure", "-underline", underline_index(label, letter)});
        // A letter outside ASCII takes several bytes in UTF-8 and gets no shortcut.
        if (letter.size() != 1) continue;
        // Tk tells n from N, so both are bound for Shift and Caps Lock. Clearing bit 0x20 turns n
        // (0x6E) into N (0x4E).
        for (const std::string& key : {letter, std::string(1, static_cast<char>(letter[0] & ~0x20))}) {
            const std::string sequence = "<Alt-KeyPress-" + key + ">";
            // As a click: a disabled button does nothing.
            tk_.call({"bind", window, sequence, Word::list({*k.button, "invoke"})});
            shortcut_sequences_.push_back(sequence);
        }
    }
}

// Digits only collect here: 1 then 2 makes 12, and nothing is played before Return. Text that is
// no number arrives as -1 and is dropped, as are digits typed before there is a session.
void PracticeWindow::on_digit(int digit) {
    if (digit < 0 || !flow_->session()) return;
    typed_.add(digit, TypedNumber::Clock::now());
    show_practice();
}

// A typed number takes precedence over the focused button. When none stands, or its pause has run
// out, Return presses the button instead.
void PracticeWindow::on_return(const std::string& widget) {
    if (const std::optional<int> k = typed_.take(TypedNumber::Clock::now())) {
        flow_->press(*k);
        // take() has cleared the digits, so this redraw also removes them from the prompt, even if
        // the move changed nothing.
        show_practice();
        return;
    }
    if (tk_.window_exists(widget) && tk_.call({"winfo", "class", widget}) == "TButton") {
        tk_.call({widget, "invoke"});
    }
}

}  // namespace tolvane
