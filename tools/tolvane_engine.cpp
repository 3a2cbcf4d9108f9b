// tolvane-engine: command-line companion of the game (solve positions, benchmarks, knowledge
// files).
#include <iostream>
#include <string>
#include <vector>

#include "commands.hpp"

namespace {

// The caller picks the stream: requested help goes to standard output, while a missing or unknown
// command gets this text on the error stream, which keeps it out of the answers.
void usage(std::ostream& out) {
    out << "usage: tolvane-engine solve [--literal]   < JSON lines {\"grid\": N, \"moves\": "
           "[...]}\n"
           "                     (a line with \"level\": 1..4 gets the move of the computer at that level)\n"
           "       tolvane-engine prove N\n"
           "       tolvane-engine review                < JSON lines {\"grid\": N, \"moves\": [...]}\n"
           "       tolvane-engine plan                  < JSON lines {\"grid\": N, \"moves\": [...]}\n"
           "                     (the winning move, or the most resisting one, and the pairs that\n"
           "                     win after it: every number answered by its partner, 1 by a dead prime)\n"
           "       tolvane-engine puzzle                < JSON lines {\"grid\": N, \"grade\": 1..3, \"seed\": S}\n"
           "                     (a won position of a random game, the same for a seed)\n"
           "       tolvane-engine puzzle-check          < JSON lines {\"grid\": N, \"moves\": [...], \"answer\": M}\n"
           "       tolvane-engine bench [--literal]\n"
           "       tolvane-engine kb-resave DIR\n"
           "       tolvane-engine kb-stats DIR\n"
           "Input lines are read up to 4 MiB each; a longer one gets an error line.\n";
}

}  // namespace

// The first word picks the command, and the result of its run function becomes the exit code. A
// missing or unknown command gives 2, the code answer_lines_of also uses for a usage error.
int main(int argc, char** argv) {
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    const std::string command = argv[1];
    // With argc at least 2 the range is valid, and it is empty for a bare command. `kb-stats DIR`
    // gives args holding DIR alone.
    const std::vector<std::string> args(argv + 2, argv + argc);
    using namespace tolvane::tool;
    if (command == "solve") return run_solve(args);
    if (command == "prove") return run_prove(args);
    if (command == "review") return run_review(args);
    if (command == "plan") return run_plan(args);
    if (command == "puzzle") return run_puzzle(args);
    if (command == "puzzle-check") return run_puzzle_check(args);
    if (command == "bench") return run_bench(args);
    if (command == "kb-resave") return run_kb_resave(args);
    if (command == "kb-stats") return run_kb_stats(args);
    // Help is recognised as the first word: `review --help` has already gone to run_review, which
    // prints its own usage line and returns 2.
    if (command == "--help" || command == "-h" || command == "help") {
        usage(std::cout);
        return 0;
    }
    std::cerr << "tolvane-engine: unknown command '" << command << "'\n";
    usage(std::cerr);
    return 2;
}
