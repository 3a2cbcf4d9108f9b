#!/usr/bin/env bash
# The analysis board, learning from one's mistakes, playing on from a position and the plan,
# checked in the real window on a private Xvfb (the window driven through Tk's `send`):
#   scripts/analysis_check.sh BUILD_DIR [PICTURES_DIR [LANGUAGE]]
# With PICTURES_DIR, the README's pictures of each are taken there too (ImageMagick's import),
# in LANGUAGE (en by default). Exits 0 when every check holds; prints "N passed, N failed".
set -euo pipefail
build=$(cd "$1" && pwd)
pictures=${2:-}
language=${3:-en}
[ -n "$pictures" ] && pictures=$(mkdir -p "$pictures" && cd "$pictures" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-analysis.XXXXXX")
game=
xvfb=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
wish=$(command -v wish || command -v wish8.6)

# The X server picks a free display itself, so that runs side by side never share one.
touch "$tmp/xauth"
export XAUTHORITY=$tmp/xauth
exec 3<> "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -auth "$tmp/xauth" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
display=:$(head -n1 "$tmp/display")
xauth -f "$tmp/xauth" add "$display" . "$(mcookie)"
export DISPLAY=$display

# run GRID: the game in a folder of its own (fresh knowledge, record and preferences), on board
# GRID, thinking 0.1 s a move, then the checks for that board.
run() {
    local grid=$1 dir="$tmp/run$1"
    mkdir -p "$dir"
    cp "$build/tolvane_ui/tolvane-u" "$dir/"
    cp -r "$build/tolvane_ui/locales" "$dir/"
    printf '{"language": "%s", "player_name": "Camille", "last_grid": %d, "last_time_budget": 0.1, "level": 4}' \
        "$language" "$grid" > "$dir/tolvane_preferences.json"
    (cd "$dir" && exec ./tolvane-u >"$dir/game.log" 2>&1) &
    game=$!
    local status=0
    "$wish" "$here/analysis_check.tcl" "$build/tools/tolvane-engine" "$grid" "$pictures" \
        "$language" || status=$?
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=
    return $status
}
status=0
for grid in 20 100; do
    run "$grid" || status=1
done
exit $status
