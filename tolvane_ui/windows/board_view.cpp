/*
 * Builds the grid of number buttons and keeps their styles and states in step with a game position
 * or a mode's picture. Refreshes go through set_button(), which compares the wanted look with
 * looks_, the record of what each button was last given, and skips the Tk calls when nothing
 * changed. Code that styles buttons directly must therefore update or clear that record, as
 * reset(), light() and set_look() do. create() has to come first, and forget() follows once the
 * widgets are destroyed.
 */
#include "board_view.hpp"

#include <algorithm>
#include <iterator>

#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

// Indexed by the squeeze. Levels 2 and 3 share a prefix because they differ in the window's gaps,
// not in the button's style.
constexpr const char* SQUEEZE_PREFIXES[] = {"", "Tight.", "Tightest.", "Tightest."};
static_assert(std::size(SQUEEZE_PREFIXES) == MAX_SQUEEZE + 1);

// "Tight.Played8.TButton" -> "Played".
std::string style_kind(const std::string& style) {
    // The dot cuts off a prefix just when the name starts with "Tight"; "Number10.TButton" is kept
    // whole and read up to its first digit, giving "Number".
    const auto dot = style.find('.');
    const std::string rest =
        dot != std::string::npos && style.rfind("Tight", 0) == 0 ? style.substr(dot + 1) : style;
    std::size_t end = 0;
    while (end < rest.size() && ((rest[end] >= 'A' && rest[end] <= 'Z') ||
                                 (rest[end] >= 'a' && rest[end] <= 'z'))) {
        ++end;
    }
    return rest.substr(0, end);
}

}  // namespace

// A size of 40 gives 8 columns, so 5 rows. 50 has its own line; any other size above 40 falls
// through to the last one.
BoardLayout board_layout(int n) {
    if (n <= 20) return {5, 11, 5};
    if (n <= 30) return {6, 10, 5};
    if (n <= 40) return {8, 9, 4};
    if (n == 50) return {10, 9, 4};
    return {10, 8, 4};
}

// For 20 numbers the font is 11: squeezes 0, 1 and 2 at 11, then squeeze 3 at 11 down to 6, nine
// looks in all. A caller can take the first that fits.
std::vector<BoardLook> board_looks(int grid_size) {
    const int f = board_layout(grid_size).font_size;
    std::vector<BoardLook> looks;
    for (int squeeze = 0; squeeze < MAX_SQUEEZE; ++squeeze) looks.push_back({f, squeeze});
    for (int size = f; size >= style::MIN_BOARD_FONT; --size) looks.push_back({size, MAX_SQUEEZE});
    return looks;
}

BoardView::BoardView(TkApp& tk, std::function<void(int)> on_press)
    : tk_(tk), on_press_(std::move(on_press)) {}

void BoardView::create(const std::string& container, int n, int pixel_scale) {
    const BoardLayout layout = board_layout(n);
    font_size = layout.font_size;
    squeeze = 0;

    const std::string board = TkApp::child_path(container, "board");
    tk_.call({"ttk::frame", board, "-style", "Game.TFrame"});
    tk_.call({"pack", board});
    frame = board;
    // One command for the whole board; the number comes as its argument.
    const std::string press = tk_.command_args(board, [this](const Args& args) {
        if (args.size() == 1) {
            if (auto k = parse_int(args[0])) on_press_(*k);
        }
        return std::string();
    });

    buttons.clear();
    looks_.clear();
    const std::string number = style("Number");
    const int gap = 3 * pixel_scale;
    for (int k = 1; k <= n; ++k) {
        const std::string path = TkApp::child_path(board, "n" + std::to_string(k));
        tk_.call({"ttk::button", path, "-text", k, "-width", layout.button_width, "-style", number,
                  "-command", Word::list({press, k})});
        // Numbers run row by row from 1, hence the k - 1: with 5 columns, 7 lands in row 1, column
        // 1, both counted from 0.
        tk_.call({"grid", path, "-row", (k - 1) / layout.columns, "-column",
                  (k - 1) % layout.columns, "-padx", gap, "-pady", gap});
        buttons.push_back(path);
    }
}

std::string BoardView::style(const std::string& kind) const {
    const int s = std::clamp(squeeze, 0, MAX_SQUEEZE);
    return SQUEEZE_PREFIXES[s] + kind + std::to_string(font_size) + ".TButton";
}

