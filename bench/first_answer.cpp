// The game's first computer turn without the window: the store read beside the start (as the
// game reads it), the analyser with the production engine, one request; prints the answer,
// whether the rules allow it, and how long the caller waited.
//
//   first_answer KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]
//
// The attack scripts run it as a separate process (bench/knowledge_attacks.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer.hpp"
#include "knowledge_base.hpp"
#include "rules.hpp"

int main(int argc, char** argv) {
    using namespace tolvane;
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_answer KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]\n");
        return 2;
    }
    const int grid = std::atoi(argv[2]);
    const double budget = std::atof(argv[3]);
    std::vector<int> moves;
    for (int i = 4; i < argc; ++i) moves.push_back(std::atoi(argv[i]));
    const auto start = std::chrono::steady_clock::now();
    // Never destroyed, as in the game: the analyser may still be mid-step at exit.
    auto* kb = new KnowledgeBase(argv[1], KnowledgeBase::Loading::IN_BACKGROUND);
    auto* analyzer = new ContinuousAnalyzer(*kb);
    const std::optional<int> answer = analyzer->request_move(grid, moves, budget);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<int> legal = GameState(moves, grid).get_all_legal_moves();
    bool allowed = false;
    for (int m : legal) allowed = allowed || (answer && m == *answer);
    std::printf("{\"answer\": %s, \"legal\": %s, \"seconds\": %.3f}\n",
                answer ? std::to_string(*answer).c_str() : "null", allowed ? "true" : "false",
                waited);
    std::fflush(stdout);
    std::_Exit(answer && allowed ? 0 : 1);
}
