// The knowledge statistics: the figures of a board, and the window in a real Tk.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "styles.hpp"
#include "window_fixture.hpp"

namespace tolvane::testing {
namespace {

// A knowledge directory holding one hand-written file for board 30.
class StoreDir {
public:
    // The argument is pasted unquoted as the value of "sequences", so it must be a JSON object by
    // itself. An empty argument leaves the directory without a file, while "{}" writes a file that
    // has no entries.
    explicit StoreDir(const std::string& sequences_30) : dir_(make_temp_dir("tolvane-side-kb-")) {
        if (!sequences_30.empty()) {
            write_file(dir_ / "sequences_30.json",
                       "{\"grid_size\": 30, \"sequences\": " + sequences_30 + "}");
        }
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. The tests
    // declare the StoreDir before the KnowledgeBase that uses it, so the base is destroyed first
    // and its directory goes afterwards.
    ~StoreDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// Pins the process time zone to UTC, so that the expected dates can be written as literal text on
// any machine. TZ belongs to the whole process, hence the restoring afterwards for the tests that
// follow.
class LocalTimeUtc : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (had_tz_) old_tz_ = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ; not every conversion function rereads it by
        // itself.
        tzset();
    }
    void TearDown() override {
        if (had_tz_) {
            setenv("TZ", old_tz_.c_str(), 1);
        } else {
            // A variable that was absent is removed again, not set to empty text: an empty TZ is a
            // setting of its own and does not mean the system's default zone.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool had_tz_ = false;
    std::string old_tz_;
};

using BoardFigures = LocalTimeUtc;

TEST_F(BoardFigures, CertainMeansConfidenceExactlyOne) {
    struct Case {
        const char* name;
        const char* sequences;
        std::vector<std::string> row;
    };
    // Expected cells in order: board, total, certain, winning, losing, last update. In the last
    // case the win at 0.5 adds to the total but not to the certain ones, giving 3, 2, 1, 1, and
    // yet its time, the latest, is the one shown. Times are cut to the minute: 180 seconds after
    // the epoch reads 00:03.
    const std::vector<Case> cases = {
        {"no entries", "{}", {"30", "-", "-", "-", "-", "-"}},
        {"0.995 is not certain",
         R"({"2": {"outcome": "win", "confidence": 0.995, "timestamp": 1700000000.5},
             "4": {"outcome": "lose", "confidence": 0.995, "timestamp": 1600000000.0}})",
         {"30", "2", "0", "0", "0", "14/11/2023 22:13"}},
        {"whole number 1 and 1.0 alike",
         R"({"2": {"outcome": "win", "confidence": 1, "timestamp": 0},
             "4": {"outcome": "lose", "confidence": 1.0, "timestamp": 86400}})",
         {"30", "2", "2", "1", "1", "02/01/1970 00:00"}},
        {"other outcomes count as certain only",
         R"({"2": {"outcome": "unknown", "confidence": 1.0, "timestamp": 60},
             "4": {"outcome": "draw", "confidence": 1.0, "timestamp": 120},
             "6": {"confidence": 1.0, "timestamp": 180}})",
         {"30", "3", "3", "0", "0", "01/01/1970 00:03"}},
        {"a missing or mistyped confidence counts as 0",
         R"({"2": {"outcome": "win", "timestamp": 5},
             "4": {"outcome": "lose", "confidence": "1", "timestamp": 0}})",
         {"30", "2", "0", "0", "0", "01/01/1970 00:00"}},
        {"the latest time wins, whatever the order",
         R"({"2": {"outcome": "lose", "confidence": 1.0, "timestamp": 1700000000.0},
             "6": {"outcome": "win", "confidence": 0.5, "timestamp": 1800000000.0},
             "8": {"outcome": "win", "confidence": 1.0, "timestamp": 1000}})",
         {"30", "3", "2", "1", "1", "15/01/2027 08:00"}},
    };
    // Goes the whole way from the file through the loaded base and its snapshot to the formatted
    // row, with a new store per case so that no entries carry over.
    for (const auto& c : cases) {
        StoreDir store(c.sequences);
        KnowledgeBase kb(store.path());
        EXPECT_EQ(stats_row(30, board_stats(kb.grid_snapshot(30))), c.row) << c.name;
    }
}

// A double beyond the range of the integer time type, or one that is not finite, has no defined
// conversion to it, so such values have to end up as the dash that also stands for a board without
// entries.
TEST_F(BoardFigures, TimesThatAreNoDate) {
    EXPECT_EQ(stats_time_text(1700000000.9), "14/11/2023 22:13");
    EXPECT_EQ(stats_time_text(1e300), "-");
    EXPECT_EQ(stats_time_text(std::numeric_limits<double>::quiet_NaN()), "-");
    EXPECT_EQ(stats_time_text(-std::numeric_limits<double>::infinity()), "-");
}

