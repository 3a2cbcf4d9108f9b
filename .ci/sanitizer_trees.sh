# shellcheck shell=bash
# The sanitizer trees' settings, shared by 10-sanitizers.sh and 30-fuzz.sh; needs
# scripts/build_lib.sh sourced first.

# -O1 -g1: what the sanitizers need for their reports, and a third quicker to compile than -O2 -g.
SANITIZER_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                  -DTOLVANE_WERROR=ON -DTOLVANE_BUILD_BENCH=OFF "${TOLVANE_LAUNCHER[@]}")

# configure_fuzz_tree DIR: the libFuzzer targets with AddressSanitizer + UBSan, built by clang,
# and only what they need. They do not come from the ASan tree of every test: that tree is
# GCC's, as every landing is checked with GCC, and clang 14 refuses some of the C++20 that
# GCC 12 takes (a lambda capturing a structured binding).
configure_fuzz_tree() {
    cmake -S . -B "$1" "${SANITIZER_COMMON[@]}" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_UI=OFF \
        -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_SANITIZE=address,undefined
}
