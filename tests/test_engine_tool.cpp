// The bench command of tolvane-engine: the members of its lines, in order, and the total
// that benchmarks and scripts read as the engine's signature.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Standard output and exit code of the tool with these arguments.
std::pair<std::string, int> run_tool(const std::string& args) {
    const std::string command = std::string(TOLVANE_ENGINE_TOOL) + " " + args + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {"", -1};
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(EngineTool, BenchLinesAndTotal) {
    const auto [out, code] = run_tool("bench");
    ASSERT_EQ(code, 0);
    std::istringstream lines(out);
    std::vector<Json> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(Json::parse(line));
    ASSERT_GE(rows.size(), 6u);
    const std::vector<std::string> members = {
        "grid",       "moves",     "max_depth",        "outcome",
        "best_moves", "win_nodes", "resistance_nodes", "ms"};
    long long total = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        std::vector<std::string> names;
        for (const auto& [k, v] : rows[i].items()) names.push_back(k);
        EXPECT_EQ(names, members) << rows[i].dump();
        total +=
            rows[i]["win_nodes"].get<long long>() + rows[i]["resistance_nodes"].get<long long>();
    }
    EXPECT_EQ(rows.back(), (Json{{"total_nodes", total}}));
    // The measured table comes first, with its results.
    const struct {
        int grid;
        std::vector<int> moves;
        int max_depth;
        const char* outcome;
        std::vector<int> best;
    } table[] = {
        {20, {}, 11, "win", {2, 4, 6, 10, 12, 18, 20}},
        {20, {4}, 11, "lose", {8, 12, 16, 20}},
        {20, {16}, 11, "lose", {8}},
        {30, {14, 7}, 5, "lose", {21, 28}},
        {30, {18, 9}, 10, "lose", {27}},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(rows[i].dump());
        EXPECT_EQ(rows[i]["grid"], table[i].grid);
        EXPECT_EQ(rows[i]["moves"], table[i].moves);
        EXPECT_EQ(rows[i]["max_depth"], table[i].max_depth);
        EXPECT_EQ(rows[i]["outcome"], table[i].outcome);
        EXPECT_EQ(rows[i]["best_moves"], table[i].best);
    }
}

// The engine's signature: the nodes of every bench search together. A change to the search that
// alters the tree it walks (order, pruning, depth) changes this number; update it only with such
// a change, on purpose.
TEST(EngineTool, BenchSignature) {
    const auto [out, code] = run_tool("bench");
    ASSERT_EQ(code, 0);
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(Json::parse(last), (Json{{"total_nodes", 89653}}));
}

TEST(EngineTool, UnknownOptionsAreUsageErrors) {
    for (const char* args : {"bench --fast", "bench --literal extra", "solve --fast </dev/null", "",
                             "no-such-command"}) {
        SCOPED_TRACE(args);
        const auto [out, code] = run_tool(args);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
    }
}

}  // namespace
