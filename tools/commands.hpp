#pragma once

#include <string>
#include <vector>

namespace tolvane::tool {

// Each command gets the words after its name and returns the process exit code.
int run_solve(const std::vector<std::string>& args);      // engine_commands.cpp
int run_bench(const std::vector<std::string>& args);      // engine_commands.cpp
int run_prove(const std::vector<std::string>& args);      // engine_commands.cpp
int run_review(const std::vector<std::string>& args);     // review_commands.cpp
int run_plan(const std::vector<std::string>& args);       // plan_commands.cpp
int run_puzzle(const std::vector<std::string>& args);     // puzzle_commands.cpp
int run_puzzle_check(const std::vector<std::string>& args);  // puzzle_commands.cpp
int run_kb_resave(const std::vector<std::string>& args);  // kb_commands.cpp
int run_kb_stats(const std::vector<std::string>& args);   // kb_commands.cpp

}  // namespace tolvane::tool
