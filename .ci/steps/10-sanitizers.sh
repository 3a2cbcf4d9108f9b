#!/usr/bin/env bash
# Every test once under AddressSanitizer + UBSan; the threaded tests (label "threads") under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh

# Built already when .ci/run started them beside scripts/test; then these builds find nothing to do.
build_asan_tree build-asan
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  tolvane_ctest asan "${TOLVANE_HEADLESS[@]}" \
  ctest --test-dir build-asan --output-on-failure -j"$TOLVANE_CTEST_JOBS" -LE nosan

build_tsan_tree build-tsan
# TSan's shadow memory needs the classic address-space layout on some kernels.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  tolvane_ctest tsan "${TOLVANE_HEADLESS[@]}" "${norandom[@]}" \
  ctest --test-dir build-tsan --output-on-failure -j"$TOLVANE_CTEST_JOBS" -L threads
