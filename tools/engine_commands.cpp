// solve, prove and bench: the move engine from the command line.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands.hpp"
#include "engine.hpp"
#include "engine_literal.hpp"
#include "exact_value.hpp"
#include "fight_back.hpp"
#include "levels.hpp"
#include "move_choice.hpp"
#include "solve_request.hpp"

namespace tolvane::tool {

namespace {

using Json = nlohmann::ordered_json;

// The thinking time of one answer.
constexpr double SOLVE_BUDGET = 1.0;

// The engine to use: the fast one, or the reference with --literal.
std::optional<bool> literal_flag(const std::vector<std::string>& args, const char* command) {
    // There are three answers: false, true, or nothing once the usage has been printed. Callers
    // test the optional before its value, as an optional holding false still counts as present.
    if (args.empty()) return false;
    if (args.size() == 1 && args[0] == "--literal") return true;
    std::cerr << "usage: tolvane-engine " << command << " [--literal]\n";
    return std::nullopt;
}

// Answers one request with one object, whose fields keep the order in which they are set here. A
// request that cannot be parsed gives an object with "error" as its sole field.
Json solve_line(const std::string& line, bool literal_engine) {
    const Request r = parse_request(line);
    if (!r.error.empty()) return Json{{"error", r.error}};
    const GameState state(r.moves, r.grid);
    const EngineResult result = literal_engine
                                    ? literal::find_best_move(r.grid, r.moves, SOLVE_BUDGET)
                                    : find_best_move(r.grid, r.moves, SOLVE_BUDGET);
    Json out;
    out["grid"] = r.grid;
    out["moves"] = r.moves;
    if (r.level) out["level"] = *r.level;
    // A level below the top one weakens the engine's move, as the game does.
    const auto move = result.move && r.level ? move_at_level(state, *result.move, *r.level)
                                             : result.move;
    // Both branches are made Json so that the conditional has a single type. A position without a
    // move gives null, and the field is still there.
    out["move"] = move ? Json(*move) : Json(nullptr);
    out["score"] = result.score;
    out["best_moves"] = result.best_moves;
    out["estimate"] =
        literal_engine ? literal::calculate_max_depth(state) : calculate_max_depth(state);
    out["legal"] = state.get_all_legal_moves();
    out["tree"] = state.available_moves();
    out["finished"] = state.is_finished();
    // With --literal the fields "value", "winning_moves" and "decisions" are absent, not null, so
    // a reader has to check for them.
    if (!literal_engine) {
        const ExactValue value = exact_value(state);
        out["value"] = outcome_name(value.outcome);
        out["winning_moves"] = value.winning_moves;
        // In a lost position, what "move" leaves the opponent to get right: its expected
        // decisions, by the measure the computer fights back with.
        std::optional<double> decisions;
        // Judges the move actually reported, after any weakening by level. In a position that is
        // not lost, or without a move, "decisions" stays null.
        if (value.outcome == Outcome::lose && move) {
            // The allowance is a floating-point number of seconds, while the steady clock counts
            // whole ticks: the conversion has to be explicit.
            const auto deadline =
                std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(fight_back_seconds(r.grid, SOLVE_BUDGET)));
            const FightBack worth = move_worth(state, *move, deadline);
            // A measure with no moves or with a value of zero is reported as null rather than as
            // 0.
            if (!worth.moves.empty() && worth.value > 0) decisions = worth.value;
        }
        out["decisions"] = decisions ? Json(*decisions) : Json(nullptr);
    }
    return out;
}

// `moves` are those already played, in order, and `max_depth` is the limit given to minimax_search
// for this position.
struct BenchPosition {
    int grid;
    std::vector<int> moves;
    int max_depth;
};

// The measured table, then the hardest exact searches found in random games on board 30.
const std::vector<BenchPosition> BENCH_POSITIONS = {
    {20, {}, 11},
    {20, {4}, 11},
    {20, {16}, 11},
    {30, {14, 7}, 5},
    {30, {18, 9}, 10},
    {30, {28, 7}, 5},
    {30, {18, 9, 27}, 9},
    {30, {18, 9, 27, 3}, 9},
    {30, {28, 14, 7, 21, 3}, 11},
    // Won positions whose win lies beyond the depth limit: the exact value decides them.
    {30, {6, 3, 21, 7}, 5},
    {30, {12, 6, 30, 15}, 11},
};

}  // namespace

// A wrong flag returns 2 before any request is read. The callback may refer to the local flag, as
// it is used only while answer_lines runs.
int run_solve(const std::vector<std::string>& args) {
    const auto literal_engine = literal_flag(args, "solve");
    if (!literal_engine) return 2;
    return answer_lines([&](const std::string& line) { return solve_line(line, *literal_engine); });
}

int run_prove(const std::vector<std::string>& args) {
    int grid = 0;
    // Checked before std::stoi, which throws on words and on numbers too large for an int. At most
    // three digits get through: "030" reads as 30, while "-5", "+5" and "1000" lead to the usage
    // message.
    const bool digits =
        args.size() == 1 && !args[0].empty() && args[0].size() <= 3 &&
        std::all_of(args[0].begin(), args[0].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) grid = std::stoi(args[0]);
    if (!digits || grid < MIN_GRID || grid > MAX_GRID) {
        std::cerr << "usage: tolvane-engine prove N   (N from " << MIN_GRID << " to " << MAX_GRID
                  << ")\n";
        return 2;
    }
    // No moves played: the value is that of the whole game on this board, for the player who
    // starts.
    const ExactValue value = exact_value(GameState({}, grid));
    Json out;
    out["grid"] = grid;
    out["value"] = outcome_name(value.outcome);
    out["winning_moves"] = value.winning_moves;
    std::cout << out.dump() << '\n';
    return 0;
}

// Searches every position of the table to its own depth and prints one line for each, then a line
// with the total of nodes.
int run_bench(const std::vector<std::string>& args) {
    const auto literal_engine = literal_flag(args, "bench");
    if (!literal_engine) return 2;
    long long total = 0;
    for (const auto& p : BENCH_POSITIONS) {
        const GameState state(p.moves, p.grid);
        NodeCounts counts;
        const auto start = std::chrono::steady_clock::now();
        SearchResult r;
        if (*literal_engine) {
            // Reset just before the search and read just after it, so that the counts belong to
            // this position alone. Each engine has its own pair of functions for this, which must
            // not be mixed.
            literal::reset_node_counts();
            r = literal::minimax_search(state, p.max_depth);
            counts = literal::node_counts();
        } else {
            reset_node_counts();
            r = minimax_search(state, p.max_depth);
            counts = node_counts();
        }
        // The clock stops before exact_value is called below, so "ms" covers the search without
        // the exact solution.
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        total += counts.win + counts.resistance;
        Json out;
        out["grid"] = p.grid;
        out["moves"] = p.moves;
        out["max_depth"] = p.max_depth;
        out["outcome"] = outcome_name(r.outcome);
        out["best_moves"] = r.moves;
        out["win_nodes"] = counts.win;
        out["resistance_nodes"] = counts.resistance;
        out["ms"] = elapsed.count();
        // Computed for either engine, unlike in solve_line, so each search outcome can be compared
        // with the exact value on the same line.
        const ExactValue value = exact_value(state);
        out["value"] = outcome_name(value.outcome);
        out["winning_moves"] = value.winning_moves;
        // Flushed each time, so that a line appears as soon as its search ends, even when the
        // output goes into a pipe.
        std::cout << out.dump() << '\n' << std::flush;
    }
    std::cout << Json{{"total_nodes", total}}.dump() << '\n';
    return 0;
}

}  // namespace tolvane::tool
