# shellcheck shell=bash
# The sanitizer trees' settings, shared by 10-sanitizers.sh and 30-fuzz.sh; needs
# scripts/build_lib.sh sourced first.

# -O1 -g1: what the sanitizers need for their reports, and a third quicker to compile than -O2 -g.
SANITIZER_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                  -DTOLVANE_WERROR=ON -DTOLVANE_BUILD_BENCH=OFF "${TOLVANE_LAUNCHER[@]}")

# configure_asan_tree DIR: AddressSanitizer + UBSan for every test; with clang, the fuzz targets
# too (their libraries then also carry the fuzzer's coverage hooks, which the tests ignore).
configure_asan_tree() {
    local compiler=()
    if command -v clang++ >/dev/null; then
        compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTOLVANE_FUZZ=ON)
    fi
    cmake -S . -B "$1" "${SANITIZER_COMMON[@]}" "${compiler[@]}" -DTOLVANE_SANITIZE=address,undefined
}
