#pragma once

// The computer's levels and the hint: how a level weakens the move played in a won position,
// and the move shown to the player. Pure functions over positions; the move choice, the window
// and the command-line tool use the same ones.

#include <optional>

#include "exact_value.hpp"
#include "rules.hpp"

namespace tolvane {

// Levels of the computer: 1 (beginner) to 4 (expert, the default: the analyser's own move).
inline constexpr int MIN_LEVEL = 1;
inline constexpr int MAX_LEVEL = 4;
inline constexpr int DEFAULT_LEVEL = 4;

// In percent: how often the computer at `level` plays a winning move in a won position
// (50, 75, 90, 100). Levels outside 1..4 are read as the nearest one.
int level_keep_percent(int level);

// The move the computer at `level` plays in `state` (whose exact value is `value`), its best
// move being `answer`. Level 4 plays `answer` unchanged. Below it, a won position gets a winning
// move with the level's chance (`answer` when it wins) and otherwise a uniformly random legal
// move that does not win; a lost position keeps `answer`: there the computer fights back at
// every level. Every draw is fresh.
int move_at_level(const GameState& state, const ExactValue& value, int answer, int level);
// The same, working the exact value out.
int move_at_level(const GameState& state, int answer, int level);

struct Hint {
    int move = 0;
    bool winning = false;  // false: every move loses against perfect play
    // In a lost position, the level the lit move was chosen against: at 4 it makes the game
    // last longest, below it gives the player the best chance against that level.
    int against_level = MAX_LEVEL;
};

// Longest a hint in a lost position may think: it is asked on the window's thread.
inline constexpr double HINT_SECONDS = 0.15;

// A move to show the side to move when the computer plays at `level`: a winning one when there
// is one (drawn at random among them); in a lost position the move that leaves the computer
// the most decisions to get right (level 4: the game lasts longest against a computer that
// draws among its winning moves) or, below level 4, the move that gives the best chance that
// the computer at that level gives the game away (drawn at random among equals); bounded by
// HINT_SECONDS. None when the side to move has no legal move.
std::optional<Hint> hint_for(const GameState& state, int level = MAX_LEVEL);

}  // namespace tolvane
