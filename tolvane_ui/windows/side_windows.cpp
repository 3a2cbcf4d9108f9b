// The move history window.

#include "side_windows.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "i18n.hpp"
#include "preferences.hpp"
#include "review_texts.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {



// Builds the texts of the move history and runs the window that shows them. SideWindows keeps the
// open HistoryWindow in history_window and opens, refreshes, relabels and closes it, while
// HistoryWindow builds its widgets once and then redraws the list through update_history. Game
// data is read through the object that locked() returns, and Tk is called once that object is
// gone. SideWindows works on a shared_ptr of its own during those calls, since history_window may
// be reset meanwhile. Turns follow from parity: with HUMAN first, indexes 0 and 2 are the human's
// and 1 is not.
bool played_by_human(std::size_t index, Player first_player) {
    const bool even = index % 2 == 0;
    return even == (first_player == Player::HUMAN);
}

}  // namespace

// The host is held by reference, so it must outlive this object; the game is shared.
SideWindows::SideWindows(SideWindowHost& host, std::shared_ptr<TolvaneGame> game)
    : host_(host), game_(std::move(game)) {}

std::string history_moves_text(const std::vector<int>& moves, Player first_player,
                               int grid_size) {
    // Every number as wide as the board's largest, so the columns stay aligned.
    const int width = grid_size >= 100 ? 3 : 2;
    std::string text;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // The separator goes before each item but the first: index 4 starts the second line, so
        // indexes 0 to 3 share the first.
        if (i > 0) text += i % 4 == 0 ? "\n\n" : "  \u2192  ";
        char number[16];
        // The width only pads: 7 becomes " 7" at width 2, and a longer number is written in full.
        // Sixteen bytes hold any 32-bit int with its sign and terminator.
        std::snprintf(number, sizeof number, "%*d", width, moves[i]);
        text += played_by_human(i, first_player) ? "\U0001F7E2" : "\U0001F534";
        text += ' ';
        text += number;
    }
    // The end mark needs a move to follow, so an empty list gives an empty string.
    if (!moves.empty()) text += "  \u25C4";
    return text;
}

std::string history_title(std::size_t move_count) {
    if (move_count == 0) return T("button.history") + " (0)";
    // One move takes the singular key; two or more take the plural.
    return T("button.history") + " (" + std::to_string(move_count) + " " +
           T(move_count == 1 ? "history.move" : "history.moves") + ")";
}

std::string history_copy_text(int grid_size, double time_budget, Player first_player,
                              const std::vector<int>& moves, int level, int hints_used,
                              int take_backs, int start_moves) {
    const std::string you = T("game.you");
    const std::string ai = T("game.ai");
    // The header words are fixed French text, while the two side names go through T and follow the
    // current language.
    std::string text = "Partie Tolvane-U (grille 1-" + std::to_string(grid_size) + ", temps " +
                       number_text(time_budget) + "s)\n";
    text += "D\u00e9marr\u00e9e par : " + (first_player == Player::HUMAN ? you : ai) + "\n";
    text += game_extras_text(level, hints_used, take_backs, ExtrasForm::COPY);
    const std::string started = started_from_text(moves, start_moves);
    if (!started.empty()) text += started + "\n";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Each move brings its own line break in front, so the first one leaves an empty line
        // after a header line that ends in "\n", and the text ends without a break. Numbering
        // starts at 1: index 0 is written as "1. ".
        text += "\n" + std::to_string(i + 1) + ". " +
                (played_by_human(i, first_player) ? you : ai) + ": " + std::to_string(moves[i]);
    }
    return text;
}

