#!/usr/bin/env bash
# Every test once under AddressSanitizer + UBSan; the threaded tests (label "threads")
# under ThreadSanitizer.
set -euo pipefail
run=()
if [[ -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a -s "-screen 0 1920x1080x24"); fi
# -O1 -g1: what the sanitizers need for their reports, and a third quicker to compile than -O2 -g.
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
        -DTOLVANE_WERROR=ON -DTOLVANE_BUILD_BENCH=OFF)

cmake -S . -B build-asan "${common[@]}" -DTOLVANE_SANITIZE=address,undefined
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  "${run[@]}" ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE nosan

cmake -S . -B build-tsan "${common[@]}" -DTOLVANE_SANITIZE=thread
cmake --build build-tsan -j"$(nproc)" --target threaded_tests
# TSan's shadow memory needs the classic address-space layout on some kernels.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "${run[@]}" "${norandom[@]}" ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L threads
