#pragma once

// The plan behind the hint, for the window: the hint that explains itself. In a won position
// the plan (plan.hpp) is a winning move and a pairing of the numbers still in play; while the
// player keeps to it, the hint after each reply of the opponent is that reply's partner, with
// the sentence "18 is 9's partner in your plan". A move off the plan (or a new game) makes a
// new plan. In a lost position every move loses against perfect play: the hint is the most
// resisting move, and the pairs shown are the plan the opponent would follow. No Tk here.

#include <optional>
#include <string>
#include <vector>

#include "plan.hpp"
#include "rules.hpp"

namespace tolvane {

// "2↔4 · 3↔9 · 5↔10": each number with its partner.
std::string plan_pairs_text(const PlanPairs& pairs);

// What the window shows for one position of the human's turn.
struct PlanStep {
    int move = 0;          // the hint: the plan's move here
    bool winning = false;  // false: every move loses, and `move` resists longest
    PlanPairs pairs;       // the player's plan, or the opponent's when `winning` is false
    std::string sentence;  // why this move, in the current language
    std::string pairs_text;  // the line under the board
};

class PlanFollower {
public:
    // The step for `state`, where the side to move is the player. The same position asked
    // again gives the same step. None when the side to move has no legal move.
    std::optional<PlanStep> step(const GameState& state);
    // Forgets the plan: the next step makes a new one.
    void reset();

private:
    std::optional<PlanStep> last_;
    std::vector<int> last_moves_;  // the position `last_` was given for
};

}  // namespace tolvane
