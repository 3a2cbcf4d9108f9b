#!/usr/bin/env bash
# The README's pictures of the review and of a hint, on a private Xvfb:
#   scripts/learn_screenshots.sh BUILD_DIR OUT_DIR [LANGUAGE]
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
language=${3:-en}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-pictures.XXXXXX")
trap 'kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
cp "$build/tolvane_ui/tolvane-u" "$tmp/"
cp -r "$build/tolvane_ui/locales" "$tmp/"
[ -d "$build/tolvane_ui/icons" ] && cp -r "$build/tolvane_ui/icons" "$tmp/"
printf '{"language": "%s", "player_name": "Camille", "last_grid": 20, "last_time_budget": 5.0}' \
    "$language" > "$tmp/tolvane_preferences.json"
display=${TOLVANE_SHOTS_DISPLAY:-:$((90 + RANDOM % 100))}
touch "$tmp/xauth"
export XAUTHORITY=$tmp/xauth
xauth -f "$tmp/xauth" add "$display" . "$(mcookie)"
Xvfb "$display" -screen 0 1280x1024x24 -auth "$tmp/xauth" >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
(cd "$tmp" && ./tolvane-u >"$tmp/game.log" 2>&1) &
game=$!
wish "$here/learn_screenshots.tcl" "$out"
