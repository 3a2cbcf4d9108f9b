# shellcheck shell=bash
# Shared by bench/record_window.sh and bench/record_faults.sh: an Xvfb of the given display and
# copies of the game with their data beside them. Source it after setting tmp.

# record_xvfb DISPLAY SCREEN: starts Xvfb (pid in xvfb) and exports DISPLAY and XAUTHORITY.
record_xvfb() {
    Xvfb "$1" -screen 0 "$2" -nolisten tcp -auth "$tmp/xauth" >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=$1 XAUTHORITY=$tmp/xauth
    touch "$tmp/xauth"
    xauth -f "$tmp/xauth" add "$1" . "$(mcookie)"
    sleep 1
}

# record_copy DIR BUILD LANG TIME: the game in DIR, board 20, its preferences and data beside it.
record_copy() {
    mkdir -p "$1"
    cp "$2/tolvane_ui/tolvane-u" "$1/"
    cp -r "$2/tolvane_ui/locales" "$1/"
    printf '{"language": "%s", "player_name": "Tester", "last_grid": 20, "last_time_budget": %s}' \
        "$3" "$4" >"$1/tolvane_preferences.json"
}
