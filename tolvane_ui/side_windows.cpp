// Placeholders until the side windows land: the entry points exist and do nothing visible.

#include "side_windows.hpp"

#include "main_window.hpp"

namespace tolvane {

HistoryWindow::HistoryWindow(TolvaneUI& parent, std::shared_ptr<TolvaneGame> g)
    : parent_ui(&parent), game(std::move(g)) {}

void HistoryWindow::update_history() {}
void HistoryWindow::copy_history() {}
void HistoryWindow::export_game() {}

void HistoryWindow::on_close() {
    if (parent_ui->history_window.get() == this) parent_ui->history_window.reset();
}

void TolvaneUI::_open_history() {}
void TolvaneUI::_export_game_dialog() {}
void TolvaneUI::_show_ai_stats() {}
void TolvaneUI::_show_help() {}

}  // namespace tolvane
