#!/usr/bin/env bash
# Fuzzes the knowledge file reader, the preferences and locale readers and the tool's line
# parser with libFuzzer (clang), each for a bounded time.
set -euo pipefail
build=${TOLVANE_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TOLVANE_FUZZ_SECONDS:-15}  # per target: the build and three runs stay near 90 s
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_UI=OFF -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF \
  -DTOLVANE_SANITIZE=address,undefined
cmake --build "$build" --target fuzz_knowledge_load fuzz_texts_load fuzz_solve_line

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() {  # target corpus dictionary
  mkdir -p "$work/$1"
  cp "tests/fuzz/$2"/* "$work/$1"/
  echo "--- $1"
  # Crash inputs land in the build folder, not in the sources.
  (cd "$build" && "./tests/fuzz/$1" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/tests/fuzz/$3" "$work/$1")
}
fuzz fuzz_knowledge_load corpus_knowledge knowledge.dict
fuzz fuzz_texts_load corpus_texts json.dict
fuzz fuzz_solve_line corpus_solve json.dict
