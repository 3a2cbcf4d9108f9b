#!/bin/sh
# tolvane-engine solve: one output line per input line, errors included, and exit code 0.
set -eu
tool="$1"
out=$(printf '%s\n' \
    '{"grid": 20, "moves": [14, 7]}' \
    'not json' \
    '{"grid": 20, "moves": [3]}' \
    '{"grid": 20, "moves": [4, 4]}' \
    '{"grid": 20, "moves": [4, 0]}' \
    '{"grid": 20, "moves": [4, 21]}' \
    '{"grid": 1, "moves": []}' \
    '{"grid": 20}' \
    '[20, [4]]' \
    '{"grid": 20, "moves": [2, 1, 19]}' \
    '{"grid": 20, "moves": [2, 1]}' \
    '{"grid": 20, "moves": [4]}' \
    | "$tool" solve)
literal='{"grid":20,"moves":[14,7],"move":1,"score":-0.9,"best_moves":[],"estimate":2,"legal":[1],"tree":[],"finished":false}'
expected='{"grid":20,"moves":[14,7],"move":1,"score":-0.9,"best_moves":[],"estimate":2,"legal":[1],"tree":[],"finished":false,"value":"lose","winning_moves":[],"decisions":null}'
[ "$(printf '%s\n' "$out" | sed -n 1p)" = "$expected" ] || { echo "first line: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 12 ] || { echo "line count: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 2,9p | grep -c '^{"error":"')" -eq 8 ] || { echo "errors: $out"; exit 1; }
finished='{"grid":20,"moves":[2,1,19],"move":null,"score":-1.0,"best_moves":[],"estimate":1,"legal":[],"tree":[],"finished":true,"value":"lose","winning_moves":[],"decisions":null}'
[ "$(printf '%s\n' "$out" | sed -n 10p)" = "$finished" ] || { echo "finished: $out"; exit 1; }
printf '%s\n' "$out" | sed -n 11p | grep -q '"score":1.0,"best_moves":\[19,17,13,11\].*"value":"win","winning_moves":\[11,13,17,19\],"decisions":null}$' || { echo "answer to 1: $out"; exit 1; }
# A lost position: the computer draws among the moves that leave the opponent the most expected
# decisions, 5.5 after 8 or 16 (a plain expectimax over the rules).
lost=$(printf '%s\n' "$out" | sed -n 12p)
printf '%s\n' "$lost" | grep -Eq '"move":(8|16),"score":-1.0,"best_moves":\[8,16\],' || { echo "lost: $lost"; exit 1; }
printf '%s\n' "$lost" | grep -q '"value":"lose",.*"decisions":5.5}$' || { echo "decisions: $lost"; exit 1; }
# The reference engine gives the same deterministic answer, without the exact value.
[ "$(echo '{"grid": 20, "moves": [14, 7]}' | "$tool" solve --literal)" = "$literal" ] || exit 1
# Unknown options are refused.
if "$tool" solve --fast </dev/null 2>/dev/null; then echo "accepted --fast"; exit 1; fi
echo ok