HistoryWindow::HistoryWindow(SideWindows& side, std::shared_ptr<TolvaneGame> g)
    : game(std::move(g)), side_(&side) {
    TkApp& tk = side.tk();
    // The counter is raised before use, so the paths run .history1, .history2 and so on, and none
    // is used twice by the same SideWindows.
    window = ".history" + std::to_string(++side.history_windows_);
    const std::string frame = window + ".frame";
    const std::string heading = frame + ".heading";
    const std::string list = frame + ".list";
    const std::string canvas = list + ".canvas";
    const std::string scrollbar = list + ".scroll";
    history_text = canvas + ".moves";
    const std::string legend = frame + ".legend";
    const std::string buttons = frame + ".buttons";

    std::weak_ptr<int> token = alive_;
    // Wraps a member function for use as a Tk callback. The weak token is tested before `this` is
    // touched, so a callback that comes after the object's end does nothing. The test does not
    // keep the object alive during the action, so an action that may drop it must take care
    // itself.
    auto guarded = [this, token](void (HistoryWindow::*action)()) {
        return [this, token, action] {
            if (token.lock()) (this->*action)();
        };
    };

    tk.call({"toplevel", window, "-background", style::DARK});
    tk.call({"wm", "title", window, T("history.title")});
    const int scale = side.host_.screen_scale();
    tk.call({"wm", "geometry", window,
             std::to_string(450 * scale) + "x" + std::to_string(350 * scale)});
    tk.call({"wm", "resizable", window, 1, 1});
    // The title bar's close button runs on_close as well, so that history_window is cleared along
    // with the widget.
    tk.call({"wm", "protocol", window, "WM_DELETE_WINDOW",
             Word::list({tk.command(window, guarded(&HistoryWindow::on_close))})});

    tk.call({"ttk::frame", frame, "-style", "Game.TFrame", "-padding", 15 * scale});
    tk.call({"pack", frame, "-fill", "both", "-expand", 1});
    tk.call({"ttk::label", heading, "-text", T_line("history.title"), "-style", "Title.TLabel", "-font",
             style::font(style::HISTORY_HEADING_FONT)});
    tk.call({"pack", heading, "-pady", Word::list({0, 10 * scale})});
    // The buttons and the legend are packed before the list, from the bottom: when the window
    // is short, the list gives up its room first and the buttons stay visible.
    tk.call({"ttk::frame", buttons, "-style", "Game.TFrame"});
    tk.call({"pack", buttons, "-side", "bottom", "-pady", Word::list({10 * scale, 0})});
    tk.call({"ttk::label", legend, "-text", T_line("history.legend"), "-style", "Info.TLabel"});
    tk.call({"pack", legend, "-side", "bottom", "-pady", 5 * scale});
    tk.call({"ttk::frame", list, "-style", "Game.TFrame"});
    tk.call({"pack", list, "-fill", "both", "-expand", 1, "-pady", 10 * scale});
    // A long game scrolls: the moves label sits in a canvas with a scroll bar.
    tk.call({"canvas", canvas, "-background", style::PANEL, "-highlightthickness", 0, "-borderwidth",
             0, "-width", 1, "-height", 1});
    // The two are tied both ways: the bar moves the canvas through yview, and the canvas reports
    // its position back through set.
    tk.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command",
             Word::list({canvas, "yview"})});
    tk.call({canvas, "configure", "-yscrollcommand", Word::list({scrollbar, "set"})});
    tk.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
    // The canvas asks for one pixel each way, so its real size comes from fill and expand, and a
    // long list does not enlarge what the window requests.
    tk.call({"pack", canvas, "-side", "left", "-fill", "both", "-expand", 1});
    // Anchored top left: the list grows downwards from the first move.
    tk.call({"ttk::label", history_text, "-style", "History.TLabel", "-justify", "left", "-anchor",
             "nw", "-text", ""});
    const std::string item =
        tk.call({canvas, "create", "window", 0, 0, "-anchor", "nw", "-window", history_text});
    // The label is at least as wide and as high as the canvas, and the scroll region follows it.
    auto last_height = std::make_shared<int>(-1);
    // Captures paths and the interpreter but not `this`, so it needs no guard of the kind above.
    // The last height sits behind a shared_ptr so that it lasts from one call to the next.
    const std::string fit = tk.command(canvas, [&tk, canvas, item, label = history_text,
                                                last_height] {
        // Without both widgets the winfo calls below would have nothing to measure.
        if (!tk.window_exists(canvas) || !tk.window_exists(label)) return;
        const int cw = std::stoi(tk.call({"winfo", "width", canvas}));
        const int ch = std::stoi(tk.call({"winfo", "height", canvas}));
        const int lw = std::stoi(tk.call({"winfo", "reqwidth", label}));
        const int lh = std::stoi(tk.call({"winfo", "reqheight", label}));
        // Uses the label's requested size, not its current one, so the size set here does not feed
        // back into the next run. With a canvas of 400x200 and a label asking for 300x500, the
        // item and the scroll region become 400x500.
        const int w = std::max(cw, lw);
        const int h = std::max(ch, lh);
        tk.call({canvas, "itemconfigure", item, "-width", w, "-height", h});
        tk.call({canvas, "configure", "-scrollregion", Word::list({0, 0, w, h})});
        // A list that grew shows its latest move.
        if (lh != *last_height) tk.call({canvas, "yview", "moveto", 1});
        *last_height = lh;
    });
    tk.call({"bind", canvas, "<Configure>", Word::list({fit})});
    tk.call({"bind", history_text, "<Configure>", Word::list({fit})});
    // The wheel scrolls the list (X11 sends it as buttons 4 and 5).
    for (const std::string& target : {canvas, history_text}) {
        tk.call({"bind", target, "<Button-4>", Word::list({canvas, "yview", "scroll", -1, "units"})});
        tk.call({"bind", target, "<Button-5>", Word::list({canvas, "yview", "scroll", 1, "units"})});
    }

    // One row of the button table: the last part of the widget path, the key of its text, and the
    // member function it runs.
    struct Button {
        const char* name;
        const char* key;
        void (HistoryWindow::*action)();
    };
    // Packed from the left, so the order here is the order on screen.
    for (const Button& b : {Button{"copy", "button.copy", &HistoryWindow::copy_history},
                            Button{"export", "button.export", &HistoryWindow::export_game},
                            Button{"close", "button.close", &HistoryWindow::on_close},
                            Button{"review", "button.review", &HistoryWindow::review}}) {
        const std::string path = buttons + "." + b.name;
        tk.call({"ttk::button", path, "-text", T_line(b.key)});
        tk.call({path, "configure", "-command", Word::list({tk.command(path, guarded(b.action))})});
        tk.call({"pack", path, "-side", "left", "-padx", 5});
    }
    // The analysis board, on a row of its own above the others: five buttons do not fit the
    // window's width in every language.
    const std::string study = frame + ".study";
    tk.call({"ttk::frame", study, "-style", "Game.TFrame"});
    // The packer hands out room in packing order. With -after, this row comes right behind the
    // buttons and before the legend and the list; at the end of the order it would get only what
    // the list leaves.
    tk.call({"pack", study, "-side", "bottom", "-after", buttons, "-pady",
             Word::list({5 * scale, 0})});
    const std::string analysis = study + ".analysis";
    tk.call({"ttk::button", analysis, "-text", T_line("button.analysis")});
    tk.call({analysis, "configure", "-command",
             Word::list({tk.command(analysis, guarded(&HistoryWindow::analysis))})});
    tk.call({"pack", analysis, "-side", "left", "-padx", 5});

    update_history();
    // At least its usual size, and never narrower than its buttons and heading ask.
    tk.update_idletasks();
    // The requested width is current only after the idle tasks have run. At scale 1, a request of
    // 520 opens the window at 520x350, and a request of 400 still opens it at 450.
    const int width = std::max(450 * scale, std::stoi(tk.call({"winfo", "reqwidth", window})));
    tk.call({"wm", "geometry", window,
             std::to_string(width) + "x" + std::to_string(350 * scale)});
    // The minimum is the requested width itself, so a window opened at 450 with a request of 400
    // can still be narrowed to 400.
    tk.call({"wm", "minsize", window, std::stoi(tk.call({"winfo", "reqwidth", window})),
             200 * scale});
}

