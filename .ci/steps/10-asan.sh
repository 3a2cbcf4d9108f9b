#!/usr/bin/env bash
# Every test once under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh

# Built already when .ci/run started it beside scripts/test; then this build finds nothing to do.
build_asan_tree build-asan
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  tolvane_ctest asan "${TOLVANE_HEADLESS[@]}" \
  ctest --test-dir build-asan --output-on-failure -j"$TOLVANE_CTEST_JOBS" -LE nosan
