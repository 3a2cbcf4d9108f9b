#!/bin/sh
# tolvane-engine review, and solve with a level: one output line per input line, errors included.
set -eu
tool="$1"
out=$(printf '%s\n' \
    '{"grid": 20, "moves": [14, 1, 11], "name": "x"}' \
    '{"grid": 20, "moves": []}' \
    '{"grid": 20, "moves": [3]}' \
    'not json' \
    | "$tool" review)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
expected='{"grid":20,"moves":[14,1,11],"name":"x","marks":[{"move":14,"mark":"gave_away","winning":[2,4,6,8,10,12,16,18,20]},{"move":1,"mark":"gave_away","winning":[2,7]},{"move":11,"mark":"kept","winning":[11,13,17,19]}],"first_mistakes":{"first":0,"second":1}}'
[ "$(line 1)" = "$expected" ] || { echo "review: $out"; exit 1; }
[ "$(line 2)" = '{"grid":20,"moves":[],"marks":[],"first_mistakes":{"first":null,"second":null}}' ] || { echo "empty game: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 3,4p | grep -c '^{"error":"')" -eq 2 ] || { echo "errors: $out"; exit 1; }
if "$tool" review extra </dev/null 2>/dev/null; then echo "accepted an argument"; exit 1; fi

# solve with a level names it and plays a legal move; a level outside 1..4 is refused.
out=$(printf '%s\n' \
    '{"grid": 20, "moves": [2], "level": 1}' \
    '{"grid": 20, "moves": [2], "level": 5}' \
    '{"grid": 20, "moves": [2], "level": "2"}' \
    | "$tool" solve)
line 1 | grep -q '^{"grid":20,"moves":\[2\],"level":1,"move":\(1\|4\|6\|8\|10\|12\|14\|16\|18\|20\),' || { echo "level 1: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | sed -n 2,3p | grep -c '^{"error":"\\"level\\" must be')" -eq 2 ] || { echo "bad levels: $out"; exit 1; }
# Without a level the answer carries no level member.
echo '{"grid": 20, "moves": [2]}' | "$tool" solve | grep -vq '"level"' || exit 1
echo ok
