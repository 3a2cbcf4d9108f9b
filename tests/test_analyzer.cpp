#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analyzer.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"
#include "test_analyzer_support.hpp"

namespace tolvane {
namespace {

using namespace std::chrono_literals;
using testing_ai::Call;
using testing_ai::Clock;
using testing_ai::eventually;
using testing_ai::Position;
using testing_ai::ScriptedEngine;
using testing_ai::seconds_between;
using testing_ai::TempDir;

// One analyser on a store of its own. The analyser starts only with start(), after the test
// has filled the store and scripted the engine.
struct Rig {
    TempDir dir;
    ScriptedEngine engine;
    // Saves are paced by this clock, which moves only when a test says so.
    testing_ai::ManualClock clock;
    AnalyzerSettings settings{ContinuousAnalyzer::SAVE_MIN_INTERVAL,
                              ContinuousAnalyzer::FREE_STUDY_LIMIT, clock.fn()};
    std::unique_ptr<KnowledgeBase> kb = std::make_unique<KnowledgeBase>(dir.path());
    std::unique_ptr<ContinuousAnalyzer> analyzer;

    Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig() {
        engine.release_all();
        analyzer.reset();
    }
    void start() { analyzer = std::make_unique<ContinuousAnalyzer>(*kb, engine.fn(), settings); }
    // The one-move positions of board 20, so that a fresh analyser has nothing to study
    // (no board holds the empty position, so the scan finds nothing either).
    void store_openings() {
        for (int m = 2; m <= 20; m += 2) kb->update(20, {m}, "unknown", 0.5, 0);
    }
};

std::vector<Call> calls_for(const std::vector<Call>& calls, const Position& p) {
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.grid == p.first && c.moves == p.second) out.push_back(c);
    }
    return out;
}

TEST(AnalyzerFreeMode, FreshAnalyserStudiesOpeningsInOrderStoringEachResult) {
    struct Row {
        int first_move;
        EngineResult result;
        std::string outcome;
        double confidence;
        std::vector<int> best_moves;
    };
    const std::vector<Row> rows = {
        {2, {std::nullopt, -1.0, {}}, "lose", 1.0, {}},  // no move at all
        {4, {8, 1.0, {8, 12, 16, 20}}, "win", 1.0, {8, 12, 16, 20}},
        {6, {12, -1.0, {12, 18}}, "lose", 1.0, {12, 18}},  // no win: longest resistance
        {8, {1, -0.9, {}}, "lose", 0.9, {}},               // only 1 left
        {10, {5, 0.4, {}}, "win", 0.5, {}},
        {12, {3, -0.3, {}}, "lose", 0.5, {}},
        {14, {7, 0.0, {}}, "unknown", 0.5, {}},
        {16, {2, 0.7, {}}, "win", 0.7, {}},
        {18, {9, 0.95, {}}, "win", 0.95, {}},
        {20, {5, -0.5, {}}, "lose", 0.5, {}},
    };
    Rig rig;
    for (const Row& r : rows) rig.engine.script({20, {r.first_move}}, r.result);
    rig.engine.hold({20, {8}});
    rig.engine.hold({20, {16}});
    rig.start();
    const auto on_disk = [&] { return KnowledgeBase(rig.dir.path()).count(20); };

    // The third position is stored within the first interval: the count goes on, no save.
    ASSERT_TRUE(rig.engine.wait_for_call({20, {8}}));
    EXPECT_EQ(rig.analyzer->positions_analyzed_since_save(), 3);
    EXPECT_EQ(on_disk(), 0u);
    // Once the interval has passed, the next stored position saves and the count restarts.
    rig.clock.advance(ContinuousAnalyzer::SAVE_MIN_INTERVAL);
    rig.engine.release({20, {8}});
    ASSERT_TRUE(rig.engine.wait_for_call({20, {16}}));
    EXPECT_EQ(rig.analyzer->positions_analyzed_since_save(), 3);
    EXPECT_EQ(on_disk(), 4u);
    // Time passing alone saves nothing: the save waits for the next stored position.
    rig.clock.advance(ContinuousAnalyzer::SAVE_MIN_INTERVAL - 0.001);
    rig.engine.release({20, {16}});

    ASSERT_TRUE(eventually([&] {
        return rig.kb->get(20, {20}).has_value() &&
               rig.analyzer->positions_analyzed_since_save() == 6;
    }));
    // Without the empty position in the store the scan has nothing to offer: the analyser idles.
    std::this_thread::sleep_for(700ms);
    const std::vector<Call> calls = rig.engine.calls();
    ASSERT_EQ(calls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].first_move);
        EXPECT_EQ(calls[i].grid, 20);
        EXPECT_EQ(calls[i].moves, std::vector<int>{rows[i].first_move});
        EXPECT_EQ(calls[i].budget, 0.5);
        const std::optional<Entry> e = rig.kb->get(20, {rows[i].first_move});
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->outcome(), rows[i].outcome);
        EXPECT_DOUBLE_EQ(e->confidence(), rows[i].confidence);
        EXPECT_EQ(e->best_moves(), rows[i].best_moves);
        EXPECT_EQ(e->has_member("best_moves"), !rows[i].best_moves.empty());
    }
    EXPECT_EQ(on_disk(), 4u);
    // Stopping saves the rest.
    rig.analyzer->stop();
    EXPECT_EQ(on_disk(), rows.size());
}

