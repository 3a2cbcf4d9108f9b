#pragma once

// Side windows of the main window: move history, export dialog, statistics, help.

#include <memory>
#include <string>

#include "game.hpp"

namespace tolvane {

class TolvaneUI;

// Whatever the side windows need to keep between calls (open dialogs and the like).
struct SideWindows {};

class HistoryWindow {
public:
    HistoryWindow(TolvaneUI& parent_ui, std::shared_ptr<TolvaneGame> game);

    TolvaneUI* parent_ui;
    std::shared_ptr<TolvaneGame> game;
    std::string window;        // path of its top-level window
    std::string history_text;  // path of the moves label

    void update_history();
    void copy_history();
    void export_game();
    void on_close();
};

}  // namespace tolvane
