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
inline constexpr const char* BUTTON_ACTIVE = "#415B76";   // a button under the pointer
inline constexpr const char* BUTTON_PRESSED = "#22313F";
inline constexpr const char* BORDER = "#1A252F";          // outlines of buttons and fields
inline constexpr const char* FIELD = "#22313F";           // entries, boxes and lists
inline constexpr const char* SELECTED = "#2980B9";        // a selection, the focus ring
inline constexpr const char* DISABLED_TEXT = "#7F8C8D";

// The fonts of the windows' plain Tk widgets; the ttk ones take theirs from the styles below.
struct FontFace {
    const char* family;
    int size;
    const char* style;  // "bold", "italic", or "" for neither
};
inline constexpr FontFace HEADING_FONT{"Arial", 16, "bold"};          // a side window's heading
inline constexpr FontFace HISTORY_HEADING_FONT{"Arial", 13, "bold"};  // the history's heading
inline constexpr FontFace TEXT_FONT{"Arial", 11, ""};   // fields, notes and close buttons
inline constexpr FontFace NOTE_FONT{"Arial", 9, "italic"};
inline constexpr FontFace BUTTON_FONT{"Arial", 10, ""};
inline constexpr FontFace DEFAULT_BUTTON_FONT{"Arial", 10, "bold"};
inline constexpr FontFace TABLE_FONT{"Courier", 10, ""};
inline constexpr FontFace TABLE_HEADER_FONT{"Courier", 10, "bold"};
// The font as Tk takes it: {family size ?style?}.
Word font(const FontFace& face);

// The font sizes of the board buttons' styles.
inline constexpr int MIN_BOARD_FONT = 6;
inline constexpr int MAX_BOARD_FONT = 12;

// Selects the "clam" theme in the game's dark colours, for every ttk widget and, through the
// option database, every classic Tk one (menus, Tk's own dialogs, texts, lists) made after it;
// then defines the named styles: Game.TFrame, Title.TLabel, Info.TLabel, Score.TLabel,
// History.TLabel, and the board buttons Number<f>, Played<f>, LastPlayed<f> (the last move),
// Playable<f> and Hint<f>.TButton for each font size, with their Tight. and Tightest.
// variants. Besides its colour, a playable number has a light ring, the hinted one a thicker
// one and the last move a dark ring: told apart without colour. Pixel sizes are multiplied by
// `pixel_scale`.
void define_styles(TkApp& tk, int pixel_scale);

}  // namespace style
}  // namespace tolvane
