#!/usr/bin/env bash
# The player's record attacked as a user's machine would treat it, on the real game (separate
# processes on a private Xvfb, driven by Tk's send): the games it should hold against the games
# the file holds.
#
#   bench/record_faults.sh BUILD_DIR copies      two copies on one data folder resign 10 games each
#                                                at the same instant
#   bench/record_faults.sh BUILD_DIR new_game    "New game" 200 ms after the computer's winning move
#   bench/record_faults.sh BUILD_DIR sigterm     SIGTERM 200 ms after a game's last move
#   bench/record_faults.sh BUILD_DIR full_disk   the data on a full tmpfs: one game, then room
#                                                again and one more game (needs mount)
#   bench/record_faults.sh BUILD_DIR large       a valid record of 1.2 MB, then one game
#   bench/record_faults.sh BUILD_DIR overflow    a count at 2^63-1, then one game
#   bench/record_faults.sh BUILD_DIR all         each of them
#
# DISPLAY_NUMBER (default 23) is the Xvfb display used. Exit status 1 when a game was lost.
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
what=${2:?case}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-record-faults.XXXXXX")
pids=() xvfb="" mounted=""
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    [[ -n "$mounted" ]] && umount "$mounted"
    rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=record_lib.sh
source "$here/record_lib.sh"
record_xvfb ":${DISPLAY_NUMBER:-23}" 1280x1024x24
failures=0

setup() {  # setup DIR: a copy of the game with its data beside it, board 20, 0.2 s a move
    record_copy "$1" "$build" en 0.2
}
start() {  # start DIR LOG: one more copy running in DIR
    (cd "$1" && exec ./tolvane-u >"$2.out" 2>"$2.err") &
    pids+=($!)
}
stop_all() {
    local p
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    pids=()
}
drive() { timeout 300 wish "$here/record_faults.tcl" "$@"; }
games_in() {  # games_in FILE: the whole games and the games played on from a position counted
    python3 - "$1" <<'PY'
import json, os, sys
if not os.path.exists(sys.argv[1]):
    print("0 0 (no file yet)"); sys.exit()
try:
    r = json.load(open(sys.argv[1], encoding="utf-8"))
except Exception as e:
    print(f"unreadable ({e.__class__.__name__})"); sys.exit()
n = sum(l["games"] for k, v in r.items() if k.isdigit() for l in v.values())
n += sum(l["games"] for l in r.get("from_position", {}).values())
print(n, len(r.get("game_list", [])))
PY
}
report() {  # report CASE EXPECTED FILE [NOTE]
    local got
    got=$(games_in "$3")
    local counted=${got%% *}
    [[ "$counted" =~ ^[0-9]+$ ]] || counted=0
    local lost=$(($2 - counted))
    echo "$1: $2 games ended, the record counts $counted (listed: ${got#* }), lost: $lost${4:+, $4}"
    ((lost != 0)) && failures=$((failures + 1))
}

case_copies() {
    setup "$tmp/copies"
    start "$tmp/copies" "$tmp/copies/one"
    sleep 0.5
    start "$tmp/copies" "$tmp/copies/two"
    drive copies tolvane-u "tolvane-u #2"
    stop_all
    report copies 20 "$tmp/copies/tolvane_record.json" \
        "temporaries left: $(find "$tmp/copies" -maxdepth 1 -name '*.tmp' | wc -l)"
}
case_new_game() {
    setup "$tmp/new"
    start "$tmp/new" "$tmp/new/game"
    drive new_game tolvane-u
    stop_all
    report new_game 12 "$tmp/new/tolvane_record.json"
}
case_sigterm() {
    setup "$tmp/term"
    start "$tmp/term" "$tmp/term/game"
    local pid=${pids[-1]}
    drive one_game tolvane-u
    sleep 0.2
    kill -TERM "$pid"
    wait "$pid"
    local status=$?
    pids=()
    report sigterm 1 "$tmp/term/tolvane_record.json" "exit status $status"
}
case_full_disk() {
    local dir=$tmp/full
    mkdir -p "$dir"
    if ! mount -t tmpfs -o size=48m tmpfs "$dir" 2>/dev/null; then
        echo "full_disk: no tmpfs can be mounted here: not run"
        return
    fi
    mounted=$dir
    setup "$dir"
    start "$dir" "$tmp/full_game"
    sleep 2  # the start writes what it writes
    dd if=/dev/zero of="$dir/filler" bs=64k 2>/dev/null
    drive one_game tolvane-u
    sleep 0.5
    local said
    said=$(grep -c "Erreur sauvegarde palmarès" "$tmp/full_game.out")
    local on_disk
    on_disk=$(games_in "$dir/tolvane_record.json" 2>/dev/null)
    rm -f "$dir/filler"
    drive one_game tolvane-u
    sleep 0.5
    stop_all
    echo "full_disk: while full, the record held: ${on_disk:-no file}; console lines: $said ($(grep -m1 "Erreur sauvegarde palmarès" "$tmp/full_game.out"))"
    grep "Sauvegarde palmarès rétablie" "$tmp/full_game.out" | sed 's/^/full_disk: then: /'
    report full_disk 2 "$dir/tolvane_record.json"
    [[ -n "${KEEP_CONSOLE:-}" ]] && cat "$tmp/full_game.out" "$tmp/full_game.err"
    umount "$dir" && mounted=""
}
case_large() {
    setup "$tmp/large"
    python3 "$here/make_record.py" "$tmp/large/tolvane_record.json" --lines 30000
    local before
    before=$(games_in "$tmp/large/tolvane_record.json")
    echo "large: a record of $(stat -c %s "$tmp/large/tolvane_record.json") bytes, ${before%% *} games"
    start "$tmp/large" "$tmp/large/game"
    drive one_game tolvane-u
    sleep 0.5
    stop_all
    report large $((${before%% *} + 1)) "$tmp/large/tolvane_record.json" \
        "set aside: $(find "$tmp/large" -name '*.unreadable-*' | wc -l)"
}
case_overflow() {
    setup "$tmp/over"
    printf '{"20": {"4": {"games": 9223372036854775807, "wins": 0, "losses": 9223372036854775807}}}' \
        >"$tmp/over/tolvane_record.json"
    start "$tmp/over" "$tmp/over/game"
    drive one_game tolvane-u
    sleep 0.5
    stop_all
    echo "overflow: after one more game the file holds: $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["20"]["4"])' "$tmp/over/tolvane_record.json"), set aside: $(find "$tmp/over" -name '*.unreadable-*' | wc -l), listed: $(games_in "$tmp/over/tolvane_record.json" | cut -d' ' -f2)"
}

case "$what" in
all) for c in copies new_game sigterm full_disk large overflow; do "case_$c"; done ;;
*) "case_$what" ;;
esac
exit $((failures > 0))
