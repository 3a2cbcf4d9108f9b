/*
 * Plays games on the controller through its public calls and compares return values, snapshots and
 * exported files with results worked out by hand from the rules. The controllers share one
 * knowledge base and one analyser for the whole process, placed in a temporary folder by an
 * environment registered before the tests run. Most tests feed both sides' moves through
 * play_move, so the engine is not asked; one test plays whole games against it. A test that needs
 * a running game out of the way clears its progress flag through locked() or forces the next
 * start. The last tests check which export targets are refused and what a failed write leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <iterator>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "game.hpp"
#include "i18n.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"
#include "test_game_support.hpp"

namespace tolvane {
namespace {

using testing_game::BasesEnvironment;

// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the object; the variable exists only to have its initialiser executed.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new BasesEnvironment());

// Typed on purpose: std::make_pair(false, NO_WINNER) then has the same type as play_move's result,
// which a bare std::nullopt would not give.
const std::optional<Player> NO_WINNER;

// A controller whose current game holds `moves`, played from the empty position.
void play_all(TolvaneGame& game, const std::vector<int>& moves) {
    // Moves of both sides go through play_move, the computer's too. A failed ASSERT here leaves
    // only this helper: the calling test goes on, with the refused move in the message.
    for (int m : moves) ASSERT_TRUE(game.play_move(m).first) << m;
}

std::vector<std::string> read_lines(const std::filesystem::path& p) {
    // A file that cannot be opened gives no lines at all, so callers assert the number of lines
    // before they index. A final newline adds no empty line.
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GameController, ConstructorStoresSettingsAndFallsBackToTheDefaultName) {
    struct Case {
        std::optional<std::string> given;
        std::string stored;
    };
    // Only a missing or an empty name gets the default: a single space is kept as it stands, so
    // names are not trimmed here.
    const std::vector<Case> cases = {
        {std::nullopt, "Joueur anonyme"}, {"", "Joueur anonyme"}, {"Zoë", "Zoë"}, {" ", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.value_or("(none)"));
        TolvaneGame game(30, 10.0, c.given);
        const GameFields f = game.snapshot();
        EXPECT_EQ(f.player_name, c.stored);
        EXPECT_EQ(f.grid_size, 30);
        EXPECT_EQ(f.time_budget, 10.0);
        EXPECT_EQ(f.first_player, Player::HUMAN);
        EXPECT_FALSE(f.state.has_value());
        EXPECT_FALSE(f.game_in_progress);
        EXPECT_EQ(f.score.ia, 0);
        EXPECT_EQ(f.score.human, 0);
    }
    // Every controller shares the one knowledge base and analyser of the process.
    KnowledgeBase* const kb = TolvaneGame::_kb;
    ContinuousAnalyzer* const analyzer = TolvaneGame::_analyzer;
    ASSERT_NE(kb, nullptr);
    ASSERT_NE(analyzer, nullptr);
    TolvaneGame another;
    // Building one more controller must leave both shared pointers unchanged, or the controllers
    // would no longer work on the same stored analyses.
    EXPECT_EQ(TolvaneGame::_kb, kb);
    EXPECT_EQ(TolvaneGame::_analyzer, analyzer);
    EXPECT_EQ(&analyzer->knowledge, kb);
    EXPECT_EQ(kb->knowledge_dir, BasesEnvironment::knowledge_dir());
}

TEST(GameController, NewGamesAlternateTheStarterAndRespectForce) {
    TolvaneGame game;
    // On a fresh controller the computer opens first, then the starter changes with every whole
    // game.
    const std::vector<Player> starters = {Player::IA, Player::HUMAN, Player::IA};
    for (Player expected : starters) {
        ASSERT_TRUE(game.new_game());
        const GameFields f = game.snapshot();
        EXPECT_EQ(f.first_player, expected);
        ASSERT_TRUE(f.state.has_value());
        EXPECT_TRUE(f.state->moves().empty());
        EXPECT_EQ(f.state->current_player(), expected);
        EXPECT_EQ(f.state->max_n(), 20);
        EXPECT_TRUE(f.game_in_progress);
        game.locked()->game_in_progress = false;  // as the window does on resignation
    }

    // The loop's three games were opened by computer, human, computer, so this fourth one is the
    // human's.
    ASSERT_TRUE(game.new_game());  // the human starts this one
    play_all(game, {2});
    // With a move already played, an unforced start is refused and must change neither the moves
    // nor the starter.
    EXPECT_FALSE(game.new_game());
    GameFields f = game.snapshot();
    EXPECT_EQ(f.state->moves(), std::vector<int>{2});
    EXPECT_EQ(f.first_player, Player::HUMAN);

    // Kept to check that the number grows with a new game: ai_move compares it to turn away a
    // caller that belongs to an earlier one.
    const std::uint64_t number = f.game_number;
    // Forcing drops the running game but still takes its turn in the alternation: the human opened
    // the dropped one, so the computer opens this one.
    EXPECT_TRUE(game.new_game(true));
    f = game.snapshot();
    EXPECT_TRUE(f.state->moves().empty());
    EXPECT_EQ(f.first_player, Player::IA);
    EXPECT_GT(f.game_number, number);
}

// A game played on from a position: that position, its side to move, take-backs no further
// back, refused for a position legal play cannot reach or that has no move left; the whole
// games around it go on alternating who opens.
TEST(GameController, AGamePlayedOnFromAPositionStartsThereAndTakesBackNoFurther) {
    TolvaneGame game;
    ASSERT_TRUE(game.new_game());  // the computer opens the first whole game
    game.locked()->game_in_progress = false;

    struct Case {
        std::vector<int> moves;
        bool accepted;
    };
    // In turn: an odd opening, a number played twice, 7 which neither divides 4 nor is a multiple
    // of it, a legal but finished game (after 19, 1 is used and 38 is off the board), and the
    // empty position, which is a valid start.
    for (const Case& c : {Case{{3}, false}, Case{{4, 4}, false}, Case{{4, 7}, false},
                          Case{{2, 1, 19}, false}, Case{{}, true}}) {
        EXPECT_EQ(game.new_game_from(c.moves, Player::HUMAN), c.accepted) << c.moves.size();
        // Needed after the accepted case: a game still running would make the next new_game_from
        // fail for that reason alone.
        game.locked()->game_in_progress = false;
    }

    // The player passed is the one who opened the position, not the one to move. With three moves
    // made (computer, human, computer) the human is next.
    ASSERT_TRUE(game.new_game_from({12, 6, 3}, Player::IA));
    GameFields f = game.snapshot();
    EXPECT_EQ(f.state->moves(), (std::vector<int>{12, 6, 3}));
    EXPECT_EQ(f.state->current_player(), Player::HUMAN);
    EXPECT_EQ(f.first_player, Player::IA);
    EXPECT_EQ(f.start_moves, 3);
    // Refused because a game is running, although 12 alone is a legal position.
    EXPECT_FALSE(game.new_game_from({12}, Player::IA));  // one runs
    EXPECT_FALSE(game.take_back());                      // nothing of this game yet
    // The human plays 9 and the computer 18. One take-back removes both, from five moves to three,
    // so that the human is to move again; the next one would cut into the starting position and is
    // refused.
    play_all(game, {9, 18});
    EXPECT_TRUE(game.take_back());
    EXPECT_EQ(game.snapshot().state->moves(), (std::vector<int>{12, 6, 3}));
    EXPECT_FALSE(game.take_back());
    game.locked()->game_in_progress = false;

    // The human opened none of the whole games yet: the next whole game is the human's.
    ASSERT_TRUE(game.new_game());
    f = game.snapshot();
    EXPECT_EQ(f.first_player, Player::HUMAN);
    EXPECT_EQ(f.start_moves, 0);
}

TEST(GameController, OnlyLegalMovesAreAccepted) {
    struct Case {
        std::vector<int> played;
        std::set<int> accepted;  // among -1 .. 21
        bool accepted_move_wins;
    };
    // On the empty board 20 the even numbers are accepted. After 2 1 only the primes above half
    // the board are, and each ends the game: 1 is used and twice the prime is more than 20. After
    // 6 3 9, the divisor 3 is used, which leaves 1 and the multiple 18.
    const std::vector<Case> cases = {
        {{}, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, false},
        {{2, 1}, {11, 13, 17, 19}, true},
        {{6, 3, 9}, {1, 18}, false},
    };
    for (const Case& c : cases) {
        // The range goes past both ends of the board 1 to 20, so 0, a negative number and 21 are
        // tried as well.
        for (int move = -1; move <= 21; ++move) {
            // A new controller for every number, because an accepted move changes the position the
            // next number would be tried in.
            TolvaneGame game;
            ASSERT_TRUE(game.new_game());
            play_all(game, c.played);
            const GameFields before = game.snapshot();
            const auto [ok, winner] = game.play_move(move);
            EXPECT_EQ(ok, c.accepted.count(move) == 1) << "move " << move;
            // A winner is reported exactly when the move is accepted and ends the game; a refused
            // move must never name one.
            EXPECT_EQ(winner.has_value(), ok && c.accepted_move_wins);
            if (!ok) {
                EXPECT_EQ(game.snapshot().state->moves(), before.state->moves());
            }
        }
    }
}

TEST(GameController, TheSideThatMovesIntoAFinishedPositionWins) {
    struct Case {
        int games_before;  // games already started: the starter alternates from the computer
        Player starter;
        Player winner;
    };
    for (const Case& c : {Case{0, Player::IA, Player::IA}, Case{1, Player::HUMAN, Player::HUMAN}}) {
        TolvaneGame game;
        // Forced, since the game before was never finished; each start passes the opening to the
        // other side.
        for (int i = 0; i < c.games_before; ++i) game.new_game(true);
        ASSERT_TRUE(game.new_game(true));
        ASSERT_EQ(game.snapshot().first_player, c.starter);
        // The starter plays 2, the other side 1, then the starter 11, which leaves no move: 1 is
        // used and 22 is off the board. The winner is therefore the starter in both cases.
        play_all(game, {2, 1});
        EXPECT_EQ(game.play_move(11), std::make_pair(true, std::optional<Player>(c.winner)));
        const GameFields f = game.snapshot();
        EXPECT_FALSE(f.game_in_progress);
        EXPECT_EQ(f.score.ia, c.winner == Player::IA ? 1 : 0);
        EXPECT_EQ(f.score.human, c.winner == Player::HUMAN ? 1 : 0);
        EXPECT_EQ(f.state->moves(), (std::vector<int>{2, 1, 11}));
        // The game is over: nothing more is applied.
        EXPECT_EQ(game.play_move(13), std::make_pair(false, NO_WINNER));
    }
}

TEST(GameController, NothingIsPlayedOrAskedWithoutAGameOrOnTheHumansTurn) {
    TolvaneGame game;
    EXPECT_EQ(game.play_move(2), std::make_pair(false, NO_WINNER));
    // The counter belongs to the analyser shared by all tests, so it is compared with this earlier
    // reading and not with zero.
    const std::uint64_t posted = TolvaneGame::_analyzer->requests_posted();
    EXPECT_EQ(game.ai_move(), std::make_pair(std::optional<int>(), NO_WINNER));

    ASSERT_TRUE(game.new_game());  // computer to move
    // A worker of an earlier game asks nothing for this one.
    const std::uint64_t current = game.snapshot().game_number;
    // It is the computer's turn here, so the outdated game number is the only ground for the
    // refusal.
    EXPECT_EQ(game.ai_move(current - 1), std::make_pair(std::optional<int>(), NO_WINNER));
    play_all(game, {2});           // now the human
    EXPECT_EQ(game.ai_move(), std::make_pair(std::optional<int>(), NO_WINNER));
    EXPECT_EQ(TolvaneGame::_analyzer->requests_posted(), posted);
    EXPECT_EQ(game.snapshot().state->moves(), std::vector<int>{2});
}

TEST(GameController, ScoreCountsAndShowsBothSidesInTheCurrentLanguage) {
    Score score;
    for (Player p : {Player::IA, Player::HUMAN, Player::IA}) score.increment(p);
    EXPECT_EQ(score.ia, 2);
    EXPECT_EQ(score.human, 1);
    // The expected text is French, so this test, like the export tests below, needs French as the
    // current language.
    EXPECT_EQ(score.display_text(), "🤖 Ordinateur : 2    👤 Vous : 1");
}

// Whole games against the real analyser thread and engine on the temporary knowledge base.
TEST(GameController, WholeGamesAgainstTheAnalyser) {
    TolvaneGame game(20, 0.2, "Alice");
    // The fixed seed repeats the human's random draws; the games may still differ where the engine
    // answers differently under its time budget.
    std::mt19937 random(12345);
    constexpr int GAMES = 4;
    for (int g = 0; g < GAMES; ++g) {
        SCOPED_TRACE(g);
        ASSERT_TRUE(game.new_game());
        std::optional<Player> winner;
        std::vector<std::vector<int>> asked;  // positions in which the computer moved
        // Ends because a number can be played once at most: a game on board 20 has no more than 20
        // moves.
        while (!winner) {
            const GameFields f = game.snapshot();
            ASSERT_TRUE(f.game_in_progress);
            if (f.state->current_player() == Player::IA) {
                const auto [move, w] = game.ai_move();
                ASSERT_TRUE(move.has_value());
                // The snapshot was taken before ai_move, so this stores the position the computer
                // was asked about, not the one after its move.
                asked.push_back(f.state->moves());
                // ai_move has already applied its move when it returns; it must not be passed to
                // play_move again.
                EXPECT_EQ(game.snapshot().state->last_move(), move);
                winner = w;
            } else {
                const std::vector<int> legal = f.state->get_all_legal_moves();
                const int move =
                    legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(random)];
                const auto [ok, w] = game.play_move(move);
                ASSERT_TRUE(ok);
                winner = w;
            }
        }
        const GameFields f = game.snapshot();
        EXPECT_FALSE(f.game_in_progress);
        EXPECT_TRUE(f.state->is_finished());
        // The winner is the side that played last.
        const bool first_played_last = f.state->moves().size() % 2 == 1;
        // An odd number of moves means that the opener also played last, as in 2 1 11.
        EXPECT_EQ(*winner, first_played_last ? f.first_player : other(f.first_player));
        EXPECT_EQ(f.score.ia + f.score.human, g + 1);
        // Each position in which the computer was asked has been analysed and stored.
        for (const auto& p : asked) {
            EXPECT_TRUE(TolvaneGame::_kb->get(20, p).has_value()) << p.size();
        }
    }
    EXPECT_TRUE(std::filesystem::exists(BasesEnvironment::knowledge_dir() / "sequences_20.json"));
}

TEST(GameController, ExportWritesAReadableParseableGame) {
    TolvaneGame game(20, 5.0, "Alice");
    ASSERT_TRUE(game.new_game());  // the computer starts
    play_all(game, {2, 1, 11});
    testing_ai::TempDir dir;
    const std::filesystem::path file = dir.path() / "game.txt";
    // Longer than the export, so that any bytes left over from it would show up in the line count
    // below.
    std::ofstream(file) << "an older file, longer than the export will be\n"
                        << std::string(4000, 'x');
    // The given name replaces the controller's "Alice", and its line break must come out as a
    // space: otherwise the header would gain a line and every later index would shift.
    ASSERT_TRUE(game.export_game(file, "Zoë\nthe second"));

    const std::vector<std::string> lines = read_lines(file);
    // Seven header lines, an empty one and three moves.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Partie Tolvane-U");
    EXPECT_EQ(lines[1], "Grille: 20");
    EXPECT_EQ(lines[2], "Temps de réflexion: 5.0 s");
    EXPECT_EQ(lines[3], "Démarrée par: 🤖 Ordinateur");
    EXPECT_EQ(lines[4], "Joueur: Zoë the second");
    // "Date: YYYY-MM-DD hh:mm:ss"
    const std::string date_form = "Date: 0000-00-00 00:00:00";
    // Equal length is asserted first, so the loop below stays inside the line. In the pattern a 0
    // stands for any digit, and the other characters must match exactly.
    ASSERT_EQ(lines[5].size(), date_form.size()) << lines[5];
    for (std::size_t i = 0; i < date_form.size(); ++i) {
        if (date_form[i] == '0') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[5][i]))) << lines[5];
        } else {
            EXPECT_EQ(lines[5][i], date_form[i]) << lines[5];
        }
    }
    EXPECT_EQ(lines[6], "Coups: 3");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "1. 🤖 Ordinateur: 2");
    EXPECT_EQ(lines[9], "2. Zoë the second: 1");
    EXPECT_EQ(lines[10], "3. 🤖 Ordinateur: 11");
}

// What differs from the defaults is named after the move count; the review follows the moves
// only when asked for.
TEST(GameController, ExportNamesLevelHintsAndTakeBacksAndAddsTheReviewOnRequest) {
    TolvaneGame game(20, 5.0, "Alice");
    // The last argument is the level, which the export names as "Niveau: 2".
    game.configure(20, 5.0, "Alice", 2);
    ASSERT_TRUE(game.new_game());  // the computer starts
    play_all(game, {2, 1, 11});
    {
        // The inner block ends the life of this handle before the exports read the same game.
        auto f = game.locked();
        f->hints_used = 1;
        f->take_backs = 2;
    }
    testing_ai::TempDir dir;
    const std::filesystem::path plain = dir.path() / "plain.txt";
    const std::filesystem::path reviewed = dir.path() / "reviewed.txt";
    ASSERT_TRUE(game.export_game(plain, "Zoë"));
    ASSERT_TRUE(game.export_game(reviewed, "Zoë", true));

    const std::vector<std::string> lines = read_lines(plain);
    // The eleven lines of a plain export plus level, hints and take-backs.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[6], "Coups: 3");
    EXPECT_EQ(lines[7], "Niveau: 2");
    EXPECT_EQ(lines[8], "Indices: 1");
    EXPECT_EQ(lines[9], "Coups repris: 2");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[13], "3. 🤖 Ordinateur: 11");

    const std::vector<std::string> with = read_lines(reviewed);
    // The fourteen lines above, then an empty line, the title, the verdict, another empty line and
    // one line for each of the three moves.
    ASSERT_EQ(with.size(), 21u);
    EXPECT_TRUE(std::equal(lines.begin() + 6, lines.end(), with.begin() + 6));
    EXPECT_EQ(with[14], "");
    EXPECT_EQ(with[15], i18n().get("review.title"));
    // The human lost and never had a won position: 2 leaves none.
    EXPECT_EQ(with[16], i18n().get("review.no_chance_you"));
    EXPECT_EQ(with[17], "");
    // 2 is a winning opening on board 20, so the computer keeps its win with it. The human's 1 is
    // played in a position already lost, and 11 then finishes the game.
    EXPECT_EQ(with[18], "1. 🤖 Ordinateur: 2   \u2713 " + i18n().get("review.kept"));
    EXPECT_EQ(with[19], "2. Zoë: 1   \u2022 " + i18n().get("review.lost"));
    EXPECT_EQ(with[20], "3. 🤖 Ordinateur: 11   \u2713 " + i18n().get("review.kept"));
}

TEST(GameController, ExportReportsFilesThatCannotBeWritten) {
    TolvaneGame game(50, 30.0);
    ASSERT_TRUE(game.new_game());
    play_all(game, {2});
    testing_ai::TempDir dir;
    // A file in a folder that does not exist, and a folder given as the file itself.
    std::vector<std::filesystem::path> paths = {dir.path() / "missing" / "game.txt", dir.path()};
    if (std::filesystem::exists("/dev/full")) paths.push_back("/dev/full");  // disk full
    for (const auto& p : paths) EXPECT_FALSE(game.export_game(p, "Alice")) << p;

    // Without any game, the header alone is written.
    TolvaneGame fresh(50, 30.0);
    const std::filesystem::path file = dir.path() / "empty.txt";
    ASSERT_TRUE(fresh.export_game(file, "Alice"));
    const std::vector<std::string> lines = read_lines(file);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "Temps de réflexion: 30.0 s");
    EXPECT_EQ(lines[6], "Coups: 0");
}

std::string file_text(const std::filesystem::path& p) {
    // Reads the whole content, final newline included, which read_lines would drop. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names that hold something other than a regular file: nothing is opened or replaced there,
// and the export says why. A named pipe would have held the export in open() for ever.
TEST(GameController, ExportRefusesAnythingButARegularFile) {
    namespace fs = std::filesystem;
    TolvaneGame game(20, 5.0, "Alice");
    ASSERT_TRUE(game.new_game());
    play_all(game, {2, 4});
    testing_ai::TempDir dir;
    const fs::path kept = dir.path() / "kept.txt";
    std::ofstream(kept) << "kept\n";
    struct Case {
        const char* name;
        // A function, so that each target is created just before its own case runs.
        std::function<fs::path()> make;  // the target
    };
    const std::vector<Case> cases = {
        {"a named pipe",
         [&] {
             const fs::path p = dir.path() / "pipe.txt";
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             return p;
         }},
        {"a folder", [&] { return dir.path(); }},
        {"a link to a regular file",
         [&] {
             const fs::path p = dir.path() / "link.txt";
             fs::create_symlink(kept, p);
             return p;
         }},
        {"a link to nothing",
         [&] {
             const fs::path p = dir.path() / "dangling.txt";
             fs::create_symlink(dir.path() / "nowhere.txt", p);
             return p;
         }},
        {"a device", [] { return fs::path("/dev/null"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = c.make();
        // symlink_status looks at the link itself. Following it would report the file behind the
        // link and miss a link replaced by a regular file.
        const fs::file_status before = fs::symlink_status(target);
        // Run on another thread so that an export blocked in open() is reported after five seconds
        // and does not hang the whole test program.
        auto result = std::async(std::launch::async, [&] { return game.write_export(target, "A"); });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Records the failure without leaving the test: the future's destructor would wait for
            // the blocked thread, so that thread has to be released first. O_NONBLOCK lets the
            // reader open the pipe without waiting itself.
            ADD_FAILURE() << "the export waits on " << target;
            // A reader lets a writer stuck in open() go.
            ::close(::open(target.c_str(), O_RDONLY | O_NONBLOCK));
        }
        EXPECT_EQ(result.get(), ExportResult::NOT_A_FILE);
        EXPECT_EQ(fs::symlink_status(target).type(), before.type());
    }
    // The link to this file was one of the targets, so its content shows that nothing was written
    // through the link; the next check does the same for the dangling one.
    EXPECT_EQ(file_text(kept), "kept\n");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere.txt"));
}

// A write that fails part way (here the file-size limit, as a full disk would) leaves the
// file that was there as it was, and no temporary beside it; a file named like a temporary
// is not touched. A successful export keeps the former file's permissions.
TEST(GameController, FailedExportLeavesTheFormerFileWhole) {
    namespace fs = std::filesystem;
    TolvaneGame game(20, 5.0, "Alice");
    ASSERT_TRUE(game.new_game());
    play_all(game, {2, 4, 8});
    testing_ai::TempDir dir;
    const fs::path file = dir.path() / "game.txt";
    const std::string former = "the former export\n";
    std::ofstream(file) << former;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // Takes the obvious name for a temporary file, so an export that used it blindly would destroy
    // the user's content.
    std::ofstream(dir.path() / "game.txt.tmp") << "the user's own\n";

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, which lets the process raise the soft
    // one again afterwards.
    small.rlim_cur = 64;  // shorter than any export
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with
    // an error that the export can report.
    void (*former_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the result is only stored here and checked after
    // limit and handler are restored. A failing ASSERT in between would return and leave both
    // changed for later tests.
    const ExportResult result = game.write_export(file, "Alice");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, former_handler);

    EXPECT_EQ(result, ExportResult::FAILED);
    EXPECT_EQ(file_text(file), former);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
    // The exact set of names shows that no temporary file was left, whatever it was called.
    EXPECT_EQ(names, (std::set<std::string>{"game.txt", "game.txt.tmp"}));
    EXPECT_EQ(file_text(dir.path() / "game.txt.tmp"), "the user's own\n");

    // The same export with the limit lifted: it must now replace the file, keep its owner-only
    // permissions and still leave the neighbouring .tmp file alone.
    ASSERT_EQ(game.write_export(file, "Alice"), ExportResult::WRITTEN);
    EXPECT_EQ(read_lines(file).size(), 11u);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file_text(dir.path() / "game.txt.tmp"), "the user's own\n");
}

}  // namespace
}  // namespace tolvane
