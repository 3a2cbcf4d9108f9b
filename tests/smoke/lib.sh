# shellcheck shell=bash
# Shared helpers for the scripts that run the game as a separate process under a private Xvfb.
# Source it; set PROBE to the smoke_probe executable first. Every started process is stopped by
# its own pid in smoke_cleanup.

# A first start follows the desktop's language: the game here starts in French, whatever the
# language of the machine the tests run on.
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8

SMOKE_XVFB_PID=""
SMOKE_GAME_PID=""
SMOKE_FAILURES=0

smoke_log() { printf '%s\n' "$*"; }
smoke_fail() {
    printf 'FAIL: %s\n' "$*" >&2
    SMOKE_FAILURES=$((SMOKE_FAILURES + 1))
}
smoke_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# smoke_start_xvfb DIR [SCREEN [XVFB_OPTION...]]: starts Xvfb on a free display of its own
# choosing (screen 1920x1080x24 unless given) and exports DISPLAY for it.
smoke_start_xvfb() {
    local dir=$1 screen=${2:-1920x1080x24}
    shift $(($# > 1 ? 2 : 1))
    : >"$dir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "$screen" "$@" -nolisten tcp 3>"$dir/xvfb.display" \
        >"$dir/xvfb.log" 2>&1 &
    SMOKE_XVFB_PID=$!
    local i
    for ((i = 0; i < 200; i++)); do
        if [[ -s "$dir/xvfb.display" ]]; then
            DISPLAY=":$(tr -d '[:space:]' <"$dir/xvfb.display")"
            export DISPLAY
            return 0
        fi
        kill -0 "$SMOKE_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
}

smoke_cleanup() {
    if [[ -n "$SMOKE_GAME_PID" ]] && kill -0 "$SMOKE_GAME_PID" 2>/dev/null; then
        kill -KILL "$SMOKE_GAME_PID" 2>/dev/null || true
        wait "$SMOKE_GAME_PID" 2>/dev/null || true
    fi
    SMOKE_GAME_PID=""
    if [[ -n "$SMOKE_XVFB_PID" ]] && kill -0 "$SMOKE_XVFB_PID" 2>/dev/null; then
        kill -TERM "$SMOKE_XVFB_PID" 2>/dev/null || true
        wait "$SMOKE_XVFB_PID" 2>/dev/null || true
    fi
    SMOKE_XVFB_PID=""
}

# smoke_start_game EXE WORKDIR LOGPREFIX: starts the game with WORKDIR as its current directory,
# standard output and error in LOGPREFIX.out / LOGPREFIX.err; sets SMOKE_GAME_PID and
# SMOKE_GAME_START_MS.
smoke_start_game() {
    local exe=$1 workdir=$2 logs=$3
    SMOKE_GAME_START_MS=$(smoke_now_ms)
    (cd "$workdir" && exec "$exe") >"$logs.out" 2>"$logs.err" &
    SMOKE_GAME_PID=$!
}

# smoke_wait_window TITLE LIMIT_MS: prints the window id once a viewable top-level with exactly
# that title exists, counting LIMIT_MS from the game's start.
smoke_wait_window() {
    local title=$1 limit=$2
    local left=$((limit - ($(smoke_now_ms) - SMOKE_GAME_START_MS)))
    ((left < 0)) && left=0
    "$PROBE" wait-window "$title" "$left"
}

# smoke_wait_exit LIMIT_MS: waits for the game to end; sets SMOKE_EXIT_STATUS to its exit status,
# or to "timeout". Not for a subshell: only this shell can collect its child's status.
smoke_wait_exit() {
    local limit=$1 start
    start=$(smoke_now_ms)
    SMOKE_EXIT_STATUS=timeout
    while kill -0 "$SMOKE_GAME_PID" 2>/dev/null; do
        (($(smoke_now_ms) - start > limit)) && return 0
        sleep 0.05
    done
    SMOKE_EXIT_STATUS=0
    wait "$SMOKE_GAME_PID" || SMOKE_EXIT_STATUS=$?
    SMOKE_GAME_PID=""
}

# smoke_close_and_wait WINDOW LIMIT_MS WHAT: closes the window as a window manager does and
# checks the game ends with status 0 within LIMIT_MS.
smoke_close_and_wait() {
    local win=$1 limit=$2 what=$3 t0 status
    t0=$(smoke_now_ms)
    if ! "$PROBE" close "$win"; then
        smoke_fail "$what: could not send WM_DELETE_WINDOW"
        return 1
    fi
    smoke_wait_exit "$limit"
    status=$SMOKE_EXIT_STATUS
    smoke_log "$what: ended with status $status after $(($(smoke_now_ms) - t0)) ms"
    if [[ "$status" == timeout ]]; then
        smoke_fail "$what: still running ${limit} ms after the close request"
        return 1
    fi
    if [[ "$status" != 0 ]]; then
        smoke_fail "$what: exit status $status"
        return 1
    fi
    return 0
}

# smoke_has_keys FILE KEY...: true when the knowledge file parses and holds every key.
smoke_has_keys() {
    local file=$1
    shift
    [[ -f "$file" ]] || return 1
    local keys
    keys=$("$PROBE" knowledge-keys "$file" 2>/dev/null) || return 1
    local k
    for k in "$@"; do
        grep -qxF -- "$k" <<<"$keys" || return 1
    done
    return 0
}

# smoke_only_window TITLE WHAT: fails when any other titled window is on screen, such as a message
# box the user would have to answer (a missing-texts warning, a background error).
smoke_only_window() {
    local title=$1 what=$2 others
    others=$("$PROBE" titles | cut -d' ' -f2- | grep -vxF -- "$title")
    [[ -z "$others" ]] || smoke_fail "$what: unexpected window(s): $(tr '\n' ';' <<<"$others")"
}

# smoke_quiet_stderr LOGPREFIX WHAT: the game reports background errors on standard error.
smoke_quiet_stderr() {
    local logs=$1 what=$2
    [[ ! -s "$logs.err" ]] || smoke_fail "$what: standard error: $(head -c 400 "$logs.err")"
}

smoke_show_logs() {
    local logs=$1
    echo "--- $logs.out" >&2
    cat "$logs.out" >&2 2>/dev/null || true
    echo "--- $logs.err" >&2
    cat "$logs.err" >&2 2>/dev/null || true
}
