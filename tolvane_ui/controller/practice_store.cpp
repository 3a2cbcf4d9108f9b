#include <algorithm>
#include <climits>

#include "mistakes.hpp"
#include "player_record.hpp"
#include "practice_flow.hpp"

namespace tolvane {

namespace {

PracticeStreak board_streak(int grid) {
    const PlayerRecord record = load_record(RECORD_FILE());
    const auto it = record.streaks.find(grid);
    if (it == record.streaks.end()) return {};
    auto small = [](long long n) { return static_cast<int>(std::min<long long>(n, INT_MAX)); };
    return {small(it->second.streak), small(it->second.best)};
}

}  // namespace

PracticeStore practice_store() {
    PracticeStore store;
    store.streak = board_streak;
    store.record_result = [](int grid, int grade, bool solved) {
        record_puzzle_result(grid, grade, solved);
        return board_streak(grid);
    };
    store.mistakes = [] {
        std::vector<Mistake> set = load_mistakes();
        // The oldest not yet solved first, then those solved once, oldest first.
        std::stable_partition(set.begin(), set.end(),
                              [](const Mistake& m) { return m.solved_in_row == 0; });
        std::vector<MistakePuzzle> puzzles;
        puzzles.reserve(set.size());
        for (Mistake& m : set) puzzles.push_back({m.board, std::move(m.moves), m.date, m.game});
        return puzzles;
    };
    store.mistake_result = [](const MistakePuzzle& m, bool solved) {
        record_mistake_attempt(m.grid, m.moves, solved);
    };
    return store;
}

}  // namespace tolvane
