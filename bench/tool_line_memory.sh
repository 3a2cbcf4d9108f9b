#!/usr/bin/env bash
# Peak memory of the tool's line-reading commands on one long line, each run as a process of its
# own: a JSON array of COUNT numbers (10^8 by default, a line of 200 MB), then a legal line.
#   bench/tool_line_memory.sh TOOL [COUNT]
set -euo pipefail
tool=${1:?tolvane-engine executable}
count=${2:-100000000}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-line.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/in" "$count" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write('{"grid": 20, "moves": [')
    chunk = ",".join(["1"] * 1_000_000)
    for i in range(count // 1_000_000):
        f.write(("," if i else "") + chunk)
    rest = count % 1_000_000
    if rest:
        f.write(("," if count >= 1_000_000 else "") + ",".join(["1"] * rest))
    f.write(']}\n{"grid": 20, "moves": [2, 1, 19]}\n')
PY
line_mb=$(( $(head -1 "$tmp/in" | wc -c) / 1000000 ))
for command in solve review; do
    /usr/bin/time -f '%e %M' -o "$tmp/time" "$tool" "$command" <"$tmp/in" >"$tmp/out"
    read -r secs rss_kb <"$tmp/time"
    printf '%-7s line of %s MB: peak %s MB (%s x the line), %s s; first answer %s\n' \
        "$command" "$line_mb" "$((rss_kb / 1024))" \
        "$(awk -v r="$rss_kb" -v l="$line_mb" 'BEGIN { printf "%.2f", r / 1024 / l }')" \
        "$secs" "$(head -1 "$tmp/out" | cut -c1-60)"
done