// Reads the windows back through Tk commands, so the widget path names used here, such as
// .frame.table.text, have to match those the windows create.
class StatsWindowTest : public SideTest {
protected:
    // The cells of a line of the table: its columns stand two blanks apart at least.
    std::vector<std::string> row_texts(const std::string& w, int row) {
        const std::string line = tk->call({w + ".frame.table.text", "get",
                                           std::to_string(row + 1) + ".0",
                                           std::to_string(row + 1) + ".end"});
        std::vector<std::string> cells;
        std::size_t at = 0;
        while (at < line.size()) {
            // A single blank stays inside its cell, as in "14/11/2023 22:13". At the last cell
            // find gives npos and substr takes the rest; trailing blanks make the next start npos,
            // which ends the loop.
            const std::size_t end = line.find("  ", at);
            cells.push_back(line.substr(at, end - at));
            if (end == std::string::npos) break;
            at = line.find_first_not_of(' ', end);
        }
        return cells;
    }
    // Texts of the widgets packed in the window's frame, top to bottom.
    std::vector<std::string> packed(const std::string& w) {
        std::vector<std::string> names;
        for (const std::string& slave : tk->call_list({"pack", "slaves", w + ".frame"})) {
            // Keeps the last part of the path: ".s30.frame.table" gives "table". The order is the
            // one in which the widgets were packed.
            names.push_back(slave.substr(slave.rfind('.') + 1));
        }
        return names;
    }
};

TEST_F(StatsWindowTest, EmptyStoreShowsDashesThenTheNoDataText) {
    for (const bool without_store : {true, false}) {
        StoreDir store("");
        KnowledgeBase kb(store.path());
        const std::string w = without_store ? ".s_none" : ".s_empty";
        show_stats_window(*tk, without_store ? nullptr : &kb, w);
        EXPECT_EQ(tk->call({"wm", "title", w}), T("stats.title"));
        // The header is compared with French text because the fixture selects "fr" before the
        // test.
        EXPECT_EQ(row_texts(w, 0),
                  (std::vector<std::string>{"Grille", "Total", "Certaines", "Gagnantes",
                                            "Perdantes", "Derni\u00e8re MAJ"}));
        const int sizes[] = {20, 30, 40, 50, 100};
        for (int r = 1; r <= 5; ++r) {
            EXPECT_EQ(row_texts(w, r), (std::vector<std::string>{std::to_string(sizes[r - 1]), "-",
                                                                 "-", "-", "-", "-"}));
        }
        EXPECT_EQ(packed(w),
                  (std::vector<std::string>{"header", "table", "no_data", "info", "buttons"}));
        EXPECT_EQ(text(w + ".frame.no_data"), T("stats.no_data"));
        EXPECT_EQ(text(w + ".frame.info"),
                  without_store ? T("stats.info")
                                : T("stats.info") + "\n" + store.path().string());
        // 820 wide, and tall enough for the close button below the no-data text.
        tk->update();
        // The real size is known only once update has let Tk lay out and map the window.
        EXPECT_EQ(tk->call({"winfo", "width", w}), "820");
        // reqheight is what the content asks for: content asking for 450 needs a window of at
        // least 450, content asking for 380 still one of 420.
        EXPECT_GE(std::stoi(tk->call({"winfo", "height", w})),
                  std::max(420, std::stoi(tk->call({"winfo", "reqheight", w}))));
        tk->call({w + ".frame.buttons.close", "invoke"});
        EXPECT_FALSE(tk->window_exists(w));
    }
}

TEST_F(StatsWindowTest, BoardThirtyOnly) {
    StoreDir store(R"({"2": {"outcome": "win", "confidence": 1.0, "timestamp": 1700000000.0},
                       "2-1": {"outcome": "lose", "confidence": 0.9, "timestamp": 1700000001.0}})");
    KnowledgeBase kb(store.path());
    show_stats_window(*tk, &kb, ".s30");
    EXPECT_EQ(row_texts(".s30", 1), (std::vector<std::string>{"20", "-", "-", "-", "-", "-"}));
    const auto row30 = row_texts(".s30", 2);
    // The loss at 0.9 counts in the total but neither as certain nor as losing: 2, 1, 1, 0.
    EXPECT_EQ(std::vector<std::string>(row30.begin(), row30.begin() + 5),
              (std::vector<std::string>{"30", "2", "1", "1", "0"}));
    // The zone is not pinned in this fixture, so the expected time comes from the formatter and
    // not from a literal. It is the time of the uncertain entry, one second later than the other.
    EXPECT_EQ(row30[5], stats_time_text(1700000001.0));
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(row_texts(".s30", r)[1], "-");
    // One board with entries is enough for the no-data text to be left out.
    EXPECT_EQ(packed(".s30"), (std::vector<std::string>{"header", "table", "info", "buttons"}));
}

