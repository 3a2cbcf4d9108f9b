#!/usr/bin/env bash
# The practice window proved on the built game as a separate process under a private Xvfb of
# 1024x768: practice_proof.tcl drives it through Tk's send and judges it with a plain search.
#
#   practice_proof.sh GAME_EXE LOCALES_DIR [SHOT_DIR]
#
# Exit status 77 means skipped (no Xvfb, wish or xdotool).
set -uo pipefail

game=$1 locales=$2 shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=smoke/lib.sh
source "$here/smoke/lib.sh"

for tool in Xvfb wish xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [[ -n "$shots" ]] && ! command -v import >/dev/null; then
    echo "SKIP: import (imagemagick) is not installed for the screenshots"
    exit 77
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-practice.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT
smoke_start_xvfb "$tmp" 1024x768x24 || exit 1
run="$tmp/run"
mkdir -p "$run"
cp "$game" "$run/tolvane-u"
cp -r "$locales" "$run/locales"
# English, board 20, the shortest thinking time: the computer's turns take no longer than needed.
printf '{"language": "en", "player_name": "Proof", "last_grid": 20, "last_time_budget": 0.1, "level": 4}\n' \
    >"$run/tolvane_preferences.json"
smoke_start_game "$run/tolvane-u" "$run" "$tmp/game"
[[ -n "$shots" ]] && mkdir -p "$shots"
wish "$here/practice_proof.tcl" "$run" "$shots"
status=$?
if ((status != 0)); then
    echo "--- game output"
    cat "$tmp/game.out" "$tmp/game.err"
fi
exit "$status"
