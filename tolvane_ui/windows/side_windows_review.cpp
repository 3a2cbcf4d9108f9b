// The review of a game, move by move.

#include <algorithm>
#include <string>
#include <vector>

#include "i18n.hpp"
#include "review_texts.hpp"
#include "side_windows.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

// Foreground of one of the three text tags that open_review configures. Kept moves and moves that
// gave the win away get their colours here, while lost ones use style::MUTED directly.
constexpr const char* KEPT_COLOUR = style::GREEN_ACTIVE;
constexpr const char* GAVE_AWAY_COLOUR = style::RED;

}  // namespace

// Builds a new window from one snapshot of the game. The lines are computed once, so moves played
// afterwards do not appear in it; opening the review again shows them.
void SideWindows::open_review() {
    GameFields g = game_->snapshot();
    // With no game or no move yet there is nothing to review: the call returns before a window
    // number is used up.
    if (!g.state || g.state->moves().empty()) return;
    TkApp& t = tk();
    const int scale = host_.screen_scale();
    // Tk refuses to create a widget whose path is already taken, so each opening gets a number of
    // its own and several reviews can stand side by side. Every child path below starts with this
    // one.
    const std::string w = ".review" + std::to_string(++review_windows_);
    const std::string frame = w + ".frame";
    const std::string sentence = frame + ".sentence";
    const std::string list = frame + ".list";
    const std::string text = list + ".text";
    const std::string scrollbar = list + ".scroll";
    const std::string buttons = frame + ".buttons";

    const ReviewLines review = review_lines(g.state->max_n(), g.state->moves(), g.first_player,
                                            reviewed_loser(g), T("game.you"), T("game.ai"),
                                            /*aligned=*/true);

    t.call({"toplevel", w, "-background", style::DARK});
    t.call({"wm", "title", w, T("review.title")});
    // A first size, set again at the end once the buttons' width is known. At scale 2 it is
    // 1120x840.
    t.call({"wm", "geometry", w, std::to_string(560 * scale) + "x" + std::to_string(420 * scale)});
    t.call({"wm", "resizable", w, 1, 1});
    t.call({"ttk::frame", frame, "-style", "Game.TFrame", "-padding", 15 * scale});
    t.call({"pack", frame, "-fill", "both", "-expand", 1});
    // The frame's padding takes 15 pixels on each side of the 560, which leaves 530: a wrap at 520
    // keeps the sentence inside.
    t.call({"ttk::label", sentence, "-text", review.sentence, "-style", "Title.TLabel",
            "-wraplength", 520 * scale, "-justify", "left"});
    t.call({"pack", sentence, "-anchor", "w", "-pady", Word::list({0, 10 * scale})});
    // Packed before the list, because Tk hands out space in packing order: when the window is made
    // smaller, the list shrinks first and the buttons stay visible.
    t.call({"ttk::frame", buttons, "-style", "Game.TFrame"});
    t.call({"pack", buttons, "-side", "bottom", "-pady", Word::list({10 * scale, 0})});
    t.call({"ttk::frame", list, "-style", "Game.TFrame"});
    t.call({"pack", list, "-fill", "both", "-expand", 1});
    // A requested size of one character lets the packer stretch the text to the room left over.
    // The widget's own default size would otherwise count in the requested width measured below.
    t.call({"text", text, "-background", style::PANEL, "-foreground", style::LIGHT, "-font",
            style::font(style::TABLE_FONT), "-relief", "flat", "-highlightthickness", 0, "-wrap",
            "word", "-padx", 10 * scale, "-pady", 10 * scale, "-width", 1, "-height", 1});
    t.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command",
            Word::list({text, "yview"})});
    t.call({text, "configure", "-yscrollcommand", Word::list({scrollbar, "set"})});
    // Packed before the text, so that a narrow window takes width from the text and not from the
    // scrollbar.
    t.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
    t.call({"pack", text, "-side", "left", "-fill", "both", "-expand", 1});
    // The tag names come from mark_name, as they do at insertion, so the two cannot drift apart. A
    // line whose mark has no colour set here would show in LIGHT, the widget's own foreground.
    t.call({text, "tag", "configure", mark_name(ReviewMark::kept), "-foreground", KEPT_COLOUR});
    t.call({text, "tag", "configure", mark_name(ReviewMark::gave_away), "-foreground",
            GAVE_AWAY_COLOUR});
    t.call({text, "tag", "configure", mark_name(ReviewMark::lost), "-foreground", style::MUTED});

    for (const ReviewLine& line : review.lines) {
        t.call({text, "insert", "end", line.text + "\n", mark_name(line.mark)});
    }
    // Only after the insertions: a disabled text ignores them, even from the program.
    t.call({text, "configure", "-state", "disabled"});

    // The callback keeps its own copy of this string, since the locals here are gone by the time
    // the button is pressed.
    const std::string copied = review_text(review);
    const std::string copy = buttons + ".copy";
    const std::string close = buttons + ".close";
    t.call({"ttk::button", copy, "-text", T_line("button.copy")});
    t.call({copy, "configure", "-command",
            Word::list({t.command(copy, [&t, copied] { t.clipboard_set(copied); })})});
    t.call({"ttk::button", close, "-text", T_line("button.close")});
    t.call({close, "configure", "-command",
            Word::list({t.command(close, [&t, w] { t.try_call({"destroy", w}); })})});
    // The game on the main window's board, and the exercise on its mistakes: the review
    // window makes way for them.
    // On a row of their own above the others: four buttons do not fit the window's width in
    // every language.
    const std::string study = frame + ".study";
    t.call({"ttk::frame", study, "-style", "Game.TFrame"});
    // "-after" puts this row right behind the buttons in the packing order and so ahead of the
    // list. Both rows go to the bottom: the buttons take the lowest strip, this one the strip
    // above.
    t.call({"pack", study, "-side", "bottom", "-after", buttons, "-pady",
            Word::list({10 * scale, 0})});
    const std::string analysis = study + ".analysis";
    const std::string learn = study + ".learn";
    // Lets the callbacks capture the host itself instead of `this`.
    SideWindowHost& host = host_;
    t.call({"ttk::button", analysis, "-text", T_line("button.analysis")});
    t.call({analysis, "configure", "-command", Word::list({t.command(analysis, [&t, &host, w] {
                t.try_call({"destroy", w});
                host.open_analysis();
            })})});
    t.call({"ttk::button", learn, "-text", T_line("button.learn")});
    t.call({learn, "configure", "-command", Word::list({t.command(learn, [&t, &host, w] {
                t.try_call({"destroy", w});
                host.open_learning();
            })})});
    // Read once from the snapshot: the button stays disabled in this window even if the game ends
    // while it is open.
    if (g.game_in_progress) t.call({learn, "state", "disabled"});
    // One loop fills both rows, as each button is packed into the parent named in its path:
    // analysis and learn in the upper row, copy and close in the lower.
    for (const std::string& b : {analysis, learn, copy, close}) {
        t.call({"pack", b, "-side", "left", "-padx", 5});
    }
    // Never narrower than its buttons ask, in any language.
    t.update_idletasks();
    // Tk works out requested sizes when idle, hence the update just before. At scale 1, buttons
    // asking for 610 pixels give 610x420, and 500 leaves 560x420.
    const int asked = std::stoi(t.call({"winfo", "reqwidth", w}));
    t.call({"wm", "geometry", w,
            std::to_string(std::max(560 * scale, asked)) + "x" + std::to_string(420 * scale)});
    // The user may go below the opening width, but not below what the contents ask for.
    t.call({"wm", "minsize", w, asked, 200 * scale});
}

}  // namespace tolvane
