#!/usr/bin/env bash
# Attacks on the game as a separate process, on a private Xvfb, with the figures they give:
#
#   bench/ui_faults.sh GAME PROBE LOCALES_DIR locales [COUNTS...]   time to the window with that
#                                                 many extra locale files (2000 20000 60000)
#   bench/ui_faults.sh GAME PROBE LOCALES_DIR signals [RUNS]        two SIGTERM or SIGINT 0-5 ms
#                                                 apart, then more until the end: exit statuses
#   bench/ui_faults.sh GAME PROBE LOCALES_DIR display [RUNS]        the X server killed while the
#                                                 game runs: statuses, and whether it saved
#   bench/ui_faults.sh GAME PROBE LOCALES_DIR texts                 every text 4096 bytes long:
#                                                 the game's status after a played game's start
#   bench/ui_faults.sh GAME PROBE LOCALES_DIR first FIRST_MOVE      the computer's first move
#                                                 through the controller, on poisoned stores and
#                                                 on a store that takes seconds to read
#
# GAME is the built tolvane-u, PROBE the built smoke_probe, FIRST_MOVE the built
# bench/first_move.
set -uo pipefail

game=${1:?game executable}
PROBE=${2:?smoke_probe executable}
locales=${3:?locales directory}
what=${4:?locales, signals, display or texts}
shift 4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/smoke/lib.sh
source "$here/../tests/smoke/lib.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-faults.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT
title=$("$PROBE" json-get "$locales/fr.json" app.title) || exit 1

