// The main window's side of the practice window: opening it on the board of the settings,
// with the player's files behind it.

#include <chrono>

#include "main_window.hpp"

namespace tolvane {

void TolvaneUI::_open_practice(PracticeFlow::Kind kind) {
    if (practice_window && practice_window->flow().kind() == kind &&
        root.window_exists(practice_window->window)) {
        practice_window->raise();
        return;
    }
    practice_window.reset();
    // Fresh puzzles at every opening, never a fixed list.
    const auto seed = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string path = ".practice" + std::to_string(++practice_windows_);
    std::weak_ptr<int> token = alive_;
    practice_window = std::make_unique<PracticeWindow>(
        root, path, pixel_scale, kind, grid_size_from_box(), worker_drivers, practice_store(),
        seed, [this, token, path] {
            if (token.lock() && practice_window && practice_window->window == path) {
                practice_window.reset();
            }
        });
}

}  // namespace tolvane
