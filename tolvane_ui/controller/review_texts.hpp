#pragma once

// The review of a game and what a game did differently from the defaults (level, hints,
// take-backs), as texts in the current language. No Tk here: the review window, the history
// and the export use them.

#include <cstddef>
#include <string>
#include <vector>

#include "game.hpp"
#include "levels.hpp"
#include "review.hpp"

namespace tolvane {

// `text` with every "{name}" replaced by `value`.
std::string fill(std::string text, const std::string& name, const std::string& value);

// The side that played move `index` (from 0) of a game that `first_player` opened.
Player side_of(std::size_t index, Player first_player);

// Who lost the game held by `g`, or is losing it: the side without a move in a finished game,
// the human after a resignation, and in a running game the side that loses with perfect play.
Player reviewed_loser(const GameFields& g);

// "22", "22 or 26", "2, 4 or 6"; a list longer than MOVES_LISTED_IN_FULL names its first three:
// "22, 26, 28 and 35 more".
inline constexpr std::size_t MOVES_LISTED_IN_FULL = 5;
std::string moves_list_text(const std::vector<int>& moves);

// The sentence at the top of the review: where `loser` first gave a won position away, with
// the moves that would have won (the "…_many" sentence after a shortened list); or that it
// never had one.
std::string first_mistake_sentence(const GameReview& review, Player first_player, Player loser);

// Widths, in characters, that the move number, the side's name and the move are padded to so
// that the lines of a review line up in a fixed-width font; 0 pads nothing.
struct ReviewColumns {
    std::size_t index = 0;
    std::size_t side = 0;
    std::size_t move = 0;
};

// "5. You: 6   ✗ gave away a won position (22 or 26 would have won)".
std::string review_move_line(std::size_t index, const MoveReview& move, const std::string& side,
                             const ReviewColumns& columns = {});

// One move's line of the review with its mark, which the window colours.
struct ReviewLine {
    std::string text;
    ReviewMark mark;
};

// The review of a game as shown and copied: the sentence at the top, then a line a move.
struct ReviewLines {
    std::string sentence;
    std::vector<ReviewLine> lines;
};

// The review's sentence and lines; the sides named `human` and `computer`. Aligned: the lines'
// columns padded to line up (for the window; the export keeps its lines unpadded).
ReviewLines review_lines(int grid, const std::vector<int>& moves, Player first_player,
                         Player loser, const std::string& human, const std::string& computer,
                         bool aligned = false);

// The sentence, an empty line, then a line a move.
std::string review_text(const ReviewLines& review);

// "Started from the position after: 12, 6, 3" in the current language, for a game played on
// from the position of its first `start_moves` moves; empty for a whole game.
std::string started_from_text(const std::vector<int>& moves, int start_moves);

// The game's level, hints and take-backs, each only where it differs from the default (level
// 4, none, none), so that a plain game is written as it always was; empty when none does.
enum class ExtrasForm {
    EXPORT,   // the export file's lines: "Niveau: 2\n", "Indices: 1\n", "Coups repris: 2\n"
    COPY,     // the copied history's: "Niveau : 2\n", … in the French of its other lines
    WINDOW,   // one line in the current language: "Level 2 · 1 hint · 2 moves taken back"
};
std::string game_extras_text(int level, int hints_used, int take_backs, ExtrasForm form);

}  // namespace tolvane
