#!/bin/sh
# tolvane-engine puzzle and puzzle-check: one output line per input line, errors included; a
# seed gives the same puzzle every time, and its winning moves are what puzzle-check accepts.
set -eu
tool="$1"
out=$(printf '%s\n' \
    '{"grid": 20, "grade": 3, "seed": 7}' \
    '{"grid": 100, "grade": 1, "seed": 18446744073709551615}' \
    '{"grid": 25, "grade": 1, "seed": 1}' \
    '{"grid": 20, "grade": 4, "seed": 1}' \
    '{"grid": 20, "grade": 1, "seed": -1}' \
    '{"grid": 20, "grade": 1}' \
    'not json' \
    | "$tool" puzzle)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 7 ] || { echo "line count: $out"; exit 1; }
line 1 | grep -q '^{"grid":20,"moves":\[[0-9,]*\],"grade":3,"winning_moves":\[[0-9,]*\]}$' || { echo "puzzle: $out"; exit 1; }
line 2 | grep -q '^{"grid":100,"moves":\[[0-9,]*\],"grade":1,' || { echo "largest seed: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 3,7p | grep -c '^{"error":"')" -eq 5 ] || { echo "errors: $out"; exit 1; }
[ "$(echo '{"grid": 20, "grade": 3, "seed": 7}' | "$tool" puzzle)" = "$(line 1)" ] || { echo "not the same for a seed"; exit 1; }

# The puzzle's position with each of its winning moves, and with a move that does not win.
moves=$(line 1 | sed 's/.*"moves":\(\[[^]]*\]\).*/\1/')
first=$(line 1 | sed 's/.*"winning_moves":\[\([0-9]*\).*/\1/')
checked=$(printf '%s\n' \
    "{\"grid\": 20, \"moves\": $moves, \"answer\": $first, \"who\": \"me\"}" \
    "{\"grid\": 20, \"moves\": $moves, \"answer\": 1}" \
    "{\"grid\": 20, \"moves\": $moves, \"answer\": 400}" \
    '{"grid": 20, "moves": [3], "answer": 2}' \
    '{"grid": 20, "moves": [2]}' \
    | "$tool" puzzle-check)
cline() { printf '%s\n' "$checked" | sed -n "$1p"; }
cline 1 | grep -q "^{\"grid\":20,\"moves\":$(printf '%s' "$moves" | sed 's/\[/\\[/;s/\]/\\]/'),\"answer\":$first,\"who\":\"me\",\"legal\":true,\"wins\":true,\"winning_moves\":\[" || { echo "check: $checked"; exit 1; }
cline 2 | grep -q '"legal":true,"wins":false,' || { echo "1 wins: $checked"; exit 1; }
cline 3 | grep -q '"legal":false,"wins":false,' || { echo "off the board: $checked"; exit 1; }
[ "$(printf '%s\n' "$checked" | sed -n 4,5p | grep -c '^{"error":"')" -eq 2 ] || { echo "check errors: $checked"; exit 1; }
for command in puzzle puzzle-check; do
    if "$tool" $command extra </dev/null 2>/dev/null; then echo "$command accepted an argument"; exit 1; fi
done
echo ok
