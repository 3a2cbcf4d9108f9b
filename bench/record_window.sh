#!/usr/bin/env bash
# The record window of the real game, a separate process on a private Xvfb, driven by Tk's send:
#
#   bench/record_window.sh BUILD_DIR time [RUNS]        milliseconds to open "My record" (load,
#                           build, drawn) on an empty record, 10,000 lines of counts and 100,000
#                           listed games; the game must still answer and print no Tcl error
#   bench/record_window.sh BUILD_DIR shot LANG OUT.png  a screenshot at 1024x768 of the window over
#                           a record of 2,000 games, in language LANG (fr, en, de, es)
#
# DISPLAY_NUMBER (default 21) is the Xvfb display used.
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
what=${2:?time or shot}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-record-window.XXXXXX")
game="" xvfb=""
cleanup() {
    [[ -n "$game" ]] && kill -KILL "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=record_lib.sh
source "$here/record_lib.sh"
record_xvfb ":${DISPLAY_NUMBER:-21}" 1024x768x24

# run NAME LANG RECORD_FILE_OR_EMPTY: the game in a copy of its own, its data beside it.
run() {
    local dir=$tmp/$1
    record_copy "$dir" "$build" "$2" 5.0
    [[ -n "$3" ]] && cp "$3" "$dir/tolvane_record.json"
    (cd "$dir" && exec ./tolvane-u >"$dir/game.out" 2>"$dir/game.err") &
    game=$!
}
stop() {
    kill -KILL "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    game=""
}

# Opens "My record" through its menu entry; prints the milliseconds until it is drawn, then
# whether the game still answers.
cat >"$tmp/open.tcl" <<'TCL'
set app tolvane-u
set end [expr {[clock milliseconds] + 20000}]
while {[lsearch [winfo interps] $app] < 0 && [clock milliseconds] < $end} { after 100 }
after 1500
set us [send $app {
    set m [. cget -menu]
    set entry -1
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[$m type $i] eq "command" && [$m entrycget $i -label] eq [wm title .]} {}
    }
    # The record's entry is the one whose command opens a ".record" window.
    set before [winfo children .]
    set t [clock microseconds]
    for {set i 0} {$i <= [$m index end]} {incr i} {
        if {[$m type $i] ne "command"} continue
        set label [$m entrycget $i -label]
        if {$label eq $::record_label} { $m invoke $i; break }
    }
    update
    set took [expr {[clock microseconds] - $t}]
    set w [lindex [lsearch -all -inline -glob [winfo children .] .record*] end]
    list $took $w [winfo ismapped $w]
}]
puts "$us"
puts "answers: [send $app {expr {1 + 1}}]"
exit 0
TCL

label_of() {  # the record menu entry's text in language $1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["menu.record"])' \
        "$build/tolvane_ui/locales/$1.json"
}

open_window() {  # open_window LANG: prints "microseconds window mapped" and "answers: 2"
    { printf 'set ::record_label {%s}\n' "$(label_of "$1")"; cat "$tmp/open.tcl"; } >"$tmp/open_lang.tcl"
    # The label goes to the game as a variable of its own first.
    sed -i "s|^set us \[send \$app {|send \$app [list set ::record_label \$::record_label]\nset us [send \$app {|" \
        "$tmp/open_lang.tcl"
    timeout 60 wish "$tmp/open_lang.tcl"
}

case "$what" in
time)
    runs=${3:-3}
    python3 "$here/make_record.py" "$tmp/lines.json" --lines 10000
    python3 "$here/make_record.py" "$tmp/games.json" --games 100000
    for c in "empty:" "10000 lines:$tmp/lines.json" "100000 games:$tmp/games.json"; do
        name=${c%%:*} file=${c#*:}
        for ((r = 1; r <= runs; r++)); do
            run "run-$r" en "$file"
            out=$(open_window en)
            stop
            us=$(head -1 <<<"$out" | cut -d' ' -f1)
            errors=$(grep -ci 'error' "$tmp/run-$r/game.err")
            echo "$name: run $r: window in $((us / 1000)) ms ($(head -1 <<<"$out" | cut -d' ' -f2-)), $(tail -1 <<<"$out"), Tcl errors: $errors"
            rm -rf "$tmp/run-$r"
        done
    done
    ;;
shot)
    lang=${3:?language} out=${4:?png}
    python3 "$here/make_record.py" "$tmp/games.json" --games 2000
    run shot "$lang" "$tmp/games.json"
    open_window "$lang"
    # Board 20, which has puzzles too.
    printf '%s\n' 'send tolvane-u {[lindex [lsearch -all -inline -glob [winfo children .] .record*] end].frame.boards.b20 invoke}' 'exit 0' >"$tmp/board.tcl"
    timeout 20 wish "$tmp/board.tcl"
    sleep 0.5
    import -window root "$out"
    stop
    ;;
esac
