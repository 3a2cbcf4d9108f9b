#!/usr/bin/env bash
# Fuzzes the knowledge file reader, the preferences and locale readers and the tool's line
# parser with libFuzzer, each for a bounded time. The targets come from the ASan tree of
# 10-sanitizers.sh (configured here too, for a run of this step alone).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh
build=${TOLVANE_FUZZ_BUILD_DIR:-build-asan}
seconds=${TOLVANE_FUZZ_SECONDS:-15}  # per target
configure_asan_tree "$build"
cmake --build "$build" --target fuzz_knowledge_load fuzz_texts_load fuzz_solve_line

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() {  # target corpus dictionary
  mkdir -p "$work/$1"
  cp "tests/fuzz/$2"/* "$work/$1"/
  # Crash inputs land in the build folder, not in the sources.
  (cd "$build" && "./tests/fuzz/$1" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/tests/fuzz/$3" "$work/$1") \
    >"$work/$1.log" 2>&1
}
# The three side by side (each fuzzer runs on one core), their reports one after the other.
pids=()
fuzz fuzz_knowledge_load corpus_knowledge knowledge.dict & pids+=($!)
fuzz fuzz_texts_load corpus_texts json.dict & pids+=($!)
fuzz fuzz_solve_line corpus_solve json.dict & pids+=($!)
status=0
targets=(fuzz_knowledge_load fuzz_texts_load fuzz_solve_line)
for i in 0 1 2; do
  echo "--- ${targets[$i]}"
  if wait "${pids[$i]}"; then
    tail -n 15 "$work/${targets[$i]}.log"
  else
    cat "$work/${targets[$i]}.log"
    status=1
  fi
done
exit "$status"
