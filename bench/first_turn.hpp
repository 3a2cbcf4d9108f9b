#pragma once

// What first_answer and first_move share: their arguments and their one line of output.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "rules.hpp"

namespace tolvane::bench {

struct FirstTurn {
    const char* knowledge_dir;
    int grid;
    double thinking_seconds;
    std::vector<int> moves;
    std::chrono::steady_clock::time_point start;
};

// PROGRAM KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]; anything shorter ends the program
// with its usage and status 2. The clock starts here.
inline FirstTurn first_turn_arguments(int argc, char** argv, const char* program) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]\n", program);
        std::exit(2);
    }
    FirstTurn turn{argv[1], std::atoi(argv[2]), std::atof(argv[3]), {}, {}};
    for (int i = 4; i < argc; ++i) turn.moves.push_back(std::atoi(argv[i]));
    turn.start = std::chrono::steady_clock::now();
    return turn;
}

// Prints {"MEMBER": move, "legal": ..., "seconds": ...}, the time since the arguments were
// read, and tells whether the rules allow `move` after the turn's moves.
inline bool print_first_turn(const FirstTurn& turn, const char* member, std::optional<int> move) {
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - turn.start).count();
    const std::vector<int> legal = GameState(turn.moves, turn.grid).get_all_legal_moves();
    const bool allowed = move && std::binary_search(legal.begin(), legal.end(), *move);
    std::printf("{\"%s\": %s, \"legal\": %s, \"seconds\": %.3f}\n", member,
                move ? std::to_string(*move).c_str() : "null", allowed ? "true" : "false", waited);
    std::fflush(stdout);
    return allowed;
}

}  // namespace tolvane::bench
