// The game's first computer turn through the controller, without the window: the store read
// beside the start (as the game reads it), the analyser with the production engine, the
// computer opening a game (after MOVE... when given, an even number of them) and
// TolvaneGame::ai_move; prints the move played, whether the rules allow it, and how long it took.
//
//   first_move KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]
//
// bench/ui_faults.sh runs it as a separate process ("first").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analyzer.hpp"
#include "first_turn.hpp"
#include "game.hpp"
#include "knowledge_base.hpp"

int main(int argc, char** argv) {
    using namespace tolvane;
    const bench::FirstTurn turn = bench::first_turn_arguments(argc, argv, "first_move");
    // The process-wide pair, as the first controller makes it; never destroyed.
    TolvaneGame::_kb = new KnowledgeBase(turn.knowledge_dir, KnowledgeBase::Loading::IN_BACKGROUND);
    TolvaneGame::_analyzer = new ContinuousAnalyzer(*TolvaneGame::_kb);
    TolvaneGame game(turn.grid, turn.thinking_seconds, std::string("bench"));
    game.new_game();  // the computer opens
    for (int m : turn.moves) {
        if (!game.play_move(m).first) {
            std::fprintf(stderr, "first_move: %d is not legal here\n", m);
            std::_Exit(2);
        }
    }
    const auto [move, winner] = game.ai_move();
    std::_Exit(bench::print_first_turn(turn, "move", move) ? 0 : 1);
}
