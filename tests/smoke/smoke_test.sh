#!/usr/bin/env bash
# End-to-end check of the game as a user runs it: a development run in an empty directory of its
# own, on a private Xvfb, watched and closed from outside.
#
#   smoke_test.sh GAME PROBE [LOCALES_DIR]
#
# GAME is the built tolvane-u, PROBE the built smoke_probe. The locale files are taken from
# beside GAME, else from LOCALES_DIR. Exit status 77 means skipped (no game built, no Xvfb).
set -uo pipefail

game=${1:-}
PROBE=${2:-}
locales_fallback=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

if [[ -z "$game" || ! -x "$game" ]]; then
    echo "SKIP: the game is not built (${game:-no path given})"
    exit 77
fi
if [[ -z "$PROBE" || ! -x "$PROBE" ]]; then
    echo "smoke_probe not found: ${PROBE:-no path given}" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi

locales="$(dirname "$game")/locales"
[[ -f "$locales/fr.json" ]] || locales=$locales_fallback
if [[ -z "$locales" || ! -f "$locales/fr.json" ]]; then
    echo "no locales/fr.json beside the game or in '${locales_fallback}'" >&2
    exit 1
fi

# How long the window may take to appear, and how long closing may take: the analyser waits up to
# 2 s for its thread, then saves; the extra second is room for that save on a busy machine.
WINDOW_LIMIT_MS=${SMOKE_WINDOW_LIMIT_MS:-2000}
CLOSE_LIMIT_MS=${SMOKE_CLOSE_LIMIT_MS:-4000}
# The analyser studies 2, 4, ..., 20 on board 20 first, in well under these seconds.
LEARN_MIN_S=${SMOKE_LEARN_MIN_S:-3}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-smoke.XXXXXX")
keep_tmp=${SMOKE_KEEP_TMP:-}
finish() {
    smoke_cleanup
    if [[ -z "$keep_tmp" && $SMOKE_FAILURES -eq 0 ]]; then rm -rf "$tmp"; else echo "kept $tmp"; fi
}
trap finish EXIT

run="$tmp/run"
mkdir -p "$run" "$tmp/logs"
cp "$game" "$run/tolvane-u"
cp -r "$locales" "$run/locales"
title=$("$PROBE" json-get "$run/locales/fr.json" app.title) || exit 1
smoke_log "game: $game"
smoke_log "expected title: $title"

smoke_start_xvfb "$tmp" || exit 1
smoke_log "display: $DISPLAY"

kfile="$run/knowledge/sequences_20.json"
opening=(2 4 6 8 10 12 14 16 18 20)

# --- first start: empty directory, the analyser learns the openings of board 20 ---
logs="$tmp/logs/first"
smoke_start_game "$run/tolvane-u" "$run" "$logs"
if ! win=$(smoke_wait_window "$title" "$WINDOW_LIMIT_MS"); then
    smoke_fail "first start: no window titled \"$title\" within $WINDOW_LIMIT_MS ms"
    smoke_show_logs "$logs"
    exit 1
fi
smoke_log "first start: window $win after $(($(smoke_now_ms) - SMOKE_GAME_START_MS)) ms"

# Free mode saves at most once a minute: within these seconds nothing of the openings reaches
# the disk, and the close must save them all.
learn_start=$(smoke_now_ms)
while (($(smoke_now_ms) - learn_start < LEARN_MIN_S * 1000)); do
    if ! kill -0 "$SMOKE_GAME_PID" 2>/dev/null; then
        smoke_fail "first start: the game ended on its own"
        smoke_show_logs "$logs"
        exit 1
    fi
    sleep 0.2
done
sleep 1
smoke_log "first start: learned for $(($(smoke_now_ms) - SMOKE_GAME_START_MS)) ms"
smoke_only_window "$title" "first start"

smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "first start" || smoke_show_logs "$logs"
smoke_quiet_stderr "$logs" "first start"

if [[ ! -f "$kfile" ]]; then
    smoke_fail "knowledge/sequences_20.json missing after the close"
    exit 1
fi
if ! keys=$("$PROBE" knowledge-keys "$kfile"); then
    smoke_fail "knowledge/sequences_20.json does not parse as a knowledge file"
    exit 1
fi
for k in "${opening[@]}"; do
    grep -qxF -- "$k" <<<"$keys" || smoke_fail "knowledge/sequences_20.json lacks the key \"$k\""