struct Stored {
    std::vector<int> moves;
    std::string outcome;
    double confidence;
    std::vector<int> best_moves;
};

TEST(AnalyzerRequests, CertainEntriesAreAnsweredFromTheStore) {
    struct Case {
        const char* name;
        std::vector<int> position;
        std::vector<Stored> store;  // the first is the position's own entry
        std::set<int> allowed;
        bool every_allowed_move_seen;
        std::optional<EngineResult> short_call;  // scripted answer of the 0.1 s engine call
    };
    const std::vector<Case> cases = {
        {"unplayed best moves",
         {2, 1},
         {{{2, 1}, "win", 1.0, {19, 17, 13, 11}}},
         {19, 17, 13, 11},
         false,
         std::nullopt},
        {"best moves all played: the certain winning child",
         {2, 4},
         {{{2, 4}, "win", 1.0, {2, 4}},
          {{2, 4, 2}, "lose", 1.0, {}},
          {{2, 4, 8}, "lose", 0.95, {}},
          {{2, 4, 12}, "lose", 1.0, {}}},
         {12},
         false,
         std::nullopt},
        // The store's losing children are 8 and 12, but a lost position is fought back: 8 and
        // 16 leave the opponent the most decisions (a plain expectimax over the rules).
        {"certain loss: a stored child only where it fights back hardest",
         {4},
         {{{4}, "lose", 1.0, {}}, {{4, 8}, "win", 0.5, {}}, {{4, 12}, "win", 1.0, {}}},
         {8, 16},
         false,
         std::nullopt},
        {"nothing usable (a won entry ignores losing children): short engine call",
         {2, 4},
         {{{2, 4}, "win", 1.0, {2}}, {{2, 4, 8}, "win", 1.0, {}}},
         {20},
         false,
         EngineResult{20, 1.0, {20}}},
        // Entries of an older engine: 2, 4 is won by 12 and 20 alone.
        {"a won position stored as lost, with losing moves: a winning move instead",
         {2, 4},
         {{{2, 4}, "lose", 1.0, {8, 16}}},
         {12, 20},
         true,
         std::nullopt},
        {"stored moves of which one wins: that one",
         {2, 4},
         {{{2, 4}, "win", 1.0, {8, 12}}},
         {12},
         false,
         std::nullopt},
        {"a child stored as lost that is won: a winning move instead",
         {2, 4},
         {{{2, 4}, "win", 1.0, {2}}, {{2, 4, 8}, "lose", 1.0, {}}},
         {12, 20},
         true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const Stored& s : c.store) {
            rig.kb->update(20, s.moves, s.outcome, s.confidence, 0, s.best_moves);
        }
        if (c.short_call) rig.engine.script({20, c.position}, *c.short_call);
        const std::string before = rig.kb->get(20, c.position)->to_json();
        rig.start();

        const int requests = c.every_allowed_move_seen ? 16 : 3;
        std::set<int> seen;
        for (int i = 0; i < requests; ++i) {
            const std::optional<int> answer = rig.analyzer->request_move(20, c.position, 0.2);
            ASSERT_TRUE(answer.has_value());
            EXPECT_TRUE(c.allowed.count(*answer)) << *answer;
            seen.insert(*answer);
        }
        if (c.every_allowed_move_seen) {
            EXPECT_EQ(seen, c.allowed);
        }
        EXPECT_EQ(rig.kb->get(20, c.position)->to_json(), before);

        const std::vector<Call> own = calls_for(rig.engine.calls(), {20, c.position});
        EXPECT_EQ(own.size(), c.short_call ? static_cast<std::size_t>(requests) : 0u);
        for (const Call& call : own) EXPECT_EQ(call.budget, 0.1);
    }
}

