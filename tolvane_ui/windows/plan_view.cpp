// The plan behind the hint in the main window (plan_follower.hpp): "Show the plan" in the row
// under the game's buttons; while it is on, each of the human's turns lights the plan's move
// as the hint, says why in the turn line and lists the pairs under the board.

#include "i18n.hpp"
#include "main_window.hpp"
#include "styles.hpp"

namespace tolvane {

void TolvaneUI::_create_plan_widgets() {
    root.set_var(plan_var, "0");
    root.call({"ttk::checkbutton", plan_button, "-text", T_line("button.plan"), "-variable",
               plan_var, "-onvalue", 1, "-offvalue", 0, "-state", "disabled"});
    root.call({plan_button, "configure", "-command",
               Word::list({root.command(plan_button, [this] { _update_display(); })})});
    root.call({"pack", plan_button, "-side", "left", "-padx", px(5)});
    root.call({"ttk::label", plan_label, "-text", "", "-style", "Info.TLabel", "-foreground",
               style::LIGHT, "-justify", "left"});
}

void TolvaneUI::_update_plan() {
    const GameFields g = game->snapshot();
    const bool human_to_move =
        g.game_in_progress && g.state && g.state->current_player() == Player::HUMAN;
    if (g.game_number != plan_game_) {
        plan_follower_.reset();
        plan_game_ = g.game_number;
        plan_position_ = 0;
        plan_step_.reset();
    }
    root.call({plan_button, "state", g.game_in_progress ? "!disabled" : "disabled"});
    const bool on = root.get_var(plan_var) == "1" && human_to_move;
    if (on && g.position_number != plan_position_) {
        plan_position_ = g.position_number;
        plan_step_ = plan_follower_.step(*g.state);
        if (plan_step_) game->show_hint(plan_step_->move, plan_step_->winning);
    }
    const bool shown = on && plan_step_.has_value();
    const bool packed = root.call({"winfo", "manager", plan_label}) == "pack";
    if (shown) {
        const int width = parse_int(root.call({"winfo", "reqwidth", grid_container})).value_or(0);
        root.call({plan_label, "configure", "-text", plan_step_->pairs_text, "-wraplength",
                   std::max(px(300), width)});
        if (!packed) {
            root.call({"pack", plan_label, "-after", grid_container, "-pady",
                       Word::list({0, gap(5)})});
        }
    } else if (packed) {
        root.call({"pack", "forget", plan_label});
    }
    if (shown != packed) _keep_on_screen();
}

std::string TolvaneUI::plan_sentence() {
    if (!plan_step_ || root.get_var(plan_var) != "1") return std::string();
    return plan_step_->sentence;
}

}  // namespace tolvane
