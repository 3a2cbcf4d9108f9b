#!/usr/bin/env bash
# The knowledge store under attack, on the real programs run as separate processes: poisoned
# and mis-copied files, a store that takes seconds to read, the tool beside a held folder,
# things other than a lock file at the lock's name, memory and descriptor limits, huge files of
# padding, a mistyped folder. One line per attack: what was done, what happened, the figures.
#
#   bench/knowledge_attacks.sh TOOL FIRST_ANSWER [ATTACK...]
#
# TOOL is the built tolvane-engine, FIRST_ANSWER the built bench/first_answer. ATTACK is any of
# poison slow tool lock memory padding typo (all when none is given). The slow and padding
# attacks write about 1.5 GB in a temporary folder and take a minute or two. Exit status 1
# when an attack was not handled soundly.
set -uo pipefail

tool=${1:?tolvane-engine executable}
first=${2:?first_answer executable}
shift 2
attacks=("$@")
here=$(cd "$(dirname "$0")" && pwd)
((${#attacks[@]})) || attacks=(poison slow tool lock memory padding typo)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-attacks.XXXXXX")
holder=
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; rm -rf "$tmp"' EXIT
unsound=0

say() { printf '%-58s %s\n' "$1" "$2"; }
bad() { say "$1" "UNSOUND: $2"; unsound=1; }

# run OUT CMD...: runs CMD, its output in OUT.out / OUT.err; sets rc, secs and rss_mb.
run() {
    local out=$1
    shift
    /usr/bin/time -f '%e %M' -o "$out.time" "$@" >"$out.out" 2>"$out.err"
    rc=$?
    read -r secs rss < <(tail -1 "$out.time")
    rss_mb=$((rss / 1024))
}

# board FILE GRID ENTRIES: a valid board file in the store's layout.
board() { python3 "$here/make_board.py" "$@"; }

entries() {  # entries DIR GRID: the entry count kb-stats gives
    "$tool" kb-stats "$1" 2>/dev/null | grep "\"grid_size\":$2," | sed 's/.*"total":\([0-9]*\).*/\1/'
}

attack_poison() {
    local cases=(
        'best move 7 as the opening||{"": {"outcome": "win", "confidence": 1.0, "best_moves": [7]}}'
        'best move 999||{"": {"outcome": "win", "confidence": 1.0, "best_moves": [999]}}'
        'best move 0||{"": {"outcome": "win", "confidence": 1.0, "best_moves": [0]}}'
        'best move -4||{"": {"outcome": "win", "confidence": 1.0, "best_moves": [-4]}}'
        'best move 2147483647||{"": {"outcome": "win", "confidence": 1.0, "best_moves": [2147483647]}}'
        'best move 1 as the opening||{"": {"outcome": "lose", "confidence": 1.0, "best_moves": [1]}}'
        'winning child 7||{"": {"outcome": "win", "confidence": 1.0}, "7": {"outcome": "lose", "confidence": 1.0}}'
        'winning child 500 after 2|2|{"2": {"outcome": "win", "confidence": 1.0}, "2-500": {"outcome": "lose", "confidence": 1.0}}'
        'losing child 21 after 2|2|{"2": {"outcome": "lose", "confidence": 1.0}, "2-21": {"outcome": "win", "confidence": 1.0}}'
    )
    local c what moves seqs dir
    for c in "${cases[@]}"; do
        IFS='|' read -r what moves seqs <<<"$c"
        dir=$tmp/poison-$RANDOM
        mkdir -p "$dir"
        printf '{"grid_size": 20, "sequences": %s}' "$seqs" >"$dir/sequences_20.json"
        # shellcheck disable=SC2086
        run "$dir/r" timeout 20 "$first" "$dir" 20 0.5 $moves
        if ((rc == 0)); then
            say "poison: $what" "moved $(grep -o '"answer": [^,]*' "$dir/r.out" | cut -d' ' -f2) after ${secs} s"
        else
            bad "poison: $what" "no legal move ($(grep answer "$dir/r.out"))"
        fi
    done
    # A learned board-30 file copied to board 20: moves board 20 lacks.
    dir=$tmp/poison-copied
    mkdir -p "$dir"
    printf '{"grid_size": 30, "sequences": {"": {"outcome": "win", "confidence": 1.0, "best_moves": [22, 26, 30]}, "30": {"outcome": "lose", "confidence": 1.0}}}' >"$dir/sequences_20.json"
    run "$dir/r" timeout 20 "$first" "$dir" 20 0.5
    if ((rc == 0)); then
        say "poison: board-30 file as sequences_20.json" \
            "moved after ${secs} s; $(grep -ao 'grille 20: .*' "$dir/r.out" "$dir/r.err" | head -1 | cut -d: -f2-)"
    else
        bad "poison: board-30 file as sequences_20.json" "no legal move ($(grep answer "$dir/r.out"))"
    fi
}

attack_slow() {
    local dir=$tmp/slow
    mkdir -p "$dir"
    board "$dir/sequences_20.json" 20 3000000
    run "$dir/load" "$tool" kb-stats "$dir"
    say "slow: 3,000,000-entry board 20 ($(du -m "$dir/sequences_20.json" | cut -f1) MB)" \
        "kb-stats reads it in ${secs} s, ${rss_mb} MB peak"
    run "$dir/r" timeout 60 "$first" "$dir" 20 0.1
    if ((rc == 0)); then
        say "slow: first turn, 0.1 s thinking time" "moved after ${secs} s"
    else
        bad "slow: first turn, 0.1 s thinking time" "no move after ${secs} s ($(cat "$dir/r.out"))"
    fi
    rm -f "$dir/sequences_20.json"
    truncate -s 4G "$dir/sequences_20.json"
    run "$dir/r" timeout 60 "$first" "$dir" 20 5
    if ((rc == 0)); then
        say "slow: first turn, 4 GB sparse board 20, 5 s" "moved after ${secs} s, ${rss_mb} MB peak"
    else
        bad "slow: first turn, 4 GB sparse board 20, 5 s" "no move after ${secs} s, ${rss_mb} MB peak"
    fi
    rm -rf "$dir"
}

attack_tool() {
    local dir=$tmp/tool before after i refused=0 wrote=0
    mkdir -p "$dir"
    board "$dir/sequences_20.json" 20 15468
    before=$(stat -c %i "$dir/sequences_20.json")
    # A game holding the folder: the same advisory lock the game takes, in one process.
    python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
open(sys.argv[2], "w").close()
time.sleep(600)' "$dir/tolvane-u.lock" "$tmp/held" &
    holder=$!
    # The tools start only once the lock is held: on a loaded machine Python takes a while.
    for ((i = 0; i < 200; i++)); do [[ -e $tmp/held ]] && break; sleep 0.05; done
    for ((i = 0; i < 200; i++)); do
        "$tool" kb-resave "$dir" >/dev/null 2>"$dir/err"
        if (($? != 0)); then refused=$((refused + 1)); else wrote=$((wrote + 1)); fi
    done
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    holder=
    after=$(stat -c %i "$dir/sequences_20.json")
    if ((wrote == 0)) && [[ $before == "$after" ]] && ! ls "$dir"/*.tmp >/dev/null 2>&1; then
        say "tool: 200 kb-resave while the folder is held" "all refused, file untouched: $(head -1 "$dir/err" | cut -c1-60)…"
    else
        bad "tool: 200 kb-resave while the folder is held" "$wrote of 200 ran, file $( [[ $before == "$after" ]] && echo untouched || echo rewritten)"
    fi
    "$tool" kb-resave "$dir" >/dev/null 2>&1
    say "tool: kb-resave once the folder is free" "status $?, $(entries "$dir" 20) entries"
    rm -rf "$dir"
}

attack_lock() {
    local what dir before
    for what in directory fifo dangling-link link-outside; do
        dir=$tmp/lock-$what
        mkdir -p "$dir" "$tmp/outside-$what"
        board "$dir/sequences_20.json" 20 1000
        case $what in
            directory) mkdir "$dir/tolvane-u.lock" ;;
            fifo) mkfifo "$dir/tolvane-u.lock" ;;
            dangling-link) ln -s "$tmp/outside-$what/none" "$dir/tolvane-u.lock" ;;
            link-outside) echo precious >"$tmp/outside-$what/file" && ln -s "$tmp/outside-$what/file" "$dir/tolvane-u.lock" ;;
        esac
        before=$(stat -c %i "$dir/sequences_20.json")
        timeout 10 "$tool" kb-resave "$dir" >/dev/null 2>"$dir/err"
        local status=$?
        if ((status != 0)) && [[ $before == "$(stat -c %i "$dir/sequences_20.json")" ]] &&
            [[ $(ls "$tmp/outside-$what") == "$( [[ $what == link-outside ]] && echo file)" ]]; then
            say "lock: a $what at tolvane-u.lock" "kb-resave refused (status $status), nothing written"
        else
            bad "lock: a $what at tolvane-u.lock" "kb-resave status $status, file $( [[ $before == "$(stat -c %i "$dir/sequences_20.json")" ]] && echo untouched || echo rewritten)"
        fi
    done
}

# The game's first turn (which stores what the engine finds and saves at once) under a memory
# or descriptor limit, on a store of 5 x 250,000 entries; then every board is counted again
# without the limit.
attack_memory() {
    local dir=$tmp/memory n limit counts line status kind
    mkdir -p "$dir/store"
    for n in 20 30 40 50 100; do board "$dir/store/sequences_$n.json" "$n" 250000; done
    for limit in v300000 v150000 v100000 n8 n6; do
        kind=${limit:0:1}
        rm -rf "$dir/run" && cp -r "$dir/store" "$dir/run"
        (ulimit "-$kind" "${limit:1}" && exec timeout 60 "$first" "$dir/run" 20 0.5) >"$dir/out" 2>&1
        status=$?
        counts=
        for n in 20 30 40 50 100; do counts+="$(entries "$dir/run" "$n") "; done
        line=$(grep -c 'ne sera pas réécrit' "$dir/out")
        if [[ $counts =~ ^(25000[01]\ ){5}$ ]] && ! ls "$dir/run"/*unreadable* >/dev/null 2>&1; then
            say "limits: first turn under ulimit -$kind ${limit:1}, 5 x 250,000" \
                "status $status, every board kept; $line read(s) stopped for the limit"
        else
            bad "limits: first turn under ulimit -$kind ${limit:1}, 5 x 250,000" \
                "status $status, entries now: $counts$(ls "$dir/run" | grep -c unreadable) set aside"
        fi
    done
    rm -rf "$dir"
}

attack_padding() {
    local dir=$tmp/padding
    mkdir -p "$dir"
    head -c 1G /dev/zero | tr '\0' ' ' >"$dir/sequences_20.json"
    run "$dir/r" "$tool" kb-stats "$dir"
    say "padding: 1 GB of spaces" "${secs} s, ${rss_mb} MB peak: $(grep -ao 'grille 20: .*' "$dir/r.err" | cut -d: -f2-)"
    rm -f "$dir/sequences_20.json"
    { printf '{"sequences": {"2": {"outcome": "win"},'; head -c 1G /dev/zero | tr '\0' '\n'; printf '"4": {"outcome": "lose"}}}'; } >"$dir/sequences_20.json"
    run "$dir/r" "$tool" kb-stats "$dir"
    say "padding: 1 GB of line breaks between two entries" "${secs} s, ${rss_mb} MB peak: $(grep -ao 'Grille 20: .*' "$dir/r.err")"
    rm -f "$dir/sequences_20.json"
    truncate -s 6G "$dir/sequences_20.json"
    run "$dir/r" "$tool" kb-stats "$dir"
    say "padding: 6 GB sparse file of NUL bytes" "${secs} s, ${rss_mb} MB peak: $(grep -ao 'grille 20: .*' "$dir/r.err" | cut -d: -f2-)"
    rm -rf "$dir"
}

attack_typo() {
    local dir=$tmp/typo/a/b/knowledge
    "$tool" kb-stats "$dir" >"$tmp/typo.out" 2>"$tmp/typo.err"
    local status=$?
    if ((status != 0)) && [[ ! -e $tmp/typo ]]; then
        say "typo: kb-stats on a missing folder" "status $status, nothing created: $(cat "$tmp/typo.err")"
    else
        bad "typo: kb-stats on a missing folder" "status $status, $( [[ -e $tmp/typo ]] && echo 'folders created')"
    fi
}

for a in "${attacks[@]}"; do "attack_$a"; done
exit "$unsound"
