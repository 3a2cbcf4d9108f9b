# shellcheck shell=bash
# Shared by scripts/test and .ci/steps: every build through the compiler cache, and every test
# run checked for skips. Source it from the repository's root.

# The compiler cache, when installed: its folder stays outside the clone (ccache's own,
# ~/.cache/ccache, unless CCACHE_DIR names another), so that later runs and other clones on the
# machine profit. Paths below the clone are hashed relative to it, and the build folder's own
# path not at all, so a clone elsewhere finds what an earlier one compiled.
TOLVANE_LAUNCHER=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    # What it needs to cache the files compiled with a precompiled header (cmake/precompiled.cmake).
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
    # Clang's precompiled headers are hashed by the checksum beside them, which leaves out the
    # clone's paths (cmake/clang_pch_launcher.sh).
    export CCACHE_PCH_EXTSUM=${CCACHE_PCH_EXTSUM:-1}
    TOLVANE_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# LLVM's linker, when installed (CI installs it): it links the test programs several times
# quicker than the default one, which a run that compiles little spends most of its build in.
if command -v ld.lld >/dev/null; then
    TOLVANE_LAUNCHER+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi

# How many tests run at once: in CI twice the cores, as most of them wait on timers, windows and
# other processes more than they compute (on 2 cores the plain suite takes 52 s so, 89 s with 2).
TOLVANE_CTEST_JOBS=$(nproc)
if [[ "${CI:-}" == "true" ]]; then TOLVANE_CTEST_JOBS=$((2 * $(nproc))); fi

# Under Xvfb when there is no display.
TOLVANE_HEADLESS=()
if [[ -z "${DISPLAY:-}" ]]; then TOLVANE_HEADLESS=(xvfb-run -a -s "-screen 0 1920x1080x24"); fi

# tolvane_ctest BUILD_NAME COMMAND...: runs COMMAND (a ctest line, perhaps behind a wrapper),
# then fails when a test was reported skipped or disabled that tests/skips_by_design.txt does
# not allow for BUILD_NAME (plain, asan or tsan).
tolvane_ctest() {
    local build_name=$1
    shift
    local log status=0
    log=$(mktemp "${TMPDIR:-/tmp}/tolvane-ctest.XXXXXX")
    "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
    local name why allowed line unexpected=0
    # ctest's closing list: "The following tests did not run:", then "<tab>N - NAME (WHY)".
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]+[0-9]+\ -\ (.+)\ \(([A-Za-z ]+)\)$ ]] || continue
        name=${BASH_REMATCH[1]} why=${BASH_REMATCH[2]}
        allowed=$(awk -v name="$name" -v build="$build_name" '
            /^[[:space:]]*(#|$)/ { next }
            $1 == name { if (NF == 1) ok = 1; for (i = 2; i <= NF; i++) if ($i == build) ok = 1 }
            END { print ok ? "yes" : "no" }' tests/skips_by_design.txt)
        if [[ $allowed == yes ]]; then
            echo "skip by design ($build_name): $name ($why)"
        else
            echo "NOT A SKIP BY DESIGN ($build_name): $name ($why): see tests/skips_by_design.txt"
            unexpected=1
        fi
    done < <(sed -n '/^The following tests did not run:/,/^$/p' "$log")
    rm -f "$log"
    ((status == 0)) || return "$status"
    return "$unexpected"
}