// A stored move that the position does not allow is never the answer. An entry naming one
// counts as absent: the engine gets the whole thinking time and its result replaces the
// entry. A child of such a move is passed by, and the answer comes from what is left.
TEST(AnalyzerRequests, StoredMovesThatCannotBePlayedAreNeverTheAnswer) {
    struct Case {
        const char* name;
        std::vector<int> position;
        std::vector<Stored> store;  // the first is the position's own entry
        bool replaced;              // the engine's full-time result replaces the entry
    };
    const std::vector<int> empty;
    const std::vector<Case> cases = {
        {"odd opening", empty, {{empty, "win", 1.0, {7}}}, true},
        {"beyond the board", empty, {{empty, "win", 1.0, {999}}}, true},
        {"zero", empty, {{empty, "win", 1.0, {0}}}, true},
        {"negative", empty, {{empty, "win", 1.0, {-4}}}, true},
        {"largest int", empty, {{empty, "win", 1.0, {2147483647}}}, true},
        {"1 as the opening", empty, {{empty, "lose", 1.0, {1}}}, true},
        {"one playable, one not", empty, {{empty, "win", 1.0, {4, 7}}}, true},
        {"not connected to the last move", {2, 4}, {{{2, 4}, "win", 1.0, {6}}}, true},
        {"winning child 7", empty, {{empty, "win", 1.0, {}}, {{7}, "lose", 1.0, {}}}, false},
        {"winning child 500", {2}, {{{2}, "win", 1.0, {}}, {{2, 500}, "lose", 1.0, {}}}, false},
        {"losing child 21", {2}, {{{2}, "lose", 1.0, {}}, {{2, 21}, "win", 1.0, {}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const Stored& s : c.store) {
            rig.kb->update(20, s.moves, s.outcome, s.confidence, 0, s.best_moves);
        }
        const std::vector<int> legal = GameState(c.position, 20).get_all_legal_moves();
        const int engine_move = legal.back();
        rig.engine.script({20, c.position}, {engine_move, 1.0, {engine_move}});
        // Exploration runs freely (a held call could still be running when the request
        // comes); what it stores is never certain, so it cannot answer the request.
        rig.start();

        const std::optional<int> answer = rig.analyzer->request_move(20, c.position, 0.3);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, engine_move);
        const std::vector<Call> own = calls_for(rig.engine.calls(), {20, c.position});
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].budget, c.replaced ? 0.3 : 0.1);
        EXPECT_EQ(rig.kb->get(20, c.position)->best_moves(),
                  c.replaced ? std::vector<int>{engine_move} : c.store[0].best_moves);
    }
}

