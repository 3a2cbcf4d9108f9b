#!/usr/bin/env bash
# The game started with a "locales" folder that holds only a help page: the "Warning" box comes
# first, on its own, and the main window (with the built-in title) only once it is closed.
#
#   ui_startup_warning.sh GAME PROBE LOCALES_DIR
#
# Exit status 77 means skipped (no Xvfb).
set -uo pipefail

game=${1:?game}
PROBE=${2:?smoke_probe}
locales=${3:?locales dir}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=smoke/lib.sh
source "$here/smoke/lib.sh"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-warning.XXXXXX")
trap 'smoke_cleanup; rm -rf "$tmp"' EXIT
run="$tmp/run"
mkdir -p "$run/locales"
cp "$game" "$run/tolvane-u"
cp "$locales/help_fr.html" "$run/locales/"
smoke_start_xvfb "$tmp" || exit 1

smoke_start_game "$run/tolvane-u" "$run" "$tmp/game"
if ! warning=$(smoke_wait_window "Warning" 10000); then
    smoke_fail "no \"Warning\" box"
    smoke_show_logs "$tmp/game"
    exit 1
fi
# The main window waits behind the box.
if "$PROBE" wait-window "Tolvane-U" 300 >/dev/null 2>&1; then
    smoke_fail "the main window is shown before the warning is closed"
fi
"$PROBE" close "$warning" || smoke_fail "could not close the warning"
SMOKE_GAME_START_MS=$(smoke_now_ms)
if win=$(smoke_wait_window "Tolvane-U" 10000); then
    smoke_close_and_wait "$win" 10000 "built-in texts" || true
else
    smoke_fail "no main window after the warning"
fi
[[ $SMOKE_FAILURES -eq 0 ]] || { smoke_show_logs "$tmp/game"; exit 1; }
echo "warning shown before the main window"
