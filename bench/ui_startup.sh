#!/usr/bin/env bash
# Time from starting the game to its main window being viewable, on a private Xvfb, with an
# empty store, with 100,000 stored entries (20,000 per board size) and with a full store
# (250,000 per board size, where the analyser's scan stops), and the game's memory: the peak
# while it loaded and the resident size a second after the window came.
#
#   bench/ui_startup.sh GAME PROBE LOCALES_DIR [RUNS]
#
# GAME is the built tolvane-u, PROBE the built smoke_probe (it polls every 20 ms, so each
# figure is at most 20 ms above the true one). Prints the median and the worst run per store.
# Run it under `taskset -c 0,1` to see a two-core machine.
set -uo pipefail

game=${1:?game executable}
PROBE=${2:?smoke_probe executable}
locales=${3:?locales directory}
runs=${4:-9}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/smoke/lib.sh
source "$here/../tests/smoke/lib.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-startup.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT
smoke_start_xvfb "$tmp" || exit 1
title=$("$PROBE" json-get "$locales/fr.json" app.title) || exit 1

make_store() {  # make_store DIR ENTRIES_PER_BOARD
    mkdir -p "$1"
    python3 - "$1" "$2" <<'PY'
import json, random, sys
out, per = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
for n in (20, 30, 40, 50, 100):
    seqs = {}
    while len(seqs) < per:
        moves = rng.sample(range(1, n + 1), rng.randint(1, min(n, 12)))
        seqs["-".join(map(str, moves))] = {
            "outcome": rng.choice(["win", "lose", "unknown"]),
            "confidence": rng.choice([1.0, 0.9, 0.5]), "depth_analyzed": 0,
            "timestamp": 1766000000.0 + rng.random() * 1e6,
            "best_moves": rng.sample(range(2, n + 1), 2)}
    with open(f"{out}/sequences_{n}.json", "w", encoding="utf-8") as f:
        json.dump({"grid_size": n, "sequences": seqs, "total_sequences": len(seqs)}, f,
                  indent=2, ensure_ascii=False)
PY
}

measure() {  # measure LABEL ENTRIES_PER_BOARD
    local label=$1 per=$2 times=() peaks=() rests=() i run t0 t1
    # Made once: the runs copy it.
    ((per > 0)) && [[ ! -d "$tmp/store-$per" ]] && make_store "$tmp/store-$per" "$per"
    for ((i = 0; i < runs; i++)); do
        run="$tmp/run-$label-$i"
        mkdir -p "$run"
        cp "$game" "$run/tolvane-u"
        cp -r "$locales" "$run/locales"
        ((per > 0)) && cp -r "$tmp/store-$per" "$run/knowledge"
        t0=$(smoke_now_ms)
        SMOKE_GAME_START_MS=$t0
        (cd "$run" && exec ./tolvane-u) >"$run/out.log" 2>"$run/err.log" &
        SMOKE_GAME_PID=$!
        if ! "$PROBE" wait-window "$title" 5000 >/dev/null; then
            echo "$label: no window within 5 s" >&2
            cat "$run/err.log" >&2
        fi
        t1=$(smoke_now_ms)
        times+=($((t1 - t0)))
        sleep 1
        peaks+=("$(awk '/^VmHWM/{print int($2 / 1024)}' "/proc/$SMOKE_GAME_PID/status")")
        rests+=("$(awk '/^VmRSS/{print int($2 / 1024)}' "/proc/$SMOKE_GAME_PID/status")")
        kill -KILL "$SMOKE_GAME_PID" 2>/dev/null
        wait "$SMOKE_GAME_PID" 2>/dev/null
        SMOKE_GAME_PID=""
        rm -rf "$run"
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    local median worst
    median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
    worst=$(tail -1 <<<"$sorted")
    local peak rest
    peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
    rest=$(printf '%s\n' "${rests[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    echo "$label: window viewable after median ${median} ms, worst ${worst} ms ($runs runs);" \
        "memory: peak ${peak} MB, ${rest} MB a second after the window came"
}

measure "empty store" 0
measure "100000 stored entries" 20000
measure "1250000 stored entries" 250000
