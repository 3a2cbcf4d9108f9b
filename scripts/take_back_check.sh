#!/usr/bin/env bash
# Takes moves back in the real game window on a private Xvfb, driven from outside by Tk's send:
#   scripts/take_back_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-takeback.XXXXXX")
trap 'kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
# A development copy of the game of its own: its preferences and knowledge stay in $tmp.
cp "$build/tolvane_ui/tolvane-u" "$tmp/"
cp -r "$build/tolvane_ui/locales" "$tmp/"
printf '{"language": "en", "player_name": "Tester", "last_grid": 50, "last_time_budget": 5.0}' \
    > "$tmp/tolvane_preferences.json"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -auth "$tmp/xauth" >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XAUTHORITY=$tmp/xauth
touch "$tmp/xauth"
xauth -f "$tmp/xauth" add "$display" . "$(mcookie)"
sleep 1
(cd "$tmp" && ./tolvane-u >"$tmp/game.log" 2>&1) &
game=$!
wish "$here/take_back_check.tcl"
