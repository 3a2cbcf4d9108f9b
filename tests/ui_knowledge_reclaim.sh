#!/usr/bin/env bash
# A real game started while another process holds its knowledge folder (as `tolvane-engine
# kb-resave` or a second copy does): it says so and keeps what it learns in memory; once the
# holder lets go, its next save claims the folder again, says so in one line, and writes what
# it learned over what the holder wrote, losing neither. Prints the entries on disk.
#
#   ui_knowledge_reclaim.sh GAME PROBE LOCALES_DIR
#
# Exit status 77 means skipped (no Xvfb or flock).
set -uo pipefail

game=${1:?game}
PROBE=${2:?smoke_probe}
locales=${3:?locales dir}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=smoke/lib.sh
source "$here/smoke/lib.sh"
for tool in Xvfb flock; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# The analyser's first studies of board 20 (2, 4, ...), short of its own first save.
LEARN_S=${RECLAIM_LEARN_S:-1.5}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-reclaim.XXXXXX")
holder=
trap 'touch "$tmp/release"; [[ -n $holder ]] && wait "$holder"; smoke_cleanup; rm -rf "$tmp"' EXIT
run=$tmp/run
kb=$run/knowledge
mkdir -p "$run/locales" "$kb"
cp "$game" "$run/tolvane-u"
cp "$locales"/*.json "$run/locales/"

# The holder: the folder's lock on a descriptor of its own until told to let go.
(
    exec 8>>"$kb/tolvane-u.lock"
    flock -n 8 || exit 1
    touch "$tmp/held"
    while [[ ! -e $tmp/release ]]; do sleep 0.05; done
) &
holder=$!
for ((i = 0; i < 200; i++)); do [[ -e $tmp/held ]] && break; sleep 0.05; done
[[ -e $tmp/held ]] || { echo "FAIL: the holder did not take the lock"; exit 1; }

smoke_start_xvfb "$tmp" || exit 1
smoke_start_game "$run/tolvane-u" "$run" "$tmp/game"
smoke_wait_window "$("$PROBE" json-get "$run/locales/fr.json" app.title)" 10000 >/dev/null ||
    { smoke_fail "no main window"; smoke_show_logs "$tmp/game"; exit 1; }
for ((i = 0; i < 200; i++)); do grep -q '^🔒 ' "$tmp/game.out" && break; sleep 0.05; done
grep -q '^🔒 ' "$tmp/game.out" || smoke_fail "no line that the folder is held"

# The holder saves after the game has read the files: an entry the game never studies this
# early, and a board of 30.
printf '{"grid_size": 20, "total_sequences": 1, "sequences": {"14-7": {"outcome": "lose", "confidence": 1.0}}}' \
    >"$kb/sequences_20.json"
printf '{"grid_size": 30, "total_sequences": 1, "sequences": {"2": {"outcome": "win", "confidence": 1.0}}}' \
    >"$kb/sequences_30.json"
touch "$tmp/release"
wait "$holder"
holder=
sleep "$LEARN_S"
kill -TERM "$SMOKE_GAME_PID"
smoke_wait_exit 10000
[[ "$SMOKE_EXIT_STATUS" == 0 ]] || smoke_fail "exit status $SMOKE_EXIT_STATUS"

count() { "$PROBE" knowledge-keys "$1" 2>/dev/null | wc -l; }
freed=$(grep -c '^🔓 ' "$tmp/game.out")
[[ $freed == 1 ]] || smoke_fail "$freed lines that the folder is free again, not 1"
smoke_has_keys "$kb/sequences_20.json" 2 || smoke_fail "what the game learned is not on disk"
smoke_has_keys "$kb/sequences_20.json" 14-7 || smoke_fail "the holder's entry of board 20 is lost"
smoke_has_keys "$kb/sequences_30.json" 2 || smoke_fail "the holder's board 30 is lost"
smoke_log "held, then let go: board 20 has $(count "$kb/sequences_20.json") entries on disk" \
    "(the holder wrote 1), board 30 $(count "$kb/sequences_30.json")"
[[ $SMOKE_FAILURES -eq 0 ]] || { smoke_show_logs "$tmp/game"; exit 1; }