TEST(AnalyzerRequests, UncertainOrUnknownPositionGoesToTheEngineAndIsSavedBeforeTheAnswer) {
    const std::vector<int> position = {2, 4};
    for (const bool stored_uncertain : {false, true}) {
        SCOPED_TRACE(stored_uncertain ? "stored with 0.95" : "not stored");
        Rig rig;
        rig.store_openings();
        if (stored_uncertain) rig.kb->update(20, position, "win", 0.95, 0, {8});
        rig.engine.script({20, position}, {12, 1.0, {12}});
        // Free mode after the answer must not store anything before the checks.
        rig.engine.hold_all_except({20, position});
        rig.start();

        EXPECT_EQ(rig.analyzer->request_move(20, position, 0.3), 12);
        EXPECT_EQ(rig.analyzer->positions_analyzed_since_save(), 0);
        const std::optional<Entry> on_disk = KnowledgeBase(rig.dir.path()).get(20, position);
        ASSERT_TRUE(on_disk.has_value());
        EXPECT_EQ(on_disk->outcome(), "win");
        EXPECT_EQ(on_disk->confidence(), 1.0);
        EXPECT_EQ(on_disk->best_moves(), std::vector<int>{12});
        EXPECT_EQ(on_disk->to_json(), rig.kb->get(20, position)->to_json());

        const std::vector<Call> own = calls_for(rig.engine.calls(), {20, position});
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].budget, 0.3);
    }
}

TEST(AnalyzerRequests, ExplorationAfterACertainAnswerStartsOnlyWhileEnoughTimeRemains) {
    constexpr double CALL_TIME = 0.1;
    for (const double budget : {2.0, 1.0}) {
        SCOPED_TRACE(budget);
        Rig rig;
        rig.kb->update(20, {}, "win", 1.0, 0, {4});
        rig.engine.set_default_delay(CALL_TIME);
        rig.start();
        ASSERT_TRUE(rig.engine.wait_for_calls(1));

        const auto posted = Clock::now();
        EXPECT_EQ(rig.analyzer->request_move(20, {}, budget), 4);
        std::this_thread::sleep_for(std::chrono::duration<double>(budget + 0.3));

        // Free-mode calls get 0.5 s; exploration calls get what remains of the budget.
        std::vector<Call> exploration;
        for (const Call& c : rig.engine.calls()) {
            if (c.at >= posted && c.budget != 0.5) exploration.push_back(c);
        }
        EXPECT_EQ(exploration.empty(), budget < ContinuousAnalyzer::MIN_TIME_FOR_NEW_DISCOVERY);
        for (const Call& c : exploration) {
            // The request may have waited for one free-mode call before it was taken.
            EXPECT_LE(seconds_between(posted, c.at), budget - 1.5 + CALL_TIME + 0.1);
            EXPECT_GE(c.budget, 1.5);
            EXPECT_LE(c.budget, budget);
        }
        EXPECT_TRUE(calls_for(rig.engine.calls(), {20, {}}).empty());
    }
}

TEST(AnalyzerRequests, ALaterCallerNeverReceivesTheAnswerOfAnEarlierRequest) {
    const std::vector<int> first = {2, 4};
    const std::vector<int> second = {2, 6};
    struct Case {
        const char* name;
        double first_budget;
        double engine_time;
        bool post_second_while_first_waits;
    };
    const std::vector<Case> cases = {
        {"the first wait runs out before its answer", 0.2, 1.5, false},
        {"the first request is replaced while the engine works on it", 0.5, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.store_openings();
        rig.engine.script({20, first}, {8, 1.0, {8}}, c.engine_time);
        rig.engine.script({20, second}, {12, 1.0, {12}});
        rig.start();

        std::optional<int> first_answer = -1;
        std::thread first_caller(
            [&] { first_answer = rig.analyzer->request_move(20, first, c.first_budget); });
        if (c.post_second_while_first_waits) {
            ASSERT_TRUE(rig.engine.wait_for_call({20, first}));
        } else {
            first_caller.join();
        }
        const std::optional<int> second_answer = rig.analyzer->request_move(20, second, 3.0);
        if (first_caller.joinable()) first_caller.join();

        EXPECT_EQ(first_answer, std::nullopt);
        EXPECT_EQ(second_answer, 12);
        // The replaced request's analysis is stored all the same.
        const std::optional<Entry> e = rig.kb->get(20, first);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->best_moves(), std::vector<int>{8});
    }
}

