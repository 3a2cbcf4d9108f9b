// tolvane-engine as a program: the members of the bench lines, in order, the total that
// benchmarks and scripts read as the engine's signature, and input lines it must refuse.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.hpp"
#include "test_support.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Standard output and exit code of the tool with these arguments.
std::pair<std::string, int> run_tool(const std::string& args) {
    // The string goes through a shell, so args may carry redirections and quotes of their own, as
    // "solve < file" does. Error output is dropped, which leaves only standard output to compare.
    const std::string command = std::string(TOLVANE_ENGINE_TOOL) + " " + args + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {"", -1};
    std::string out;
    char buf[4096];
    // Reads until fread returns 0, and appends by length, so a NUL byte in the output would not
    // cut it short.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    // A tool ended by a signal has no exit code and gives -1, so a crash can never match the 0 or
    // 2 the tests expect.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(EngineTool, BenchLinesAndTotal) {
    const auto [out, code] = run_tool("bench");
    ASSERT_EQ(code, 0);
    std::istringstream lines(out);
    std::vector<Json> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(Json::parse(line));
    // Five table rows and the total line: this makes the indexing below and rows.back() valid.
    ASSERT_GE(rows.size(), 6u);
    // The order counts too: ordered_json keeps members as they stood in the line, and the vectors
    // are compared element by element.
    const std::vector<std::string> members = {
        "grid", "moves", "max_depth",    "outcome", "best_moves", "win_nodes", "resistance_nodes",
        "ms",   "value", "winning_moves"};
    long long total = 0;
    // Stops one short of the end, because the last row is the total and not a search.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        std::vector<std::string> names;
        for (const auto& [k, v] : rows[i].items()) names.push_back(k);
        EXPECT_EQ(names, members) << rows[i].dump();
        total +=
            rows[i]["win_nodes"].get<long long>() + rows[i]["resistance_nodes"].get<long long>();
    }
    // Compares the whole object, so an extra member in the total line fails as well.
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
    // Takes the last line. The search for a newline starts at size - 2 to step over the final one:
    // in "a\nb\n" it finds index 1, and the text from 2 on is "b\n". With a single line rfind
    // gives npos, and npos + 1 wraps to 0, the whole output.
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(Json::parse(last), (Json{{"total_nodes", 93002}}));
}

// The exact value beside the depth-limited search: the last rows are won beyond its limit.
TEST(EngineTool, BenchRowsCarryTheExactValue) {
    const auto [out, code] = run_tool("bench");
    ASSERT_EQ(code, 0);
    std::istringstream lines(out);
    std::vector<Json> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(Json::parse(line));
    ASSERT_GE(rows.size(), 3u);
    // The last row is the total, so the two positions sit at size - 3 and size - 2. For this one
    // the limited search says lose while the exact value says win by 14; both must be reported
    // side by side.
    const Json& a = rows[rows.size() - 3];
    const Json& b = rows[rows.size() - 2];
    EXPECT_EQ(a["moves"], (std::vector<int>{6, 3, 21, 7}));
    EXPECT_EQ(a["outcome"], "lose");
    EXPECT_EQ(a["value"], "win");
    EXPECT_EQ(a["winning_moves"], std::vector<int>{14});
    EXPECT_EQ(b["moves"], (std::vector<int>{12, 6, 30, 15}));
    EXPECT_EQ(b["value"], "win");
    EXPECT_EQ(b["winning_moves"], std::vector<int>{3});
    EXPECT_EQ(rows[0]["value"], "win");  // board 20's opening
}