void HistoryWindow::update_history() {
    std::vector<int> moves;
    Player first = Player::HUMAN;
    int grid_size = 0;
    std::string extras;
    std::string started;
    {
        // Everything the texts need is copied or built inside this block, so f is released before
        // the Tk calls. Without a state the move list stays empty and the "no moves" text is
        // shown.
        auto f = game->locked();
        if (f->state) moves = f->state->moves();
        first = f->first_player;
        grid_size = f->grid_size;
        extras = game_extras_text(f->level, f->hints_used, f->take_backs, ExtrasForm::WINDOW);
        started = started_from_text(moves, f->start_moves);
    }
    TkApp& tk = side_->tk();
    std::string text = moves.empty() ? T_line("history.no_moves")
                                     : history_moves_text(moves, first, grid_size);
    // A game played at another level, with hints or take-backs, says so below its moves.
    if (!extras.empty()) text += "\n\n" + line_text(extras);
    // A game played on from a position names it.
    if (!started.empty()) text += "\n\n" + line_text(started);
    tk.call({history_text, "configure", "-text", text});
    tk.call({"wm", "title", window, history_title(moves.size())});
}

void HistoryWindow::copy_history() {
    std::string text;
    {
        auto f = game->locked();
        // With no state there is nothing to copy: the clipboard keeps its contents and no message
        // appears.
        if (!f->state) return;
        text = history_copy_text(f->grid_size, f->time_budget, f->first_player, f->state->moves(),
                                 f->level, f->hints_used, f->take_backs, f->start_moves);
    }
    // The message box below runs a nested event loop in which this object may be dropped;
    // from here on only locals are used.
    TkApp& tk = side_->tk();
    // A copy of the path, because the member may be gone by the time the last call needs it.
    const std::string w = window;
    tk.clipboard_set(text);
    tk.try_call({"raise", w});
    tk.try_call({"focus", "-force", w});
    // Kept on top only while the message is up. The call that undoes it is a try_call, as the
    // window may have been closed meanwhile.
    tk.try_call({"wm", "attributes", w, "-topmost", 1});
    tk.show_info(T("history.copied_title"), T("history.copied"), w);
    tk.try_call({"wm", "attributes", w, "-topmost", 0});
}

