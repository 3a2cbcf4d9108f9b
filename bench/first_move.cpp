// The game's first computer turn through the controller, without the window: the store read
// beside the start (as the game reads it), the analyser with the production engine, the
// computer opening a game (after MOVE... when given, an even number of them) and
// TolvaneGame::ai_move; prints the move played, whether the rules allow it, and how long it took.
//
//   first_move KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]
//
// bench/ui_faults.sh runs it as a separate process ("first").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "game.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"

int main(int argc, char** argv) {
    using namespace tolvane;
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_move KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]\n");
        return 2;
    }
    const int grid = std::atoi(argv[2]);
    const double budget = std::atof(argv[3]);
    std::vector<int> moves;
    for (int i = 4; i < argc; ++i) moves.push_back(std::atoi(argv[i]));
    const auto start = std::chrono::steady_clock::now();
    // The process-wide pair, as the first controller makes it; never destroyed.
    TolvaneGame::_kb = new KnowledgeBase(argv[1], KnowledgeBase::Loading::IN_BACKGROUND);
    TolvaneGame::_analyzer = new ContinuousAnalyzer(*TolvaneGame::_kb);
    TolvaneGame game(grid, budget, std::string("bench"));
    game.new_game();  // the computer opens
    for (int m : moves) {
        if (!game.play_move(m).first) {
            std::fprintf(stderr, "first_move: %d is not legal here\n", m);
            std::_Exit(2);
        }
    }
    const auto [move, winner] = game.ai_move();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<int> legal = GameState(moves, grid).get_all_legal_moves();
    const bool allowed = move && std::binary_search(legal.begin(), legal.end(), *move);
    std::printf("{\"move\": %s, \"legal\": %s, \"seconds\": %.3f}\n",
                move ? std::to_string(*move).c_str() : "null", allowed ? "true" : "false", waited);
    std::fflush(stdout);
    std::_Exit(allowed ? 0 : 1);
}