// prove N: the opening of each board with its winning first moves; anything else is a usage
// error.
TEST(EngineTool, Prove) {
    // Board 20 lists 8 and 16 here, though the bench table above lacks them among its best_moves:
    // that list comes from the depth-limited search, this one from the exact value.
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"prove 20", R"({"grid":20,"value":"win","winning_moves":[2,4,6,8,10,12,16,18,20]})"},
        {"prove 40", R"({"grid":40,"value":"win","winning_moves":[22,26]})"},
        {"prove 3", R"({"grid":3,"value":"win","winning_moves":[2]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto [out, code] = run_tool(c.args);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(out, std::string(c.line) + "\n");
    }
    // Refused are a missing, extra or signed number, trailing or leading characters, a value too
    // large, and 1 and 101 as out of range. The inner quotes in the last one survive until the
    // shell, which then passes the space on.
    for (const char* args : {"prove", "prove 1", "prove 101", "prove 20x", "prove 20 30",
                             "prove -20", "prove 99999999999", "prove +20", "prove ' 20'"}) {
        SCOPED_TRACE(args);
        const auto [out, code] = run_tool(args);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
    }
}

// Lines that once ended the tool or took minutes: each gets an error line of its own, fast,
// and the tool answers the next line as usual.
TEST(EngineTool, HostileSolveLinesGetAnErrorAndTheToolGoesOn) {
    // As a number this is near 1e400, while a double ends near 1.8e308.
    const std::string digits400(400, '9');
    std::string wide = "{";
    // Each member ends in a comma, so the text is an open object that a case completes with its
    // own grid and moves.
    for (int i = 0; i < 200000; ++i)
        wide += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    const std::string wide_tail = "\"grid\":1e400,\"moves\":[]}";
    const struct {
        const char* what;
        std::string line;
        const char* error;  // the start of the error text
    } cases[] = {
        {"grid beyond the double range", R"({"grid": 1e400, "moves": []})", "not a JSON value"},
        {"negative beyond the range", R"({"grid": -1e400, "moves": []})", "not a JSON value"},
        {"such a number in a list", R"({"grid": 20, "moves": [1e999]})", "not a JSON value"},
        {"such a number in another member", R"({"grid": 20, "moves": [], "x": [1e999]})",
         "not a JSON value"},
        {"400-digit grid", "{\"grid\": " + digits400 + ", \"moves\": []}", "not a JSON value"},
        {"400-digit move", "{\"grid\": 20, \"moves\": [-" + digits400 + "]}", "not a JSON value"},
        {"grid beyond 64 bits", R"({"grid": 18446744073709551616, "moves": []})",
         "\"grid\" must be a whole number"},
        {"grid at the unsigned end", R"({"grid": 18446744073709551615, "moves": []})",
         "\"grid\" must be between"},
        {"move at the unsigned end", R"({"grid": 20, "moves": [18446744073709551615]})",
         "move 18446744073709551615 (number 1 in the list) is not legal"},
        {"move at the signed end", R"({"grid": 20, "moves": [-9223372036854775808]})",
         "move -9223372036854775808 (number 1"},
        {"fractional grid", R"({"grid": 20.5, "moves": []})", "\"grid\" must be a whole number"},
        {"deep nesting",
         "{\"grid\": 20, \"moves\": [], \"x\": " + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         "not a JSON value"},
        {"deep nesting unclosed", std::string(100000, '['), "not a JSON value"},
        {"200,000 members", wide + "\"grid\":20,\"moves\":[4,4]}", "move 4 (number 2"},
        {"200,000 members, one out of range", wide + wide_tail, "not a JSON value"},
        {"invalid UTF-8", "{\"grid\": 20, \"moves\": [], \"\xFF\": 1}", "not a JSON value"},
        {"NUL byte", std::string("{\"grid\": 20,\0 \"moves\": []}", 25), "not a JSON value"},
    };
    tolvane::test_support::TempDir dir;
    std::string input;
    // All cases go through one run of the tool, so each reply after the first also shows that it
    // survived the line before.
    for (const auto& c : cases) input += c.line + "\n";
    input += "{\"grid\": 20, \"moves\": [2, 1, 19]}\n";
    // Input goes through a file because a command string would end at the NUL byte and could not
    // hold the longest lines.
    tolvane::test_support::write_file(dir.path() / "in", input);
    const auto [out, code] = run_tool("solve < " + (dir.path() / "in").string());
    // Refused lines do not change the exit code; only usage errors give 2.
    EXPECT_EQ(code, 0);
    std::istringstream lines(out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // One reply for each line, or the rows below would be matched with the wrong cases. The
    // message is cut because the output may be long.
    ASSERT_EQ(rows.size(), std::size(cases) + 1) << out.substr(0, 2000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Json row = Json::parse(rows[i]);
        // Must be an ASSERT: the next line reads "error" from a const object, which is undefined
        // when the member is absent. A size of 1 rules out a partial result beside the error.
        ASSERT_TRUE(row.is_object() && row.size() == 1 && row.contains("error")) << rows[i];
        // rfind from position 0 can match only at the start, so this is a prefix test and the rest
        // of the message may vary.
        EXPECT_EQ(row["error"].get<std::string>().rfind(cases[i].error, 0), 0u) << rows[i];
    }
    EXPECT_EQ(Json::parse(rows.back())["finished"], true) << rows.back();
}

// Every line-reading command reads its lines in pieces and up to the documented 4 MiB: a legal
// line padded to the pieces' edges and to the limit is answered; one byte more is refused,
// with the error line, and the next line is answered as usual. The last line needs no newline.
TEST(EngineTool, LinesAreReadUpToTheLimitAndRefusedBeyond) {
    const std::string position = R"({"grid": 20, "moves": [2, 1, 19]})";
    const auto padded = [&](std::size_t length) {
        return position + std::string(length - position.size(), ' ');
    };
    constexpr std::size_t limit = std::size_t{4} << 20;
    constexpr std::size_t piece = 64 * 1024;
    const struct {
        const char* what;
        std::string line;
        bool answered;
    } cases[] = {
        {"short", position, true},
        {"a piece less one", padded(piece - 1), true},
        {"a piece", padded(piece), true},
        {"a piece and one", padded(piece + 1), true},
        {"the limit", padded(limit), true},
        {"one byte beyond", padded(limit + 1), false},
        {"three times the limit", padded(3 * limit), false},
        {"the limit and a carriage return", padded(limit - 1) + "\r", true},
    };
    for (const char* command : {"solve", "review"}) {
        SCOPED_TRACE(command);
        tolvane::test_support::TempDir dir;
        std::string input;
        for (const auto& c : cases) input += c.line + "\n";
        input += position;  // no newline at the end
        tolvane::test_support::write_file(dir.path() / "in", input);
        const auto [out, code] =
            run_tool(std::string(command) + " < " + (dir.path() / "in").string());
        EXPECT_EQ(code, 0);
        std::istringstream lines(out);
        std::vector<Json> rows;
        for (std::string line; std::getline(lines, line);) rows.push_back(Json::parse(line));
        ASSERT_EQ(rows.size(), std::size(cases) + 1) << out.substr(0, 2000);
        for (std::size_t i = 0; i <= std::size(cases); ++i) {
            const bool answered = i == std::size(cases) || cases[i].answered;
            SCOPED_TRACE(i < std::size(cases) ? cases[i].what : "last line");
            if (answered) {
                EXPECT_EQ(rows[i]["moves"], Json::parse("[2, 1, 19]")) << rows[i].dump();
            } else {
                EXPECT_EQ(rows[i], (Json{{"error", "line longer than 4194304 bytes: not read"}}));
            }
        }
    }
}

TEST(EngineTool, UnknownOptionsAreUsageErrors) {
    // The redirect from /dev/null keeps solve from waiting on the test's own input should it
    // accept the option. The empty string runs the tool with no arguments.
    for (const char* args : {"bench --fast", "bench --literal extra", "solve --fast </dev/null", "",
                             "no-such-command"}) {
        SCOPED_TRACE(args);
        const auto [out, code] = run_tool(args);
        EXPECT_EQ(code, 2);
        // Nothing on standard output means the refusal came before any result row was printed.
        EXPECT_EQ(out, "");
    }
}

}  // namespace
