#pragma once

// The look of the windows: the palette and the ttk styles, defined once on the interpreter.

namespace tolvane {

class TkApp;
class Word;

namespace style {

inline constexpr const char* DARK = "#2C3E50";   // window backgrounds
inline constexpr const char* PANEL = "#34495E";  // score and history panels
inline constexpr const char* LIGHT = "#ECF0F1";  // text on dark
inline constexpr const char* MUTED = "#95A5A6";  // secondary text, played numbers
inline constexpr const char* ORANGE = "#FF8C00";  // playable numbers in beginner mode
inline constexpr const char* ORANGE_ACTIVE = "#FFA500";
inline constexpr const char* GREEN = "#27AE60";  // the hinted number
inline constexpr const char* GREEN_ACTIVE = "#2ECC71";
inline constexpr const char* RED = "#E74C3C";  // the cancel button, a win given away

// The fonts of the windows' plain Tk widgets; the ttk ones take theirs from the styles below.
struct FontSpec {
    const char* family;
    int size;
    const char* style;  // "bold", "italic", or "" for neither
};
inline constexpr FontSpec HEADING_FONT{"Arial", 16, "bold"};          // a side window's heading
inline constexpr FontSpec HISTORY_HEADING_FONT{"Arial", 13, "bold"};  // the history's heading
inline constexpr FontSpec TEXT_FONT{"Arial", 11, ""};   // fields, notes and close buttons
inline constexpr FontSpec NOTE_FONT{"Arial", 9, "italic"};
inline constexpr FontSpec BUTTON_FONT{"Arial", 10, ""};
inline constexpr FontSpec DEFAULT_BUTTON_FONT{"Arial", 10, "bold"};
inline constexpr FontSpec TABLE_FONT{"Courier", 10, ""};
inline constexpr FontSpec TABLE_HEADER_FONT{"Courier", 10, "bold"};
// The font as Tk takes it: {family size ?style?}.
Word font(const FontSpec& spec);

// The font sizes of the board buttons' styles.
inline constexpr int MIN_BOARD_FONT = 6;
inline constexpr int MAX_BOARD_FONT = 12;

// Selects the "clam" theme and defines every style of the windows: Game.TFrame, Title.TLabel,
// Info.TLabel, Score.TLabel, History.TLabel, and the board buttons Number<f>, Played<f>,
// Playable<f> and Hint<f>.TButton for each font size, with their Tight. and Tightest. variants.
// Pixel sizes are multiplied by `pixel_scale`.
void define_styles(TkApp& tk, int pixel_scale);

}  // namespace style
}  // namespace tolvane
