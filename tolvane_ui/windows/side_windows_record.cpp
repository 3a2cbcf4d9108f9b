// The player's record in the table window: the counts of every board and level, then one board
// at a time (its buttons, or Left and Right) with its last games, its win rate by level over
// time and its puzzles; "Export as CSV" writes the listed games.

#include <algorithm>
#include <cctype>
#include <memory>

#include "i18n.hpp"
#include "main_window_keys.hpp"
#include "player_record.hpp"
#include "practice_window.hpp"
#include "record_summary.hpp"
#include "side_windows.hpp"
#include "styles.hpp"
#include "tk_layer.hpp"

namespace tolvane {

namespace {

// Also sets the width of the strip's canvas, 20 * 29 + 4 = 584 units, so a larger count widens the
// window as well.
constexpr int STRIP_GAMES = 20;
constexpr int GROUP = 10;          // games a point of the chart
constexpr std::size_t POINTS = 30;  // the newest groups of each level
// Matches the six entries of LINE_COLOURS, so that no two lines in one chart share a colour.
// Raising it without adding colours makes the seventh line reuse the first.
constexpr std::size_t CHART_LEVELS = 6;
constexpr int TABLE_LINES = 8;
// The puzzles' heading, three grades and the streaks.
constexpr long PUZZLE_LINES = 5;
constexpr int WRAP = 600;
// The chart sizes are in unscaled units; the canvas and the drawing code both multiply them by the
// screen scale and must keep doing so together.
constexpr int CHART_WIDTH = 600;
constexpr int CHART_HEIGHT = 190;
// The chart's lines: told apart by colour and by the shape of their points.
constexpr const char* LINE_COLOURS[] = {"#5DADE2", "#F4D03F", style::ORANGE, "#E74C3C",
                                        "#AF7AC5", "#48C9B0"};

std::string count_text(long long n) { return std::to_string(n); }

// The heading row is there even for an empty record, so a caller has to look for more than one row
// to know that there is anything to show. Within a board, the level rows come first, then one row
// for games begun from a position, with a text in the level column instead of a number.
std::vector<std::vector<std::string>> count_rows(const PlayerRecord& record) {
    std::vector<std::vector<std::string>> rows{{T_line("record.board"), T_line("record.level"),
                                                T_line("record.games"), T_line("record.wins"),
                                                T_line("record.losses")}};
    const std::string from = T_line("record.from_position");
    for (const int board : record_boards(record)) {
        const auto levels = record.lines.find(board);
        // A board may have level counts, position counts or both, so each map is searched on its
        // own and a missing entry adds no row.
        if (levels != record.lines.end()) {
            for (const auto& [level, line] : levels->second) {
                rows.push_back({std::to_string(board), std::to_string(level), count_text(line.games),
                                count_text(line.wins), count_text(line.losses)});
            }
        }
        const auto positions = record.from_position.find(board);
        if (positions != record.from_position.end()) {
            const RecordLine& line = positions->second;
            rows.push_back({std::to_string(board), from, count_text(line.games),
                            count_text(line.wins), count_text(line.losses)});
        }
    }
    return rows;
}

// What the window shows of one record, kept for its callbacks.
struct RecordView {
    TkApp* tk = nullptr;
    std::string window;
    int scale = 1;
    // Read once when the window opens; the strip, chart and puzzles are drawn from this copy. The
    // CSV export reads the file again and uses this copy as its fallback.
    PlayerRecord record;
    std::vector<int> boards;
    // The Tcl variable shared by the board buttons; its text is the chosen board's number. It
    // stays empty, like the widget paths below, when the record has no boards.
    std::string board_var;
    std::string strip_label, strip, chart_label, chart, puzzles;

    // Turns the variable's text back into a board by comparing it with the known ones, so a text
    // that matches none gives the first board instead of a parsing error. 0 means that there are
    // no boards.
    int board() const {
        const std::string value = tk->get_var(board_var);
        for (int b : boards) {
            if (std::to_string(b) == value) return b;
        }
        return boards.empty() ? 0 : boards.front();
    }