done
count=$(grep -c '' <<<"$keys")
smoke_log "stored on board 20: $count positions"
[[ -e "$kfile.tmp" ]] && smoke_fail "a stray sequences_20.json.tmp is left after a clean close"

# --- second start: the stored knowledge is read back and reported at once ---
logs="$tmp/logs/second"
smoke_start_game "$run/tolvane-u" "$run" "$logs"
if win=$(smoke_wait_window "$title" "$WINDOW_LIMIT_MS"); then
    expected="📚 Grille 20: $count séquences"
    # The line must reach the file while the game runs, not only when it ends.
    seen=""
    for ((i = 0; i < 40; i++)); do
        if grep -qxF -- "$expected" "$logs.out"; then
            seen=yes
            break
        fi
        sleep 0.05
    done
    [[ -n "$seen" ]] || smoke_fail "second start: no line \"$expected\" on standard output"
    smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "second start" || true
    smoke_quiet_stderr "$logs" "second start"
else
    smoke_fail "second start: no window within $WINDOW_LIMIT_MS ms"
fi
[[ $SMOKE_FAILURES -eq 0 ]] || smoke_show_logs "$logs"

# --- third start: damaged knowledge and preferences files must not keep the game from starting ---
logs="$tmp/logs/damaged"
printf '{"grid_size": 20, "sequences": {"2": ' >"$kfile"
printf '{"language": "fr", "player_name": ' >"$run/tolvane_preferences.json"
prefs_before=$(cat "$run/tolvane_preferences.json")
smoke_start_game "$run/tolvane-u" "$run" "$logs"
if win=$(smoke_wait_window "$title" "$WINDOW_LIMIT_MS"); then
    smoke_log "damaged files: window $win after $(($(smoke_now_ms) - SMOKE_GAME_START_MS)) ms"
    sleep 2
    smoke_only_window "$title" "damaged files"
    grep -qF -- "⚠️  Erreur chargement grille 20:" "$logs.out" ||
        smoke_fail "damaged files: the damaged knowledge file was not reported"
    smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "damaged files" || true
    smoke_quiet_stderr "$logs" "damaged files"
    # The board relearned something, so the close replaced the damaged file by a sound one.
    "$PROBE" knowledge-keys "$kfile" >/dev/null ||
        smoke_fail "damaged files: sequences_20.json still unreadable after the close"
    [[ "$(cat "$run/tolvane_preferences.json")" == "$prefs_before" ]] ||
        smoke_fail "damaged files: the preferences file changed without a save being asked for"
else
    smoke_fail "damaged files: no window within $WINDOW_LIMIT_MS ms"
    "$PROBE" titles >&2 || true
fi
[[ $SMOKE_FAILURES -eq 0 ]] || smoke_show_logs "$logs"

# --- signals: an interrupt, a termination or a logout saves like a close and ends with status 0 ---
for sig in TERM INT HUP; do
    srun="$tmp/run-$sig"
    mkdir -p "$srun"
    cp "$game" "$srun/tolvane-u"
    cp -r "$locales" "$srun/locales"
    logs="$tmp/logs/sig$sig"
    smoke_start_game "$srun/tolvane-u" "$srun" "$logs"
    if smoke_wait_window "$title" "$WINDOW_LIMIT_MS" >/dev/null; then
        sleep "$LEARN_MIN_S"
        t0=$(smoke_now_ms)
        kill -s "$sig" "$SMOKE_GAME_PID"
        smoke_wait_exit "$CLOSE_LIMIT_MS"
        smoke_log "SIG$sig: ended with status $SMOKE_EXIT_STATUS after $(($(smoke_now_ms) - t0)) ms"
        [[ "$SMOKE_EXIT_STATUS" == 0 ]] || smoke_fail "SIG$sig: exit status $SMOKE_EXIT_STATUS"
        smoke_has_keys "$srun/knowledge/sequences_20.json" "${opening[@]}" ||
            smoke_fail "SIG$sig: the openings learned before the signal are not all on disk"
        smoke_quiet_stderr "$logs" "SIG$sig"
    else
        smoke_fail "SIG$sig: no window within $WINDOW_LIMIT_MS ms"
    fi
    [[ $SMOKE_FAILURES -eq 0 ]] || smoke_show_logs "$logs"
done

if [[ $SMOKE_FAILURES -ne 0 ]]; then
    echo "smoke test: $SMOKE_FAILURES failure(s)" >&2
    exit 1
fi
echo "smoke test passed"
