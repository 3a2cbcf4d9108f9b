#!/usr/bin/env bash
# Every test once under AddressSanitizer + UBSan; the threaded tests (label "threads") under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh

cmake -S . -B build-asan "${SANITIZER_COMMON[@]}" -DTOLVANE_SANITIZE=address,undefined
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  tolvane_ctest asan "${TOLVANE_HEADLESS[@]}" \
  ctest --test-dir build-asan --output-on-failure -j"$TOLVANE_CTEST_JOBS" -LE nosan

cmake -S . -B build-tsan "${SANITIZER_COMMON[@]}" -DTOLVANE_SANITIZE=thread
cmake --build build-tsan -j"$(nproc)" --target threaded_tests
# TSan's shadow memory needs the classic address-space layout on some kernels.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  tolvane_ctest tsan "${TOLVANE_HEADLESS[@]}" "${norandom[@]}" \
  ctest --test-dir build-tsan --output-on-failure -j"$TOLVANE_CTEST_JOBS" -L threads
