#!/usr/bin/env bash
# Runs test cases on a private Xvfb of a given size and density, so that the keyboard focus,
# the pointer and the screen are theirs alone: the desktop tests of the main window, and the
# cases registered OWN_DISPLAY (tests/CMakeLists.txt).
#
#   ui_desktop.sh TEST_PROGRAM WIDTHxHEIGHT DPI [GTEST_FILTER]
#
# Exit status 77 means skipped (no Xvfb or xdotool).
set -uo pipefail

program=$1 size=$2 dpi=$3 filter=${4:-*}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=smoke/lib.sh
source "$here/smoke/lib.sh"

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-desktop.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT
smoke_start_xvfb "$tmp" "${size}x24" -dpi "$dpi" || exit 1
echo "display $DISPLAY: ${size} at ${dpi} dpi"

TOLVANE_PRIVATE_DISPLAY=1 "$program" --gtest_filter="$filter"