    // Moves through the boards in a ring. With three boards, a step of -1 from index 0 gives (-1 %
    // 3 + 3) % 3 = 2, and a step of 1 from index 2 gives 0.
    void step(int by) {
        if (boards.empty()) return;
        const auto at = std::find(boards.begin(), boards.end(), board()) - boards.begin();
        // Signed on purpose: with an unsigned size, at + by would turn -1 into a huge number
        // before the remainder is taken.
        const auto n = static_cast<std::ptrdiff_t>(boards.size());
        tk->set_var(board_var, std::to_string(boards[static_cast<std::size_t>(((at + by) % n + n) % n)]));
        // Setting the variable selects the matching button but does not run its -command, so the
        // redraw has to be asked for here.
        draw();
    }

    // Reads the choice once and hands it to the three parts, so they show the same board. The
    // widgets must exist by then, since the parts configure them.
    void draw() {
        const int b = board();
        draw_strip(b);
        draw_chart(b);
        draw_puzzles(b);
    }

    void draw_strip(int b) {
        const int px = scale;
        const auto games = last_games(record, b, STRIP_GAMES);
        tk->call({strip_label, "configure", "-text",
                  line_text(fill_slots(T("record.last_games"),
                                       {{"count", std::to_string(STRIP_GAMES)}}))});
        // Canvas items stay until deleted; without this the last board's boxes would remain under
        // the new ones.
        tk->call({strip, "delete", "all"});
        const std::string win = line_text(T("record.win_mark"), 2);
        const std::string loss = line_text(T("record.loss_mark"), 2);
        // A box and its gap take 29 units, the figure used for the canvas width in show_record. At
        // scale 1 the first box spans 2 to 26, the second 31 to 55 and the twentieth 553 to 577,
        // inside the 584 units. Change the sizes in both places.
        const int box = 24 * px;
        const int gap = 5 * px;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const int x = 2 * px + static_cast<int>(i) * (box + gap);
            const bool won = games[i].human_won;
            // A dashed outline marks a game begun from a position; an empty -dash gives a solid
            // one.
            tk->call({strip, "create", "rectangle", x, 2 * px, x + box, 2 * px + box, "-fill",
                      won ? style::GREEN : style::RED, "-outline", style::LIGHT, "-width", px,
                      "-dash", games[i].from_position() ? Word("4") : Word("")});
            tk->call({strip, "create", "text", x + box / 2, 2 * px + box / 2, "-text",
                      won ? win : loss, "-fill", "white", "-font",
                      style::font(style::TABLE_HEADER_FONT)});
        }
        if (games.empty()) {
            tk->call({strip, "create", "text", 2 * px, 2 * px + box / 2, "-anchor", "w",
                      "-text", line_text(T("record.chart_empty")), "-fill", style::LIGHT,
                      "-font", style::font(style::TEXT_FONT)});
        }
    }

