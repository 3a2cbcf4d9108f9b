#!/usr/bin/env bash
# The closing path of a real game, from outside: termination signals in a row end it as one
# does (status 0, the knowledge saved), and an X server that goes away takes the same stop and
# save before the game ends (status 1, one line on standard error).
#
#   ui_closing.sh GAME PROBE LOCALES_DIR
#
# Exit status 77 means skipped (no Xvfb).
set -uo pipefail

game=${1:?game}
PROBE=${2:?smoke_probe}
locales=${3:?locales dir}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=smoke/lib.sh
source "$here/smoke/lib.sh"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }

# Long enough for the analyser's first studies of board 20 (2, 4, ...), short of its own
# first save, which waits for a minute.
LEARN_S=${CLOSING_LEARN_S:-1.5}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-closing.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT

# run_until_window NAME: a fresh run directory and Xvfb, the game started and its window up.
run_until_window() {
    local name=$1
    run="$tmp/$name"
    mkdir -p "$run/locales"
    cp "$game" "$run/tolvane-u"
    cp "$locales"/*.json "$run/locales/"
    smoke_start_xvfb "$tmp" || return 1
    smoke_start_game "$run/tolvane-u" "$run" "$tmp/$name"
    smoke_wait_window "$("$PROBE" json-get "$run/locales/fr.json" app.title)" 10000 >/dev/null ||
        { smoke_fail "$name: no main window"; return 1; }
    sleep "$LEARN_S"
}

if run_until_window signals; then
    # The first signal starts the closing; more follow, a millisecond apart, until the process
    # has ended: none of them may end it by the signal's default action.
    kill -TERM "$SMOKE_GAME_PID"
    for ((i = 0; i < 10000; i++)); do
        state=$(awk '{print $3}' "/proc/$SMOKE_GAME_PID/stat" 2>/dev/null) || break
        [[ "$state" == Z ]] && break
        kill -TERM "$SMOKE_GAME_PID" 2>/dev/null || break
        sleep 0.001
    done
    smoke_wait_exit 10000
    [[ "$SMOKE_EXIT_STATUS" == 0 ]] || smoke_fail "signals in a row: exit status $SMOKE_EXIT_STATUS"
    smoke_has_keys "$run/knowledge/sequences_20.json" 2 ||
        smoke_fail "signals in a row: what was learned is not on disk"
    smoke_log "signals in a row: status $SMOKE_EXIT_STATUS"
fi
smoke_cleanup

if run_until_window display; then
    kill -KILL "$SMOKE_XVFB_PID"
    wait "$SMOKE_XVFB_PID" 2>/dev/null
    SMOKE_XVFB_PID=""
    smoke_wait_exit 10000
    [[ "$SMOKE_EXIT_STATUS" == 1 ]] || smoke_fail "display lost: exit status $SMOKE_EXIT_STATUS"
    grep -q "connection to the display was lost" "$tmp/display.err" ||
        smoke_fail "display lost: no line on standard error"
    smoke_has_keys "$run/knowledge/sequences_20.json" 2 ||
        smoke_fail "display lost: what was learned is not on disk"
    smoke_log "display lost: status $SMOKE_EXIT_STATUS"
fi

[[ $SMOKE_FAILURES -eq 0 ]] || { smoke_show_logs "$tmp/signals"; smoke_show_logs "$tmp/display"; exit 1; }
