// The computer's move through the controller, with an analyser whose engine the test scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "analyzer.hpp"
#include "exact_value.hpp"
#include "game.hpp"
#include "knowledge_base.hpp"
#include "test_analyzer_support.hpp"
#include "test_game_support.hpp"

namespace tolvane {
namespace {

using testing_ai::Position;
using testing_ai::ScriptedEngine;

// Installed as the process-wide pair before any controller exists; never destroyed, like
// the ones a controller creates.
ScriptedEngine* const engine = new ScriptedEngine();

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testing_game::ScriptedAnalyzerEnvironment(*engine));

using AiAnswer = std::pair<std::optional<int>, std::optional<Player>>;

// A move checked from the rules of the game, apart from the controller's own check: a new
// number of the board; the first one even; then a divisor or multiple of the last one, or 1;
// and straight after 1, a prime above half the board.
bool legal_reply(int grid, const std::vector<int>& moves, int m) {
    if (m < 1 || m > grid || std::find(moves.begin(), moves.end(), m) != moves.end()) return false;
    if (moves.empty()) return m % 2 == 0;
    const int last = moves.back();
    if (last == 1) {
        for (int d = 2; d * d <= m; ++d) {
            if (m % d == 0) return false;
        }
        return m > 1 && 2 * m > grid;
    }
    return m == 1 || m % last == 0 || last % m == 0;
}

// Each case on a position of its own: the analyser stores what it learns, and a stored answer
// would not reach the engine again.
TEST(GameComputerMove, TheComputerAlwaysPlaysALegalMove) {
    struct Case {
        const char* name;
        Position position;    // the computer to move
        EngineResult answer;  // the analyser's engine's
        bool analyser_silent;  // its engine never answers: the wait runs out
        bool engine_fails;     // its engine throws, as when out of memory
        std::optional<int> expected;  // the move, when the case decides it
    };
    const std::vector<Case> cases = {
        {"a legal move", {50, {}}, {4, 0.4, {}}, false, false, 4},
        {"no move", {30, {}}, {std::nullopt, -0.3, {}}, false, false, std::nullopt},
        {"an odd first move", {40, {}}, {3, 0.4, {}}, false, false, std::nullopt},
        {"a move beyond the board", {30, {2, 4}}, {35, 1.0, {35}}, false, false, std::nullopt},
        {"a move already played", {100, {6, 3}}, {6, 1.0, {6}}, false, false, std::nullopt},
        {"no answer within the wait", {50, {2, 4}}, {}, true, false, std::nullopt},
        // When the engine fails, the rules' move: the smallest the search would consider.
        {"no move, and an engine out of memory", {40, {2, 4}}, {std::nullopt, -1.0, {}}, false,
         true, 8},
        {"an odd move, off the board", {20, {2, 4}}, {5, 0.4, {}}, false, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& [grid, moves] = c.position;
        engine->script(c.position, c.answer);
        if (c.analyser_silent) engine->hold(c.position);
        if (c.engine_fails) engine->fail(c.position);
        TolvaneGame game(grid, 0.1);
        ASSERT_TRUE(game.new_game());  // the computer starts
        game.locked()->state = GameState(moves, grid, Player::IA);

        const auto [move, winner] = game.ai_move();
        ASSERT_TRUE(move.has_value());
        EXPECT_TRUE(legal_reply(grid, moves, *move)) << *move;
        if (c.expected) {
            EXPECT_EQ(*move, *c.expected);
        }
        EXPECT_EQ(winner, std::nullopt);
        const GameFields f = game.snapshot();
        EXPECT_TRUE(f.game_in_progress);
        std::vector<int> after = moves;
        after.push_back(*move);
        EXPECT_EQ(f.state->moves(), after);
        EXPECT_EQ(f.state->current_player(), Player::HUMAN);
        engine->release(c.position);
    }
}

// An answer that comes too late for its game is dropped, and so is the controller's own
// choice: the move choice is asked on the worker (an exact value worked out there) only while
// the game waits for the computer.
TEST(GameComputerMove, NoMoveOnceTheGameWasResignedDuringTheWait) {
    const Position position{30, {6, 3}};
    engine->hold(position);
    std::atomic<long long> own_calls{0};
    TolvaneGame game(30, 0.1);
    ASSERT_TRUE(game.new_game());
    game.locked()->state = GameState(position.second, 30, Player::IA);
    AiAnswer answer{-1, std::nullopt};
    std::thread worker([&] {
        const long long before = exact_values_on_this_thread();
        answer = game.ai_move();
        own_calls = exact_values_on_this_thread() - before;
    });
    ASSERT_TRUE(engine->wait_for_call(position));
    game.locked()->game_in_progress = false;
    worker.join();  // the wait runs out after the thinking time and a second
    engine->release(position);

    EXPECT_EQ(answer, AiAnswer(std::nullopt, std::nullopt));
    EXPECT_EQ(own_calls, 0);
    EXPECT_EQ(game.snapshot().state->moves(), position.second);
}

TEST(GameComputerMove, AnAnswerForAGameThatIsNoLongerCurrentIsRefused) {
    struct Case {
        const char* name;
        int grid;
        bool resign_first;
        int new_games;
        Player to_move_after;
    };
    const std::vector<Case> cases = {
        {"resigned, and the human starts the next game", 20, true, 1, Player::HUMAN},
        // The new game is again the empty position with the computer to move.
        {"two forced new games", 100, false, 2, Player::IA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position root{c.grid, {}};
        engine->script(root, {4, 0.4, {}});
        engine->hold(root);
        TolvaneGame game(c.grid, 0.5);
        ASSERT_TRUE(game.new_game());

        AiAnswer answer{-1, std::nullopt};
        std::thread worker([&] { answer = game.ai_move(); });
        ASSERT_TRUE(engine->wait_for_call(root));
        if (c.resign_first) {
            auto f = game.locked();
            f->score.increment(Player::IA);
            f->game_in_progress = false;
        }
        for (int i = 0; i < c.new_games; ++i) ASSERT_TRUE(game.new_game(true));
        engine->release(root);
        worker.join();

        EXPECT_EQ(answer, AiAnswer(std::nullopt, std::nullopt));
        const GameFields f = game.snapshot();
        EXPECT_TRUE(f.game_in_progress);
        EXPECT_TRUE(f.state->moves().empty());
        EXPECT_EQ(f.state->current_player(), c.to_move_after);
    }
}

// A weaker level changes the move played, never what the analyser learned: after 14 on board
// 20, 2 and 7 win and 1 loses; level 1 keeps the analyser's 2 about half the time.
TEST(GameComputerMove, TheLevelActsOnTheMovePlayedAndNotOnTheKnowledge) {
    const Position position{20, {14}};
    engine->script(position, {2, 1.0, {2}});
    TolvaneGame game(20, 0.5);
    std::vector<int> played;
    for (int i = 0; i < 40; ++i) {
        {
            auto f = game.locked();
            f->level = 1;
            f->first_player = Player::HUMAN;
            f->state = GameState({14}, 20, Player::IA);
            f->game_in_progress = true;
            ++f->game_number;
        }
        const auto [move, winner] = game.ai_move();
        ASSERT_TRUE(move);
        EXPECT_TRUE(*move == 1 || *move == 2) << *move;
        played.push_back(*move);
    }
    EXPECT_NE(std::count(played.begin(), played.end(), 1), 0);
    EXPECT_NE(std::count(played.begin(), played.end(), 2), 0);
    const auto stored = TolvaneGame::_kb->get(20, {14});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->best_moves(), std::vector<int>{2});
}

}  // namespace
}  // namespace tolvane
