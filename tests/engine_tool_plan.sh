#!/bin/sh
# tolvane-engine plan: the input's members, then the value, the move and the pairs; one output
# line per input line, errors included.
set -eu
tool="$1"
out=$(printf '%s\n' \
    '{"grid": 20, "moves": [], "name": "x"}' \
    '{"grid": 20, "moves": [4]}' \
    '{"grid": 20, "moves": [14, 7]}' \
    '{"grid": 20, "moves": [2, 1]}' \
    '{"grid": 20, "moves": [2, 1, 19]}' \
    '{"grid": 20, "moves": [8], "pairs": 3, "value": 1}' \
    '{"grid": 20, "moves": [3]}' \
    'not json' \
    '{"grid": 101, "moves": []}' \
    | "$tool" plan)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
check() { [ "$(line "$1")" = "$2" ] || { echo "line $1: $out"; exit 1; }; }
# Won: the move is in no pair; lost: the most resisting move, answered by its partner.
check 1 '{"grid":20,"moves":[],"name":"x","value":"win","move":2,"pairs":[[3,15],[4,20],[5,10],[6,12],[7,14],[8,16],[9,18]]}'
check 2 '{"grid":20,"moves":[4],"value":"lose","move":8,"pairs":[[2,6],[3,12],[5,15],[7,14],[8,16],[9,18],[10,20]]}'
# Only 1 is left, the answer to 1, a finished game: nothing to pair.
check 3 '{"grid":20,"moves":[14,7],"value":"lose","move":1,"pairs":[]}'
check 4 '{"grid":20,"moves":[2,1],"value":"win","move":11,"pairs":[]}'
check 5 '{"grid":20,"moves":[2,1,19],"value":"lose","move":null,"pairs":[]}'
# Members of the input with the answer's names are replaced, the answer's order kept.
line 6 | grep -q '^{"grid":20,"moves":\[8\],"value":"lose","move":[0-9]*,"pairs":\[\[' || { echo "replaced: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 7,9p | grep -c '^{"error":"')" -eq 3 ] || { echo "errors: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 9 ] || { echo "line count: $out"; exit 1; }
if "$tool" plan extra </dev/null 2>/dev/null; then echo "accepted an argument"; exit 1; fi
echo ok
