// The computer's move through the controller, with an analyser whose engine the test scripts.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "analyzer.hpp"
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

// Each case on its own board size: the analyser stores what it learns, and a stored answer
// would not reach the engine again.
TEST(GameComputerMove, TheAnswerIsAppliedOnlyWhenItIsLegal) {
    struct Case {
        const char* name;
        int grid;
        EngineResult answer;
        AiAnswer expected;
        std::vector<int> moves_after;
    };
    const std::vector<Case> cases = {
        {"no move", 30, {std::nullopt, -0.3, {}}, {std::nullopt, std::nullopt}, {}},
        {"an odd first move", 40, {3, 0.4, {}}, {std::nullopt, std::nullopt}, {}},
        {"a legal move", 50, {4, 0.4, {}}, {4, std::nullopt}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->script({c.grid, {}}, c.answer);
        TolvaneGame game(c.grid, 0.3);
        ASSERT_TRUE(game.new_game());  // the computer starts
        EXPECT_EQ(game.ai_move(), c.expected);
        const GameFields f = game.snapshot();
        EXPECT_TRUE(f.game_in_progress);
        EXPECT_EQ(f.state->moves(), c.moves_after);
        EXPECT_EQ(f.state->current_player(), c.moves_after.empty() ? Player::IA : Player::HUMAN);
    }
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

}  // namespace
}  // namespace tolvane