bool BoardView::set_look(const BoardLook& look, int pixel_scale) {
    if (look.font_size == font_size && look.squeeze == squeeze) return false;
    // The gaps differ on the two sides of squeeze 2 only: going from 1 to 2 cuts them from 3
    // pixels to 1 before scaling, going from 2 to 3 leaves them.
    const bool gaps_change = (look.squeeze >= 2) != (squeeze >= 2);
    font_size = look.font_size;
    squeeze = look.squeeze;
    const int gap = (squeeze >= 2 ? 1 : 3) * pixel_scale;
    for (const std::string& b : buttons) {
        // The kind is read back from Tk because looks_ may be empty at this point; a played number
        // thus stays played in the new font and padding.
        const std::string kind = style_kind(tk_.call({b, "cget", "-style"}));
        tk_.call({b, "configure", "-style", style(kind)});
        if (gaps_change) tk_.call({"grid", "configure", b, "-padx", gap, "-pady", gap});
    }
    // The next refresh gives every button its look again.
    looks_.clear();
    return true;
}

void BoardView::reset(int grid_size) {
    const std::string number = style("Number");
    for (int k = 1; k <= grid_size && k <= static_cast<int>(buttons.size()); ++k) {
        tk_.call({buttons[k - 1], "state", "!disabled"});
        tk_.call({buttons[k - 1], "configure", "-text", k, "-style", number});
        // Updated where a record exists. When looks_ is empty it stays so, and the next
        // set_button() styles its button again.
        if (static_cast<std::size_t>(k) <= looks_.size()) looks_[k - 1] = number + "+";
    }
}

// Does nothing without a state, so the board keeps its last look. The legal moves must come in
// ascending order, since they are searched by halving.
void BoardView::show(const GameFields& g, bool beginner) {
    if (!g.state) return;
    const bool in_progress = g.game_in_progress;
    const bool human_to_move = in_progress && g.state->current_player() == Player::HUMAN;
    const std::vector<int> available =
        in_progress ? g.state->get_all_legal_moves() : std::vector<int>{};
    std::vector<bool> played(buttons.size() + 1, false);
    for (int m : g.state->moves()) {
        if (m >= 1 && static_cast<std::size_t>(m) < played.size()) played[m] = true;
    }
    const int last = std::min<int>(g.grid_size, static_cast<int>(buttons.size()));
    for (int k = 1; k <= last; ++k) {
        std::string s;
        bool on = true;
        if (played[k]) {
            s = style(g.state->last_move() == k ? "LastPlayed" : "Played");
            on = false;
        } else if (human_to_move && std::binary_search(available.begin(), available.end(), k)) {
            // The hint stands out in every mode, until the human plays.
            const bool hinted = g.hint && g.hint->move == k;
            s = style(hinted ? "Hint" : beginner ? "Playable" : "Number");
        } else {
            // Out of beginner mode a number that cannot be played looks like the others and stays
            // pressable; in beginner mode it is disabled.
            s = style("Number");
            on = !beginner;
        }
        set_button(k, s, on);
    }
}

void BoardView::set_button(int k, const std::string& s, bool on) {
    // Re-styling an unchanged button still costs a relayout: skip those.
    std::string look = s + (on ? "+" : "-");
    // The record is a style name plus a sign, such as "Played8.TButton-" for a disabled button, so
    // a change of either part counts.
    if (static_cast<std::size_t>(k) <= looks_.size() && looks_[k - 1] == look) return;
    const std::string& b = buttons[k - 1];
    tk_.call({b, "configure", "-text", k, "-style", s});
    tk_.call({b, "state", on ? "!disabled" : "disabled"});
    if (looks_.size() != buttons.size()) looks_.assign(buttons.size(), "");
    looks_[k - 1] = std::move(look);
}

void BoardView::show_picture(const BoardPicture& p) {
    const int last = std::min<int>(p.grid, static_cast<int>(buttons.size()));
    std::vector<char> played(last + 1, 0);
    std::vector<char> lit(last + 1, 0);
    for (int m : p.played) {
        if (m >= 1 && m <= last) played[m] = 1;
    }
    for (int m : p.lit) {
        if (m >= 1 && m <= last) lit[m] = 1;
    }
    for (int k = 1; k <= last; ++k) {
        const bool framed = p.framed == k;
        // Played wins over framed, and framed over lit; a number both framed and lit gets the
        // style that joins the two.
        const char* kind = played[k]  ? "Played"
                           : framed   ? (lit[k] ? "FramedHint" : "Framed")
                           : lit[k]   ? "Hint"
                                      : "Number";
        set_button(k, style(kind), !played[k]);
    }
}

// Goes round set_button() but notes the result in looks_, so the next show() sees the difference
// and restyles these numbers.
void BoardView::light(const std::vector<int>& numbers) {
    const std::string hint = style("Hint");
    if (looks_.size() != buttons.size()) looks_.assign(buttons.size(), "");
    for (int k : numbers) {
        if (k < 1 || static_cast<std::size_t>(k) > buttons.size()) continue;
        tk_.call({buttons[k - 1], "configure", "-style", hint});
        tk_.call({buttons[k - 1], "state", "disabled"});
        looks_[k - 1] = hint + "-";
    }
}

void BoardView::forget() {
    frame.reset();
    buttons.clear();
    looks_.clear();
}

}  // namespace tolvane
