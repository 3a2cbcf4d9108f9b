#pragma once

// The practice window: a board of its own for puzzles or for the player's mistakes, the
// prompt above it, the outcome of each try below it, the streak, and the buttons Next,
// Difficulty (puzzles only) and Close. It draws and forwards: the run is PracticeFlow's
// (practice_flow.hpp). Keys: digits and Return play a number, Alt and the underlined letter
// press a button, Escape closes. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board_view.hpp"
#include "main_window_keys.hpp"
#include "practice_flow.hpp"
#include "turn_flow.hpp"

namespace tolvane {

class TkApp;

// The texts of the practice window, built from the flow without Tk.
struct PracticeTexts {
    std::string title;    // the window's title
    std::string heading;  // board, grade, or which mistake
    std::string prompt;   // what to do now
    std::string status;   // the outcome of the last try
    enum class Tone { plain, good, bad } tone = Tone::plain;
    std::string streak;   // puzzles only
    std::string next;     // the Next button
    std::string grade;    // the Difficulty button, puzzles only
};
PracticeTexts practice_texts(const PracticeFlow& flow);
// "Easy", "Medium", "Hard" in the current language.
std::string grade_name(int grade);

class PracticeWindow : private PracticeView {
public:
    // Opens the window at `path` (a new toplevel) and starts the run. `on_close` runs once the
    // window is gone, from the event loop (the window may be destroyed there).
    PracticeWindow(TkApp& tk, std::string path, int pixel_scale, PracticeFlow::Kind kind,
                   int grid, TurnDrivers drivers, PracticeStore store, std::uint64_t seed,
                   std::function<void()> on_close);
    ~PracticeWindow() override;
    PracticeWindow(const PracticeWindow&) = delete;
    PracticeWindow& operator=(const PracticeWindow&) = delete;

    const std::string window;
    PracticeFlow& flow() { return *flow_; }
    // Widget paths, for the tests and the proof script.
    std::string heading_label, prompt_label, status_label, streak_label;
    std::string next_button, grade_button, close_button;
    BoardView board;

    void close();
    void raise();
    // Draws the window again in the current language.
    void relabel() { show_practice(); }

private:
    void show_practice() override;
    void place_over_main();
    void on_digit(int digit);
    void on_return(const std::string& widget);
    // Alt bindings and underlines for the buttons, in the current language.
    void apply_shortcuts();

    TkApp& tk_;
    int scale_;
    std::unique_ptr<PracticeFlow> flow_;
    std::function<void()> on_close_;
    int board_grid_ = 0;
    TypedNumber typed_;
    std::vector<std::string> shortcut_sequences_;
    bool closed_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tolvane
