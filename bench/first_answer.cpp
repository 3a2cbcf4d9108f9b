// The game's first computer turn without the window: the store read beside the start (as the
// game reads it), the analyser with the production engine, one request; prints the answer,
// whether the rules allow it, and how long the caller waited.
//
//   first_answer KNOWLEDGE_DIR GRID THINKING_SECONDS [MOVE...]
//
// The attack scripts run it as a separate process (bench/knowledge_attacks.sh).
#include <cstdlib>
#include <optional>

#include "analyzer.hpp"
#include "first_turn.hpp"
#include "knowledge_base.hpp"

int main(int argc, char** argv) {
    using namespace tolvane;
    const bench::FirstTurn turn = bench::first_turn_arguments(argc, argv, "first_answer");
    // Never destroyed, as in the game: the analyser may still be mid-step at exit.
    auto* kb = new KnowledgeBase(turn.knowledge_dir, KnowledgeBase::Loading::IN_BACKGROUND);
    auto* analyzer = new ContinuousAnalyzer(*kb);
    const std::optional<int> answer =
        analyzer->request_move(turn.grid, turn.moves, turn.thinking_seconds);
    std::_Exit(bench::print_first_turn(turn, "answer", answer) ? 0 : 1);
}
