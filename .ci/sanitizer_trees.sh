# shellcheck shell=bash
# The sanitizer trees' settings, shared by 10-sanitizers.sh and 30-fuzz.sh; needs
# scripts/build_lib.sh sourced first.
#
# They are clang's: GCC 12 took two to three times as long to compile with the sanitizers'
# checks (the largest test file 62 s against 26 s), and clang's ASan tree also gives the
# libFuzzer targets, which GCC cannot build. Every landing is still built by GCC, in the plain
# tree. -O1 -g1: what the sanitizers need for their reports. The controller, the windows, the
# tool's commands and the test programs' own files at -O0 (TOLVANE_QUICK_FLAGS and
# TOLVANE_TEST_FLAGS): no test waits on their speed, and -O1 with the checks took them two to
# three times as long to compile.
SANITIZER_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                  -DTOLVANE_QUICK_FLAGS=-O0 -DTOLVANE_TEST_FLAGS=-O0
                  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                  -DTOLVANE_WERROR=ON -DTOLVANE_BUILD_BENCH=OFF "${TOLVANE_LAUNCHER[@]}")

# configure_asan_tree DIR, build_asan_tree DIR: every test and the libFuzzer targets, with
# AddressSanitizer + UBSan.
configure_asan_tree() {
    cmake -S . -B "$1" "${SANITIZER_COMMON[@]}" -DTOLVANE_SANITIZE=address,undefined -DTOLVANE_FUZZ=ON
}
build_asan_tree() {
    configure_asan_tree "$1"
    cmake --build "$1" -j"$(nproc)"
}
# build_tsan_tree DIR: the threaded tests (label "threads") with ThreadSanitizer.
build_tsan_tree() {
    cmake -S . -B "$1" "${SANITIZER_COMMON[@]}" -DTOLVANE_SANITIZE=thread
    cmake --build "$1" -j"$(nproc)" --target threaded_tests
}