    void draw_chart(int b) {
        const int px = scale;
        tk->call({chart, "delete", "all"});
        auto lines = win_rate_by_level(record, b, GROUP, POINTS);
        tk->call({chart_label, "configure", "-text",
                  line_text(fill_slots(T("record.chart"), {{"group", std::to_string(GROUP)}}))});
        // The plot area, leaving room for the percentages on the left, the legend on the right and
        // the group numbers below. At scale 1 it runs from x 44 to 490 and from y 10 to 168.
        const int left = 44 * px, top = 10 * px, right = (CHART_WIDTH - 110) * px,
                  bottom = (CHART_HEIGHT - 22) * px;
        const Word font = style::font(style::TABLE_FONT);
        for (int percent : {0, 50, 100}) {
            // Canvas y grows downwards, so a rate is subtracted from the bottom: at scale 1, 50
            // gives 168 - 158 * 50 / 100 = 89. Multiplying first matters, as 50 / 100 in integers
            // is 0.
            const int y = bottom - (bottom - top) * percent / 100;
            tk->call({chart, "create", "line", left, y, right, y, "-fill", style::MUTED,
                      "-dash", percent == 0 ? Word("") : Word("2 4")});
            tk->call({chart, "create", "text", left - 6 * px, y, "-anchor", "e", "-text",
                      std::to_string(percent) + "%", "-fill", style::LIGHT, "-font", font});
        }
        // The grid is already drawn, so an empty board shows the axes with a message in the
        // middle. Returning here also means that the code below has at least one level.
        if (lines.empty()) {
            tk->call({chart, "create", "text", (left + right) / 2, (top + bottom) / 2, "-text",
                      line_text(T("record.chart_empty")), "-fill", style::LIGHT, "-font",
                      style::font(style::TEXT_FONT)});
            return;
        }
        // The levels with the most games, when a hand-made record has many.
        std::vector<std::pair<int, std::vector<RatePoint>>> shown(lines.begin(), lines.end());
        if (shown.size() > CHART_LEVELS) {
            // Ranks by the number of points, not of games. The stable sort lets levels with
            // equally many points keep their earlier order, so the choice does not vary between
            // redraws.
            std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& c) {
                return a.second.size() > c.second.size();
            });
            shown.resize(CHART_LEVELS);
            // Back to level order after the cut, since the position in this list decides a level's
            // colour, shape and legend row.
            std::sort(shown.begin(), shown.end(),
                      [](const auto& a, const auto& c) { return a.first < c.first; });
        }
        std::size_t most = 1;
        for (const auto& [level, points] : shown) most = std::max(most, points.size());
        // One horizontal scale serves the shown levels, so a level with fewer groups ends before
        // the right edge. With four groups at scale 1 the points fall at 44, 192, 341 and 490. A
        // single group sits in the middle at 267, which also avoids dividing by zero.
        const auto x_of = [&](std::size_t i) {
            return most == 1 ? (left + right) / 2
                             : left + static_cast<int>((right - left) * static_cast<long>(i) /
                                                       static_cast<long>(most - 1));
        };
        tk->call({chart, "create", "text", left, bottom + 4 * px, "-anchor", "n", "-text", "1",
                  "-fill", style::LIGHT, "-font", font});
        // With a single group this would be a second "1".
        if (most > 1) {
            tk->call({chart, "create", "text", right, bottom + 4 * px, "-anchor", "n", "-text",
                      std::to_string(most), "-fill", style::LIGHT, "-font", font});
        }
        const int r = 4 * px;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const auto& [level, points] = shown[k];
            const char* colour = LINE_COLOURS[k % std::size(LINE_COLOURS)];
            // Each level's line starts at the left: its own oldest group of games.
            std::vector<int> coords;
            // Builds a flat list of x, y pairs. The rate is a fraction: at scale 1, 0.7 gives 168
            // - 110 = 58, with the 110.6 cut to a whole number.
            for (std::size_t i = 0; i < points.size(); ++i) {
                coords.push_back(x_of(i));
                coords.push_back(bottom - static_cast<int>((bottom - top) * points[i].rate));
            }
            // A Tk canvas line needs at least two points; a level with one group is shown by its
            // marker alone.
            if (points.size() > 1) {
                // The number of coordinates varies, so the command is put together as a vector,
                // with the options after the coordinates as Tk expects.
                std::vector<Word> words{chart, "create", "line"};
                words.insert(words.end(), coords.begin(), coords.end());
                for (const Word& w : {Word("-fill"), Word(colour), Word("-width"), Word(2 * px)}) {
                    words.push_back(w);
                }
                tk->call(words);
            }
            // Drawn after the line, so the markers lie on top of it.
            for (std::size_t i = 0; i < points.size(); ++i) {
                marker(k, coords[2 * i], coords[2 * i + 1], r, colour);
            }
            // The legend: the level's shape, colour and name.
            const int ly = top + static_cast<int>(k) * 20 * px;
            marker(k, right + 22 * px, ly + 6 * px, r, colour);
            tk->call({chart, "create", "text", right + 32 * px, ly + 6 * px, "-anchor", "w",
                      "-text", line_text(T("record.level") + " " + std::to_string(level), 24),
                      "-fill", style::LIGHT, "-font", font});
        }
    }

    // Shape `k` (circle, square, triangle, diamond, ...) of radius `r` at (x, y).
    void marker(std::size_t k, int x, int y, int r, const char* colour) {
        // Shapes repeat after four while colours repeat after six, so the fifth level is a circle
        // again but in another colour.
        switch (k % 4) {
            case 0:
                tk->call({chart, "create", "oval", x - r, y - r, x + r, y + r, "-fill", colour,
                          "-outline", colour});
                break;
            case 1:
                tk->call({chart, "create", "rectangle", x - r, y - r, x + r, y + r, "-fill",
                          colour, "-outline", colour});
                break;
            case 2:
                tk->call({chart, "create", "polygon", x, y - r - 1, x + r + 1, y + r, x - r - 1,
                          y + r, "-fill", colour, "-outline", colour});
                break;
            default:
                tk->call({chart, "create", "polygon", x, y - r - 1, x + r + 1, y, x, y + r + 1,
                          x - r - 1, y, "-fill", colour, "-outline", colour});
                break;
        }
    }

    void draw_puzzles(int b) {
        std::string text = T_line("record.puzzles");
        const auto grades = record.puzzles.find(b);
        if (grades == record.puzzles.end() || grades->second.empty()) {
            // Replaces the heading instead of following it. A streak, if there is one, is still
            // added below.
            text = T_line("record.no_puzzle");
        } else {
            for (const auto& [grade, line] : grades->second) {
                text += "\n" + line_text(grade_name(grade), 30) + ": " + count_text(line.solved) +
                        " / " + count_text(line.failed);
            }
        }
        const auto streak = record.streaks.find(b);
        if (streak != record.streaks.end()) {
            text += "\n" + line_text(fill_slots(T("puzzle.streak"),
                                                {{"streak", count_text(streak->second.streak)},
                                                 {"best", count_text(streak->second.best)}}));
        }
        // As many lines on every board: the window keeps its size from one board to the next.
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        // Newlines fill up the label: a lone "no puzzle" line gets four, a heading with two grades
        // and a streak gets one. The floor of 0 matters when the text is already longer than
        // PUZZLE_LINES, as a negative count would become a huge size_t.
        text.append(static_cast<std::size_t>(std::max<long>(0, PUZZLE_LINES - lines)), '\n');
        tk->call({puzzles, "configure", "-text", text});
    }

    void export_csv() {
        const std::string chosen = tk->get_save_file(
            {"-parent", window, "-defaultextension", ".csv", "-filetypes",
             Word::list({Word::list({"CSV", "*.csv"}), Word::list({"*", "*"})}),
             "-initialfile", "tolvane_record.csv"});
        // An empty name means that no file was chosen. The save dialog runs a nested event loop,
        // so this window may have been closed meanwhile and could no longer be the parent of a
        // message box. The caller's locked pointer keeps this view alive through that wait.
        if (chosen.empty() || !tk->window_exists(window)) return;
        // What is on disk now: another copy may have finished games since the window opened.
        PlayerRecord now = load_record(RECORD_FILE());
        // If the file cannot be read now or has grown too large, the copy loaded with the window
        // is exported instead. Both are existing objects, so the reference copies nothing.
        const PlayerRecord& games = now.unreadable || now.too_large ? record : now;
        switch (file_io::write_chosen_file(std::filesystem::path(chosen), record_csv(games))) {
            case file_io::ChosenFileWrite::WRITTEN:
                tk->show_info(T("export.success_title"), T("record.export_success"), window);
                break;
            case file_io::ChosenFileWrite::NOT_A_FILE:
                tk->show_error(T("export.error_title"), T("export.not_a_file"), window);
                break;
            case file_io::ChosenFileWrite::FAILED:
                tk->show_error(T("export.error_title"), T("export.error"), window);
                break;
        }
    }
};

}  // namespace

