#include "plan_follower.hpp"

#include <algorithm>

#include "i18n.hpp"
#include "levels.hpp"
#include "review_texts.hpp"

namespace tolvane {

std::string plan_pairs_text(const PlanPairs& pairs) {
    std::string text;
    for (const auto& [a, b] : pairs) {
        if (!text.empty()) text += " \u00b7 ";
        text += std::to_string(a) + "\u2194" + std::to_string(b);
    }
    return text;
}

namespace {

std::string pairs_line(const PlanPairs& pairs, bool winning) {
    if (pairs.empty()) return T("plan.no_pairs");
    return fill(T(winning ? "plan.yours" : "plan.theirs"), "pairs", plan_pairs_text(pairs));
}

}  // namespace

std::optional<PlanStep> PlanFollower::step(const GameState& state) {
    const std::vector<int>& moves = state.moves();
    if (last_ && moves == last_moves_) return last_;
    // Kept to the plan: the player's last move was the plan's and the opponent has replied.
    const bool kept = last_ && last_->winning && moves.size() == last_moves_.size() + 2 &&
                      std::equal(last_moves_.begin(), last_moves_.end(), moves.begin()) &&
                      moves[moves.size() - 2] == last_->move;
    if (kept) {
        if (const std::optional<int> answer = plan_answer(state, last_->pairs)) {
            PlanStep next = *last_;
            next.move = *answer;
            const int reply = moves.back();
            if (reply == 1) {
                // The dead prime ends the game: no pairs are left to follow.
                next.pairs.clear();
                next.pairs_text = pairs_line(next.pairs, true);
                next.sentence = fill(T("plan.after_one"), "move", std::to_string(*answer));
            } else {
                next.sentence = fill(fill(T("plan.partner"), "partner", std::to_string(*answer)),
                                     "move", std::to_string(reply));
            }
            last_ = next;
            last_moves_ = moves;
            return last_;
        }
    }
    // Worked out on the window's thread, as the hint is: a lost position's most resisting move
    // gets no more time than the hint's (the pairs do not depend on it).
    const Plan plan = plan_for(state, HINT_SECONDS);
    if (!plan.move) {
        reset();
        return std::nullopt;
    }
    PlanStep s;
    s.move = *plan.move;
    s.winning = plan.outcome == Outcome::win;
    s.pairs = plan.pairs;
    s.sentence = fill(T(s.winning ? "plan.start" : "plan.all_lose"), "move", std::to_string(s.move));
    s.pairs_text = pairs_line(s.pairs, s.winning);
    last_ = s;
    last_moves_ = moves;
    return last_;
}

void PlanFollower::reset() {
    last_.reset();
    last_moves_.clear();
}

}  // namespace tolvane