void HistoryWindow::export_game() {
    TkApp& tk = side_->tk();
    tk.try_call({"raise", window});
    tk.try_call({"focus", "-force", window});
    side_->open_export_dialog();
}

void HistoryWindow::review() { side_->open_review(); }

// Goes straight to the host, whose default open_analysis does nothing.
void HistoryWindow::analysis() { side_->host_.open_analysis(); }

void HistoryWindow::on_close() {
    side_->tk().try_call({"destroy", window});
    // Last: this may drop the side windows' reference to this object.
    if (side_->history_window.get() == this) side_->history_window.reset();
}

void SideWindows::open_history() {
    {
        auto f = game_->locked();
        // A finished game still opens its history as long as its state is there; only a game
        // neither in progress nor with a state is refused.
        if (!f->game_in_progress && !f->state) return;
    }
    if (auto open = history_window) {
        // The raise doubles as a test that the window still exists. When it fails, the old object
        // is let go and a new window is built below.
        if (tk().try_call({"raise", open->window}).ok) {
            tk().try_call({"focus", "-force", open->window});
            return;
        }
        // Clears the slot only if it still holds the window that was tried, not one put there in
        // the meantime.
        if (history_window == open) history_window.reset();
    }
    history_window = std::make_shared<HistoryWindow>(*this, game_);
}

void SideWindows::refresh_history() {
    if (auto window = history_window) {
        try {
            window->update_history();
        } catch (...) {
            if (history_window == window) history_window.reset();
        }
    }
}

// Unlike refresh_history, a failure here leaves history_window set.
void SideWindows::relabel_history() {
    if (auto window = history_window) {
        try {
            // update_history replaces this plain title with the one that carries the move count,
            // so it stays only if the update fails first.
            tk().call({"wm", "title", window->window, T("history.title")});
            window->update_history();
        } catch (...) {
            // The rest of the window is already re-labelled.
        }
    }
}

void SideWindows::close_history() {
    // Emptying the slot first means on_close finds another value there and skips its own reset;
    // the local pointer keeps the object alive until the block ends.
    if (auto window = std::move(history_window)) {
        history_window.reset();
        try {
            window->on_close();
        } catch (...) {
            // Forgotten all the same.
        }
        history_window.reset();
    }
}

}  // namespace tolvane