fresh_run() {  # fresh_run NAME: a run directory with the game and the shipped locale files
    run="$tmp/$1"
    rm -rf "$run"
    mkdir -p "$run/locales"
    cp "$game" "$run/tolvane-u"
    cp "$locales"/*.json "$locales"/*.html "$run/locales/"
}

start() {  # start NAME: the game in its run directory, on the current Xvfb
    smoke_start_game "$run/tolvane-u" "$run" "$tmp/$1"
}

stop_game() {
    if [[ -n "$SMOKE_GAME_PID" ]]; then
        kill -KILL "$SMOKE_GAME_PID" 2>/dev/null
        wait "$SMOKE_GAME_PID" 2>/dev/null
        SMOKE_GAME_PID=""
    fi
}

case "$what" in
locales)
    smoke_start_xvfb "$tmp" || exit 1
    counts=("$@")
    ((${#counts[@]})) || counts=(0 2000 20000 60000)
    for count in "${counts[@]}"; do
        fresh_run "locales-$count"
        python3 - "$run/locales" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
text = open(os.path.join(folder, "en.json"), encoding="utf-8").read()
for i in range(count):
    with open(os.path.join(folder, f"x{i:06d}.json"), "w", encoding="utf-8") as f:
        f.write(text)
PY
        sync
        start "locales-$count"
        t0=$SMOKE_GAME_START_MS
        if "$PROBE" wait-window "$title" 120000 >/dev/null; then
            echo "locales +$count: window after $(($(smoke_now_ms) - t0)) ms," \
                "$(awk '/^VmHWM/{print int($2 / 1024)}' "/proc/$SMOKE_GAME_PID/status") MB peak"
        else
            echo "locales +$count: no window within 120 s"
        fi
        stop_game
        rm -rf "$run"
    done
    ;;
signals)
    runs=${1:-20}
    fresh_run signals
    for sig in TERM INT; do
        declare -A seen=()
        for ((r = 0; r < runs; r++)); do
            gap_ms=$((r % 6))
            smoke_start_xvfb "$tmp" || exit 1
            rm -rf "$run/knowledge"
            start signals
            "$PROBE" wait-window "$title" 10000 >/dev/null
            sleep 1
            kill -s "$sig" "$SMOKE_GAME_PID"
            sleep "0.00$gap_ms"
            kill -s "$sig" "$SMOKE_GAME_PID" 2>/dev/null
            smoke_wait_exit 10000
            seen[$SMOKE_EXIT_STATUS]=$((${seen[$SMOKE_EXIT_STATUS]:-0} + 1))
            smoke_cleanup
        done
        line="SIG$sig twice, 0-5 ms apart, $runs runs: status"
        for status in "${!seen[@]}"; do line+=" $status x${seen[$status]}"; done
        echo "$line"
        unset seen
    done
    ;;
display)
    runs=${1:-10}
    fresh_run display
    saved=0
    declare -A seen=()
    for ((r = 0; r < runs; r++)); do
        smoke_start_xvfb "$tmp" || exit 1
        rm -rf "$run/knowledge"
        start display
        "$PROBE" wait-window "$title" 10000 >/dev/null
        sleep 2
        t0=$(smoke_now_ms)
        kill -KILL "$SMOKE_XVFB_PID"
        wait "$SMOKE_XVFB_PID" 2>/dev/null
        SMOKE_XVFB_PID=""
        smoke_wait_exit 10000
        seen[$SMOKE_EXIT_STATUS]=$((${seen[$SMOKE_EXIT_STATUS]:-0} + 1))
        [[ -s "$run/knowledge/sequences_20.json" ]] && saved=$((saved + 1))
        last_ms=$(($(smoke_now_ms) - t0))
        smoke_cleanup
    done
    line="X server killed, $runs runs: status"
    for status in "${!seen[@]}"; do line+=" $status x${seen[$status]}"; done
    echo "$line; knowledge on disk in $saved runs; last run ended ${last_ms} ms after the kill"
    ;;
texts)
    smoke_start_xvfb "$tmp" || exit 1
    fresh_run texts
    python3 - "$run/locales" <<'PY'
import json, os, sys
folder = sys.argv[1]
for name in os.listdir(folder):
    if name.endswith(".json"):
        path = os.path.join(folder, name)
        texts = json.load(open(path, encoding="utf-8"))
        json.dump({k: "W" * 4096 for k in texts}, open(path, "w", encoding="utf-8"))
PY
    start texts
    win=$("$PROBE" wait-window "$(printf 'W%.0s' {1..4096})" 10000 2>/dev/null)
    sleep 2
    if [[ -n "$win" ]] && kill -0 "$SMOKE_GAME_PID" 2>/dev/null; then
        smoke_close_and_wait "$win" 10000 "every text 4096 bytes: window up 2 s, then closed"
    else
        smoke_wait_exit 100
        echo "every text 4096 bytes: the game ended with status $SMOKE_EXIT_STATUS:" \
            "$(head -1 "$tmp/texts.err")"
    fi
    ;;
first)
    first=${1:?first_move executable}
    store() {  # store DIR ENTRIES_JSON: a board-20 file in the store's layout
        mkdir -p "$1"
        python3 - "$1/sequences_20.json" "$2" <<'PY'
import json, sys
seqs = json.loads(sys.argv[2])
with open(sys.argv[1], "w") as f:
    json.dump({"grid_size": 20, "sequences": seqs, "total_sequences": len(seqs)}, f, indent=2)
PY
    }
    for best in 7 999 0 -4 2147483647 1; do
        dir="$tmp/poison$best"
        store "$dir" "{\"\": {\"outcome\": \"win\", \"confidence\": 1.0, \"depth_analyzed\": 0, \"timestamp\": 1766000000.0, \"best_moves\": [$best]}}"
        echo "stored best move $best for the opening, 0.5 s:" \
            "$(timeout 30 "$first" "$dir" 20 0.5 | tail -1)"
    done
    dir="$tmp/slow"
    mkdir -p "$dir"
    python3 "$here/make_board.py" "$dir/sequences_20.json" 20 3000000
    sync
    echo "3,000,000 entries on board 20 ($(du -m "$dir/sequences_20.json" | cut -f1) MB), 0.1 s:" \
        "$(timeout 60 "$first" "$dir" 20 0.1 | tail -1)"
    ;;
*)
    echo "unknown attack: $what" >&2
    exit 2
    ;;
esac
