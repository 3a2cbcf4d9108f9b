#pragma once

// The settings of a game, in one place: for each one the member the preferences file keeps it
// in, its default and the values it accepts. The preferences build their defaults from here,
// the main window its boxes and its fallbacks, the controller the settings it starts with. A
// stored value outside what a setting accepts is taken for a damaged setting: the default
// applies. Adding a setting: its member, default and check here, then its box in the window.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "preferences.hpp"
#include "levels.hpp"
#include "rules.hpp"

namespace tolvane::settings {

// The language: a code of the locale files, French the fallback language.
inline constexpr const char* LANGUAGE = "language";
inline constexpr const char* DEFAULT_LANGUAGE = "fr";

// The player's name: by default the catalogue's "player.default" in the current language.
// A longer stored name is cut: it reaches the entry, the titles and the export file.
inline constexpr const char* PLAYER_NAME = "player_name";
inline constexpr std::size_t MAX_PLAYER_NAME_BYTES = 256;

// The board: one of the rules' sizes.
inline constexpr const char* BOARD = "last_grid";
inline constexpr int DEFAULT_BOARD = 20;
inline constexpr const std::array<int, 5>& BOARD_CHOICES = BOARD_SIZES;
bool usable_board(const Preferences& value);

// The thinking time of each computer move, in seconds. The default is a whole number, which
// the box shows as "10s"; the window stores what it reads as a floating-point number
// (10.0, shown "10.0s"). Any time from a tenth of a second to an hour can be used; anything
// else (1e308, a negative or zero time, a value too small to think in) is damaged.
inline constexpr const char* THINKING_TIME = "last_time_budget";
inline constexpr int DEFAULT_THINKING_TIME = 10;
inline constexpr std::array<const char*, 3> THINKING_TIME_CHOICES = {"5s", "10s", "30s"};
inline constexpr double MIN_THINKING_TIME = 0.1;
inline constexpr double MAX_THINKING_TIME = 3600.0;
bool usable_thinking_time(const Preferences& value);
// The box's text: every "s" removed, the rest read as a number. None when it does not read as
// a finite number.
std::optional<double> parse_thinking_time(const std::string& text);
// A stored number written the way the preferences file writes it, followed by "s".
std::string thinking_time_text(const Preferences& value);

// The computer's level: the move's levels, MIN_LEVEL to MAX_LEVEL, DEFAULT_LEVEL by default.
// A file from before levels existed has none: the top level, as the game always played.
inline constexpr const char* LEVEL = "level";
bool usable_level(const Preferences& value);

}  // namespace tolvane::settings
