// The one place that chooses the computer's move: what it trusts, what it corrects, and that a
// turn works out the exact value once, at every level and on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>

#include "exact_value.hpp"
#include "fight_back.hpp"
#include "move_choice.hpp"
#include "random.hpp"
#include "rules_solver.hpp"

namespace tolvane {
namespace {

using V = std::vector<int>;

bool has(const V& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TurnRequest turn(int grid, V moves, int level, std::optional<V> stored = std::nullopt) {
    TurnRequest t;
    t.grid = grid;
    t.moves = std::move(moves);
    t.level = level;
    t.budget = 1.0;
    t.stored = std::move(stored);
    return t;
}

EngineFn answering(EngineResult r) {
    return [r](int, const V&, double) { return r; };
}

// Board 20: after 14, 2 and 7 win and 1 loses; after 4 every move loses, 8 and 16 fighting
// back hardest (a plain expectimax over the rules).
const V WON = {14};
const V LOST = {4};

TEST(MoveChoice, TheExactValueIsWorkedOutOnceATurnAtEveryLevelAndOnEveryPath) {
    struct Path {
        const char* name;
        std::optional<V> stored;
        EngineFn engine;  // empty: the real one
        bool ask_engine;
    };
    const std::vector<Path> paths = {
        {"the real engine", std::nullopt, {}, true},
        {"a stored answer", V{2}, {}, true},
        {"a stored answer that loses", V{1}, {}, true},
        {"another engine", std::nullopt, answering({2, 1.0, {2}}), true},
        {"no engine", std::nullopt, {}, false},
    };
    for (const Path& p : paths) {
        for (const V& position : {WON, LOST, V{2, 1}, V{2, 1, 19}}) {
            for (int level = MIN_LEVEL; level <= MAX_LEVEL; ++level) {
                SCOPED_TRACE(::testing::Message() << p.name << ", level " << level << ", after "
                                                  << ::testing::PrintToString(position));
                const long long before = exact_values_on_this_thread();
                choose_move(turn(20, position, level, p.stored), p.engine, p.ask_engine);
                EXPECT_EQ(exact_values_on_this_thread() - before, 1);
            }
        }
    }
}

TEST(MoveChoice, AnEngineThatFailsOrNamesNoLegalMoveGetsTheRulesMove) {
    const EngineFn failing = [](int, const V&, double) -> EngineResult { throw std::bad_alloc(); };
    const std::vector<std::pair<const char*, EngineFn>> engines = {
        {"out of memory", failing},
        {"no move", answering({std::nullopt, -1.0, {}})},
        {"off the board", answering({999, 1.0, {999}})},
        {"already played", answering({2, 1.0, {2}})},
    };
    // Board 20 after 2, 4: won, by 12 and 20; the rules' move is the smallest tree move, 8.
    for (const auto& [name, engine] : engines) {
        SCOPED_TRACE(name);
        const TurnChoice choice = choose_move(turn(20, {2, 4}, MAX_LEVEL), engine);
        EXPECT_EQ(choice.move, 8);
    }
    // Nothing to play: no move, though the engine is still asked (the analyser stores it).
    const TurnChoice finished =
        choose_move(turn(20, {2, 1, 19}, MAX_LEVEL), answering({std::nullopt, -1.0, {}}));
    EXPECT_EQ(finished.move, std::nullopt);
    EXPECT_TRUE(finished.found.has_value());
}

TEST(MoveChoice, AStoredAnswerIsJudgedAndTheEnginesIsTrusted) {
    seed_random(3);
    struct Case {
        const char* name;
        V position;
        std::optional<V> stored;
        EngineFn engine;
        std::set<int> allowed;
    };
    const std::vector<Case> cases = {
        {"a stored winning move", WON, V{7}, {}, {7}},
        {"a stored losing move in a won position: a winning one", WON, V{1}, {}, {2, 7}},
        {"stored moves of which one wins: that one", WON, V{1, 2}, {}, {2}},
        {"a stored move in a lost position: the fight back's", LOST, V{2}, {}, {8, 16}},
        {"a stored move among the best stays", LOST, V{16}, {}, {16}},
        {"the real engine in a lost position", LOST, std::nullopt, {}, {8, 16}},
        {"another engine's move stands", LOST, std::nullopt, answering({2, -1.0, {2}}), {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> seen;
        for (int i = 0; i < 20; ++i) {
            const TurnChoice choice = choose_move(turn(20, c.position, MAX_LEVEL, c.stored), c.engine);
            ASSERT_TRUE(choice.move.has_value());
            seen.insert(*choice.move);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

// A lost position is fought at every level; a won one is weakened by it, never what the engine
// found (the analyser stores that).
TEST(MoveChoice, TheLevelWeakensOnlyAWonPosition) {
    seed_random(11);
    for (int level = MIN_LEVEL; level < MAX_LEVEL; ++level) {
        SCOPED_TRACE(level);
        std::set<int> won_moves;
        for (int i = 0; i < 60; ++i) {
            const TurnChoice won = choose_move(turn(20, WON, level), answering({2, 1.0, {2}}));
            won_moves.insert(*won.move);
            EXPECT_EQ(won.found->move, 2);
            const TurnChoice lost = choose_move(turn(20, LOST, level), {});
            EXPECT_TRUE(lost.move == 8 || lost.move == 16) << *lost.move;
        }
        EXPECT_EQ(won_moves, (std::set<int>{1, 2}));
    }
}

// The hint in a lost position is judged against the level the computer plays, by a plain
// expectimax over the rules: the chance that the computer gives the game away.
TEST(MoveChoice, TheLostHintGivesTheBestChanceAgainstTheLevel) {
    rules::Solver solver(20);
    for (const V& position : {LOST, V{2}, V{6, 3, 12}}) {
        ASSERT_FALSE(*solver.wins(position));
        for (int level = MIN_LEVEL; level <= MAX_LEVEL; ++level) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " after "
                                              << ::testing::PrintToString(position));
            const auto hint = hint_for(GameState(position, 20), level);
            ASSERT_TRUE(hint);
            EXPECT_FALSE(hint->winning);
            EXPECT_EQ(hint->against_level, level);
            const std::optional<double> keeps =
                level < MAX_LEVEL ? std::optional(level_keep_percent(level) / 100.0)
                                  : std::nullopt;
            const FightBack best =
                fight_back(GameState(position, 20),
                           std::chrono::steady_clock::now() + std::chrono::seconds(5), keeps);
            EXPECT_TRUE(has(best.moves, hint->move)) << hint->move;
        }
    }
}

}  // namespace
}  // namespace tolvane