TEST_F(StatsWindowTest, EveryMenuChoiceOpensOneMoreWindow) {
    ui->_show_ai_stats();
    const std::string first = newest_toplevel(".stats");
    ui->_show_ai_stats();
    const std::string second = newest_toplevel(".stats");
    EXPECT_NE(first, second);
    EXPECT_TRUE(tk->window_exists(first));
    EXPECT_TRUE(tk->window_exists(second));
    EXPECT_EQ(toplevels(".stats").size(), 2u);
}

// The record window reads the file: its table holds every line, the strip the board's last games
// in order with their marks, the chart one line a level; the board buttons and Left and Right
// switch boards.
TEST_F(StatsWindowTest, RecordWindowShowsTheFileBoardByBoard) {
    PlayerRecord r;
    // Gives board 20 far more lines than the window can show at once, which the scroll bar check
    // below relies on.
    for (int level = 1; level <= 300; ++level) r.lines[20][level] = RecordLine{2, 1, 1};
    std::vector<FinishedGame> games;
    for (int i = 0; i < 30; ++i) {
        FinishedGame g;
        g.ended = "2026-01-31T20:15:03Z";
        // Games 0 to 24 go to board 30 and 25 to 29 to board 50. Levels alternate between 1 and 2,
        // and games whose index divides by 4 are won.
        g.board = i < 25 ? 30 : 50;
        g.level = 1 + i % 2;
        g.human_won = i % 4 == 0;
        games.push_back(g);
    }
    // The file with board 20 has to exist before the games are added to it; the 305 lines counted
    // below need both.
    write_file(record_file, record_json(r));
    ASSERT_FALSE(add_to_record(record_file, games));
    const std::string w = ui->side_windows->show_record();
    tk->update();
    // Every line: the header, 300 levels of board 20, then boards 30 and 50 (two levels each).
    EXPECT_EQ(tk->call({w + ".frame.table.text", "count", "-lines", "1.0", "end"}), "305");
    EXPECT_TRUE(tk->window_exists(w + ".frame.table.scroll"));
    // The last board is shown first.
    const std::string board_var = "::tolvane::record_board_1";
    EXPECT_EQ(tk->get_var(board_var), "50");
    const std::string strip = w + ".frame.board.strip";
    auto marks = [&] {
        std::string seen;
        // A canvas lists its items from the lowest to the topmost, which is the order of creation
        // unless items are raised or lowered, so the joined marks follow the order of drawing.
        for (const std::string& item : tk->call_list({strip, "find", "all"})) {
            if (tk->call({strip, "type", item}) == "text") {
                seen += tk->call({strip, "itemcget", item, "-text"});
            }
        }
        return seen;
    };
    const std::string win = T("record.win_mark"), loss = T("record.loss_mark");
    EXPECT_EQ(marks(), loss + loss + loss + win + loss);  // games 25 to 29
    tk->call({w + ".frame.boards.b30", "invoke"});
    std::string expected;
    // Board 30 has 25 games and the strip holds the last 20, so it starts at game 5, a loss, and
    // has wins at 8, 12, 16, 20 and 24.
    for (int i = 5; i < 25; ++i) expected += i % 4 == 0 ? win : loss;
    EXPECT_EQ(marks(), expected);
    const std::string chart = w + ".frame.board.chart";
    int lines = 0;
    for (const std::string& item : tk->call_list({chart, "find", "all"})) {
        // Dashed lines and lines in the muted colour are left out, so that what remains is the
        // curves of the levels.
        if (tk->call({chart, "type", item}) == "line" &&
            tk->call({chart, "itemcget", item, "-dash"}).empty() &&
            tk->call({chart, "itemcget", item, "-fill"}) != style::MUTED) {
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2);  // levels 1 and 2, 13 and 12 games: two points each
    // Tk delivers key events to the window that has the focus, so without this the generated keys
    // might not reach the record window.
    tk->call({"focus", "-force", w});
    tk->update();
    // Board 30 was chosen above; one step to the right leads to 50.
    tk->call({"event", "generate", w, "<KeyPress-Right>"});
    EXPECT_EQ(tk->get_var(board_var), "50");
    tk->call({"event", "generate", w, "<KeyPress-Escape>"});
    tk->update();
    EXPECT_FALSE(tk->window_exists(w));
}

}  // namespace
}  // namespace tolvane::testing
