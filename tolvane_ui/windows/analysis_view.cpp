// The main window's way to the analysis board and to learning from one's mistakes: a row of
// two buttons under the game's, and the side windows' requests for the same.

#include <memory>

#include "analysis_board.hpp"
#include "i18n.hpp"
#include "main_window.hpp"

namespace tolvane {

void TolvaneUI::_create_study_buttons() {
    root.call({"ttk::frame", study_frame, "-style", "Game.TFrame"});
    root.call({"pack", study_frame, "-after", actions_frame, "-fill", "x", "-pady",
               Word::list({0, gap(15)})});
    for (const auto& [path, key] : {std::pair{analysis_button, "button.analysis"},
                                    std::pair{learn_button, "button.learn"}}) {
        root.call({"ttk::button", path, "-text", T_line(key), "-state", "disabled"});
        root.call({"pack", path, "-side", "left", "-padx", px(5)});
    }
    root.call({analysis_button, "configure", "-command",
               Word::list({root.command(analysis_button, [this] { open_analysis(); })})});
    root.call({learn_button, "configure", "-command",
               Word::list({root.command(learn_button, [this] { open_learning(); })})});
    _create_plan_widgets();
}

void TolvaneUI::_relabel_study_buttons() {
    root.call({analysis_button, "configure", "-text", T_line("button.analysis")});
    root.call({learn_button, "configure", "-text", T_line("button.learn")});
    root.call({plan_button, "configure", "-text", T_line("button.plan")});
}

void TolvaneUI::_update_study_buttons(const GameFields& g) {
    const bool moves = g.state && !g.state->moves().empty();
    // While the computer thinks, its answer is on its way to the game's board.
    const bool computer_thinking =
        g.game_in_progress && g.state && g.state->current_player() == Player::IA;
    root.call({analysis_button, "state", moves && !computer_thinking ? "!disabled" : "disabled"});
    // Only a finished game where a won position was given away has something to learn from;
    // its review is worked out once.
    bool mistakes = false;
    if (moves && !g.game_in_progress) {
        const std::string key =
            std::to_string(g.game_number) + ":" + std::to_string(g.state->moves().size());
        if (key != mistakes_for_) {
            mistakes_for_ = key;
            has_mistakes_ = !mistake_tasks(reviewed_game(g), true).empty();
        }
        mistakes = has_mistakes_;
    }
    root.call({learn_button, "state", mistakes ? "!disabled" : "disabled"});
}

void TolvaneUI::open_analysis() {
    const ReviewedGame g = reviewed_game(game->snapshot());
    if (g.moves.empty()) return;
    open_board_mode([&g](BoardModeHost& host) { return std::make_unique<AnalysisMode>(host, g); });
}

void TolvaneUI::open_learning() {
    const GameFields f = game->snapshot();
    if (f.game_in_progress || !f.state || f.state->moves().empty()) return;
    const ReviewedGame g = reviewed_game(f);
    open_board_mode([&g](BoardModeHost& host) { return std::make_unique<LearnMode>(host, g); });
}

}  // namespace tolvane