// The next request is posted the moment the first answer is delivered, before the first
// caller has woken up to read it: the first caller must still get its own answer.
TEST(AnalyzerRequests, AnAnswerDeliveredJustBeforeTheNextRequestStillReachesItsCaller) {
    const std::vector<int> first = {2, 1};
    const std::vector<int> second = {4, 1};
    Rig rig;
    rig.store_openings();
    rig.kb->update(20, first, "win", 1.0, 0, {19});
    rig.kb->update(20, second, "win", 1.0, 0, {17});
    rig.start();

    // A late wake-up is a matter of scheduling, so the race is run many times over.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::uint64_t delivered = rig.analyzer->answers_delivered();
        std::optional<int> first_answer = -1;
        std::thread first_caller(
            [&] { first_answer = rig.analyzer->request_move(20, first, 0.3); });
        std::optional<int> second_answer = -1;
        std::thread second_caller([&] {
            while (rig.analyzer->answers_delivered() == delivered) std::this_thread::yield();
            second_answer = rig.analyzer->request_move(20, second, 0.3);
        });
        first_caller.join();
        second_caller.join();
        EXPECT_EQ(first_answer, 19);
        EXPECT_EQ(second_answer, 17);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(AnalyzerFreeMode, ClearingTheActivePositionMidPassSendsTheNextPassToTheScan) {
    Rig rig;
    rig.kb->update(30, {}, "unknown", 0.5, 0);
    rig.engine.hold({20, {2}});
    rig.start();
    ASSERT_TRUE(rig.engine.wait_for_call({20, {2}}));
    rig.analyzer->clear_active_position();
    rig.engine.release({20, {2}});

    ASSERT_TRUE(rig.engine.wait_for_calls(2));
    const Call next = rig.engine.calls()[1];
    EXPECT_EQ(next.grid, 30);
    EXPECT_EQ(next.moves, std::vector<int>{2});
    // The interrupted pass still stored its position.
    EXPECT_TRUE(eventually([&] { return rig.kb->get(20, {2}).has_value(); }));
}

TEST(AnalyzerFreeMode, ScanTriesTheActiveBoardSizeFirstThenTheOthersInOrder) {
    struct Case {
        int active;
        std::vector<int> boards_with_root;
        int expected;
    };
    const std::vector<Case> cases = {
        {30, {20, 30}, 30},  {30, {20, 40}, 20},    {30, {40, 50, 100}, 40},
        {50, {40, 100}, 40}, {100, {20, 100}, 100}, {40, {30, 50}, 30},
    };
    const auto highest_dead_prime = [](int n) {
        for (int p = n; p > 1; --p) {
            if (is_dead_prime(p, n)) return p;
        }
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        SCOPED_TRACE(c.expected);
        Rig rig;
        for (int g : c.boards_with_root) rig.kb->update(g, {}, "unknown", 0.5, 0);
        // A finished position: no continuation to study, so the next pass goes to the scan.
        const std::vector<int> position = {2, 1, highest_dead_prime(c.active)};
        rig.engine.hold({20, {2}});
        rig.start();
        ASSERT_TRUE(rig.engine.wait_for_call({20, {2}}));

        std::thread caller([&] { rig.analyzer->request_move(c.active, position, 0.2); });
        ASSERT_TRUE(eventually([&] { return rig.analyzer->requests_posted() == 1; }));
        rig.engine.release({20, {2}});
        caller.join();

        ASSERT_TRUE(rig.engine.wait_for_calls(3));
        const std::vector<Call> calls = rig.engine.calls();
        EXPECT_EQ(calls[1].grid, c.active);
        EXPECT_EQ(calls[1].moves, position);
        EXPECT_EQ(calls[2].grid, c.expected);
    }
}

TEST(AnalyzerRequests, AReplyAfterACertainAnswerIsTakenAfterTheStepInProgress) {
    constexpr double BUDGET = 10.0;
    constexpr double CALL_TIME = 0.05;
    const struct {
        const char* name;
        std::size_t limit;  // 1: every board with an entry is full, so there is nothing to explore
    } cases[] = {{"while exploring", ContinuousAnalyzer::FREE_STUDY_LIMIT},
                 {"with nothing to explore", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.settings.free_study_limit = c.limit;
        rig.kb->update(20, {}, "win", 1.0, 0, {4});
        rig.engine.set_default_delay(CALL_TIME);
        rig.start();
        ASSERT_TRUE(rig.engine.wait_for_calls(1));

        const auto certain_posted = Clock::now();
        EXPECT_EQ(rig.analyzer->request_move(20, {}, BUDGET), 4);
        if (c.limit > 1) {
            // Exploration calls are handed what remains of the thinking time.
            ASSERT_TRUE(rig.engine.wait_until([&](const std::vector<Call>& calls) {
                return std::any_of(calls.begin(), calls.end(), [&](const Call& call) {
                    return call.at >= certain_posted && call.budget > 1.5;
                });
            }));
        } else {
            std::this_thread::sleep_for(300ms);
        }

        const auto reply_posted = Clock::now();
        const std::optional<int> answer = rig.analyzer->request_move(20, {4, 8}, BUDGET);
        const double waited = seconds_between(reply_posted, Clock::now());
        ASSERT_TRUE(answer.has_value());
        // At most the step in progress (one engine call) and the loop's pause, not the rest of
        // the certain answer's thinking time.
        EXPECT_LT(waited, 1.0);
        EXPECT_TRUE(rig.kb->get(20, {4, 8}).has_value());
    }
}

TEST(AnalyzerFreeMode, ABoardAtTheLimitGainsNoEntriesFromTheScan) {
    const std::vector<int> reply = {2, 4};
    for (const bool at_limit : {true, false}) {
        SCOPED_TRACE(at_limit ? "the empty position and the ten openings fill the board"
                              : "room left");
        Rig rig;
        rig.settings.free_study_limit = at_limit ? 11 : ContinuousAnalyzer::FREE_STUDY_LIMIT;
        rig.kb->update(20, {}, "unknown", 0.5, 0);
        rig.start();
        // The active position's continuations are studied whatever the limit.
        ASSERT_TRUE(eventually([&] { return rig.kb->count(20) >= 11; }));
        if (!at_limit) {
            EXPECT_TRUE(eventually([&] { return rig.kb->count(20) > 20; }));
            continue;
        }
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(rig.kb->count(20), 11u);
        EXPECT_EQ(rig.engine.calls().size(), 10u);

        // Requests are stored, and the continuations of the reply are studied, past the limit.
        ASSERT_TRUE(rig.analyzer->request_move(20, reply, 0.2).has_value());
        const std::size_t children = GameState(reply, 20).available_moves().size();
        ASSERT_GT(children, 0u);
        ASSERT_TRUE(eventually([&] { return rig.kb->count(20) == 12 + children; }));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(rig.kb->count(20), 12 + children);
        for (const Call& call : rig.engine.calls()) {
            const bool opening = call.moves.size() == 1;
            const bool reply_or_child =
                std::equal(reply.begin(), reply.end(), call.moves.begin(),
                           call.moves.begin() + std::min(call.moves.size(), reply.size()));
            EXPECT_TRUE(opening || (call.moves.size() >= 2 && reply_or_child));
        }
    }
}

}  // namespace
}  // namespace tolvane