// Builds the counts and the export button for any record, and the board part only when there are
// boards. The widgets come first, then their first drawing; the view is handed to the window's
// commands at the end.
std::string SideWindows::show_record() {
    TkApp& t = tk();
    auto view = std::make_shared<RecordView>();
    view->tk = &t;
    view->scale = host_.screen_scale();
    view->record = load_record(RECORD_FILE());
    view->boards = record_boards(view->record);
    const int px = view->scale;
    // A fresh number for each call gives the window its own path, so several can be open together.
    // The board variable below uses the same number.
    const std::string w = ".record" + std::to_string(++record_windows_);
    view->window = w;
    FigureWindow window(t, w, T("record.title"), T("record.title"), px);
    const std::string& frame = window.frame;
    const PlayerRecord& record = view->record;

    const auto rows = count_rows(record);
    if (rows.size() > 1) window.table(rows, TABLE_LINES);
    // Tested before emptiness so that at most one note is made; both use the same name. The shift
    // turns bytes into whole mebibytes, so 8388608 would show as 8.
    if (record.too_large) {
        window.note("empty",
                    fill_slots(T("record.too_large"),
                               {{"size", std::to_string(MAX_RECORD_BYTES >> 20)}}),
                    "Title.TLabel", WRAP);
    } else if (record.empty()) {
        window.note("empty", T_line("record.empty"), "Title.TLabel", WRAP);
    }

    const std::string buttons = window.buttons();
    const std::string export_button = buttons + ".export";
    const std::string export_label = T_line("record.export");
    t.call({"ttk::button", export_button, "-text", export_label, "-underline",
            underline_index(export_label, T("shortcut.record_export"))});
    // The callbacks hold the view weakly and do nothing once it is gone. The empty command
    // registered at the end of this method holds the lasting strong reference.
    std::weak_ptr<RecordView> weak = view;
    const std::string do_export = t.command(export_button, [weak] {
        if (auto v = weak.lock()) v->export_csv();
    });
    t.call({export_button, "configure", "-command", Word::list({do_export})});
    t.call({"pack", export_button, "-side", "right", "-padx", 5 * px});
    // Decided by the list of games, not by the counts, because the games are what the CSV export
    // is for. The state is set once and not updated while the window is open.
    if (record.games.empty()) t.call({export_button, "state", "disabled"});
    // Alt and the underlined letter, as on the main window.
    const std::string letter = T("shortcut.record_export");
    // The size is in bytes, so an empty translation or a non-ASCII letter in UTF-8 gets no
    // shortcut.
    if (letter.size() == 1) {
        const std::string press = t.command(w, [&t, export_button] {
            // The shortcut goes through the button, so it respects the disabled state and shares
            // the button's command.
            if (t.call({export_button, "instate", "!disabled"}) == "1") {
                t.call({export_button, "invoke"});
            }
        });
        // The cast to unsigned char is required: tolower and toupper are undefined for negative
        // char values.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        // Tk tells "e" from "E" in a key binding, so both are bound and the shortcut also works
        // with Caps Lock or Shift.
        for (const char key : {lower, upper}) {
            t.call({"bind", w, "<Alt-KeyPress-" + std::string(1, key) + ">", Word::list({press})});
        }
    }

    if (!view->boards.empty()) {
        const std::string choice = frame + ".boards";
        t.call({"ttk::frame", choice, "-style", "Game.TFrame"});
        t.call({"pack", choice, "-pady", Word::list({12 * px, 4 * px})});
        t.call({"ttk::label", choice + ".label", "-text", T_line("record.board") + ":", "-style",
                "Title.TLabel"});
        t.call({"pack", choice + ".label", "-side", "left", "-padx", Word::list({0, 6 * px})});
        view->board_var = "::tolvane::record_board_" + std::to_string(record_windows_);
        // Starts on the last board of the list. Set before the buttons are made, so the matching
        // one appears selected.
        t.set_var(view->board_var, std::to_string(view->boards.back()));
        // One command serves all the board buttons: Tk stores the button's value in the variable
        // before running it, so draw finds the new board there.
        const std::string redraw = t.command(choice, [weak] {
            if (auto v = weak.lock()) v->draw();
        });
        for (int b : view->boards) {
            const std::string button = choice + ".b" + std::to_string(b);
            t.call({"radiobutton", button, "-text", std::to_string(b), "-variable",
                    view->board_var, "-value", std::to_string(b), "-indicatoron", 0, "-command",
                    Word::list({redraw}), "-background", style::PANEL, "-foreground",
                    style::LIGHT, "-selectcolor", style::GREEN, "-activebackground", style::MUTED,
                    "-activeforeground", style::DARK, "-font", style::font(style::TEXT_FONT),
                    "-padx", 10 * px, "-pady", 3 * px, "-relief", "flat", "-borderwidth", px,
                    "-highlightthickness", px, "-highlightbackground", style::DARK,
                    "-highlightcolor", style::LIGHT});
            t.call({"pack", button, "-side", "left", "-padx", 2 * px});
        }
        // Bound on the toplevel, whose bindings also receive keys pressed in its child widgets, so
        // the arrows work wherever the focus is in the window.
        for (const auto& [key, by] : {std::pair<const char*, int>{"<KeyPress-Left>", -1},
                                      {"<KeyPress-Right>", 1}}) {
            const std::string step = t.command(choice, [weak, by = by] {
                if (auto v = weak.lock()) v->step(by);
            });
            t.call({"bind", w, key, Word::list({step})});
        }

        const std::string board = frame + ".board";
        t.call({"ttk::frame", board, "-style", "Game.TFrame"});
        t.call({"pack", board, "-fill", "x"});
        view->strip_label = board + ".strip_label";
        view->strip = board + ".strip";
        view->chart_label = board + ".chart_label";
        view->chart = board + ".chart";
        view->puzzles = board + ".puzzles";
        // Makes an empty label; the draw methods fill in its text.
        auto label = [&](const std::string& path) {
            t.call({"ttk::label", path, "-style", "Title.TLabel"});
            t.call({"pack", path, "-anchor", "w", "-pady", Word::list({8 * px, 3 * px})});
        };
        auto canvas = [&](const std::string& path, int width, int height) {
            t.call({"canvas", path, "-width", width * px, "-height", height * px, "-background",
                    style::PANEL, "-highlightthickness", 0});
            t.call({"pack", path, "-anchor", "w"});
        };
        label(view->strip_label);
        // Twenty slots of 29 units plus a margin of 2 at either end; the height is the 24-unit box
        // with the same margins.
        canvas(view->strip, STRIP_GAMES * 29 + 4, 28);
        label(view->chart_label);
        canvas(view->chart, CHART_WIDTH, CHART_HEIGHT);
        t.call({"ttk::label", view->puzzles, "-style", "History.TLabel", "-justify", "left"});
        t.call({"pack", view->puzzles, "-anchor", "w", "-fill", "x",
                "-pady", Word::list({10 * px, 0})});
        // Has to follow the creation of the labels and canvases, as Tk reports an error for a
        // widget path that does not exist.
        view->draw();
    }
    // The view lives as long as its window: the window's commands go with it.
    t.command(w, [view] {});
    // Sized by its contents, which keep their size from one board to the next.
    t.call({"focus", w});
    return w;
}

}  // namespace tolvane
