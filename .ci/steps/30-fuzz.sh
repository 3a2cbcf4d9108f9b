#!/usr/bin/env bash
# Fuzzes the knowledge file reader with libFuzzer (clang) for a bounded time.
set -euo pipefail
build=${TOLVANE_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TOLVANE_FUZZ_SECONDS:-30}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_UI=OFF -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF \
  -DTOLVANE_SANITIZE=address,undefined
cmake --build "$build" --target fuzz_knowledge_load

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus_knowledge/* "$corpus"/
# Crash inputs land in the build folder, not in the sources.
cd "$build"
./knowledge/fuzz_knowledge_load -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -dict=../tests/fuzz/knowledge.dict "$corpus"
