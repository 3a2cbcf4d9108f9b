#!/usr/bin/env bash
# Takes moves back in the real game window on a private Xvfb, driven from outside by Tk's send:
#   scripts/take_back_check.sh BUILD_DIR
# The suite runs it too (ui.take_back).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-takeback.XXXXXX")
game= xvfb=
trap '[[ -n $game ]] && kill "$game" 2>/dev/null; [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
# A development copy of the game of its own: its preferences and knowledge stay in $tmp.
cp "$build/tolvane_ui/tolvane-u" "$tmp/"
cp -r "$build/tolvane_ui/locales" "$tmp/"
printf '{"language": "en", "player_name": "Tester", "last_grid": 50, "last_time_budget": 5.0}' \
    > "$tmp/tolvane_preferences.json"
# Tk's send needs a server that checks a cookie. The server reads it from its own file at its
# start, whatever display it is given; clients find it under the display Xvfb chose.
cookie=$(mcookie)
xauth -q -f "$tmp/server-auth" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -auth "$tmp/server-auth" -nolisten tcp \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 200; i++)); do [[ -s $tmp/display ]] && break; sleep 0.05; done
[[ -s $tmp/display ]] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$tmp/display") XAUTHORITY=$tmp/xauth
xauth -q -f "$tmp/xauth" add "$DISPLAY" . "$cookie"
(cd "$tmp" && exec ./tolvane-u >"$tmp/game.log" 2>&1) &
game=$!
status=0
# A send that never returns would hang the check: it has a limit, and then shows where the
# game's threads stand.
timeout -k 5 "${TAKE_BACK_LIMIT_S:-100}" wish "$here/take_back_check.tcl" || status=$?
if ((status == 124 || status == 137)); then
    echo "FAIL: the check did not end within ${TAKE_BACK_LIMIT_S:-100} s" >&2
    if command -v gdb >/dev/null && kill -0 "$game" 2>/dev/null; then
        gdb -p "$game" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -80 >&2
    fi
fi
((status == 0)) || { echo "--- the game's output" >&2; cat "$tmp/game.log" >&2; }
exit "$status"
