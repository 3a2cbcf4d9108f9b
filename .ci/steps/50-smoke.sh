#!/usr/bin/env bash
# The game as a user runs it: a development run in an empty directory, watched and closed from
# outside under a private Xvfb. A missing game fails here rather than passing as skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${TOLVANE_BUILD_DIR:-build}
cmake --build "$build" --target smoke_probe
game=$build/tolvane_ui/tolvane-u
if [[ ! -x "$game" ]]; then
    echo "the game is not built: $game" >&2
    exit 1
fi
bash tests/smoke/smoke_test.sh "$game" "$build/tests/smoke_probe" locales
