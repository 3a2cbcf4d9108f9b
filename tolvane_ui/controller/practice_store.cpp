/*
 * Picks out of a finished game the positions where the player gave a win away, and builds the
 * callbacks through which practice reads and records its results. The callbacks capture no state:
 * those that read load the record or the mistake set anew on each call. A stored mistake becomes a
 * puzzle again by way of its board and the moves leading up to it.
 */
#include <algorithm>
#include <climits>

#include "mistakes.hpp"
#include "player_record.hpp"
#include "practice_flow.hpp"
#include "review.hpp"

namespace tolvane {

namespace {

PracticeStreak board_streak(int grid) {
    const PlayerRecord record = load_record(RECORD_FILE());
    const auto it = record.streaks.find(grid);
    if (it == record.streaks.end()) return {};
    // A count above INT_MAX is capped, since a plain cast could turn it negative.
    auto small = [](long long n) { return static_cast<int>(std::min<long long>(n, INT_MAX)); };
    return {small(it->second.streak), small(it->second.best)};
}

}  // namespace

std::vector<Mistake> game_mistakes(const FinishedGame& game, const std::vector<int>& moves) {
    std::vector<Mistake> found;
    const GameReview review = review_game(game.board, moves);
    // The player played the even moves (from 0) of a game the player opened, the odd ones else.
    const std::size_t players = game.human_opened ? 0 : 1;
    const std::string now = utc_now_text();
    for (std::size_t i = 0; i < review.moves.size(); ++i) {
        // With human_opened and start_moves 3, index 2 is skipped and index 4 is the first one
        // looked at.
        if (i % 2 != players || i < static_cast<std::size_t>(std::max(0, game.start_moves))) continue;
        if (review.moves[i].mark != ReviewMark::gave_away) continue;
        // The mistake itself is left out: for i = 4, moves 0 to 3 are kept.
        found.push_back({game.board, std::vector<int>(moves.begin(), moves.begin() + i), now,
                         game.ended, 0});
    }
    return found;
}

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
