#!/usr/bin/env bash
# Checks the installable application built in BUILD_DIR: the desktop entry and metainfo pass
# their validators, an install into a temporary prefix runs as a packaged run (resources from
# share/tolvane-u, user data in the XDG data home, nothing written under the prefix), and the
# .deb names its run-time packages and holds every installed file.
#
#   package_test.sh BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
here=$source_dir/tests/smoke
PROBE=$build/tests/smoke_probe
# shellcheck source=lib.sh
source "$here/lib.sh"

WINDOW_LIMIT_MS=${SMOKE_WINDOW_LIMIT_MS:-2000}
CLOSE_LIMIT_MS=${SMOKE_CLOSE_LIMIT_MS:-4000}
# Free mode saves at most once a minute: the file comes from the close after these seconds.
LEARN_S=${SMOKE_LEARN_S:-3}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-package.XXXXXX")
# A second copy of the game runs beside SMOKE_GAME_PID in the two-copies check.
SECOND_PID=""
stop_second() {
    if [[ -n "$SECOND_PID" ]] && kill -0 "$SECOND_PID" 2>/dev/null; then
        kill -KILL "$SECOND_PID" 2>/dev/null || true
        wait "$SECOND_PID" 2>/dev/null || true
    fi
    SECOND_PID=""
}
finish() {
    stop_second
    smoke_cleanup
    if [[ -z "${SMOKE_KEEP_TMP:-}" && $SMOKE_FAILURES -eq 0 ]]; then rm -rf "$tmp"; else echo "kept $tmp"; fi
}
trap finish EXIT

app_id=org.tolvane.tolvane_u
game_built=""
[[ -x "$build/tolvane_ui/tolvane-u" ]] && game_built=yes
[[ -n "$game_built" ]] || smoke_fail "the game is not built in $build (tolvane_ui/tolvane-u)"

# --- validators, on the files as installed ---
root=$tmp/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log" >&2
    smoke_fail "install into a temporary prefix failed"
    exit 1
fi
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || smoke_fail "desktop-file-validate rejects $app_id.desktop"
appstreamcli validate --no-net "$metainfo" || smoke_fail "appstreamcli rejects the metainfo"

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ]] ||
    smoke_fail "the desktop entry's icon $icon_name has no installed SVG"
[[ "$exec_name" == tolvane-u ]] || smoke_fail "the desktop entry starts '$exec_name'"
[[ "$(sed -n 's/^StartupNotify=//p' "$desktop")" == false ]] ||
    smoke_fail "the desktop entry promises start-up notification, which Tk does not send"
for f in usr/games/tolvane-engine usr/share/tolvane-u/locales/fr.json \
    usr/share/tolvane-u/icons/tolvane-u-128.png usr/share/doc/tolvane-u/copyright \
    usr/share/doc/tolvane-u/changelog.gz usr/share/man/man6/tolvane-u.6.gz \
    usr/share/man/man6/tolvane-engine.6.gz; do
    [[ -e "$root/$f" ]] || smoke_fail "not installed: /$f"
done
if [[ -n "$game_built" ]]; then
    [[ -x "$root/usr/games/tolvane-u" ]] || smoke_fail "not installed: /usr/games/tolvane-u"
fi
# Every shipped locale file and help page, unchanged.
diff -r "$source_dir/locales" "$root/usr/share/tolvane-u/locales" >"$tmp/locales.diff" ||
    smoke_fail "installed locales differ from locales/: $(head -5 "$tmp/locales.diff")"

# --- packaged run: start the installed game from an unrelated directory ---
if [[ -n "$game_built" && -x "$root/usr/games/tolvane-u" ]] && smoke_start_xvfb "$tmp"; then
    # A title only the installed resources carry proves where the texts came from.
    marker="Tolvane-U packaged $$"
    "$PROBE" json-set "$root/usr/share/tolvane-u/locales/fr.json" app.title "$marker"
    elsewhere=$tmp/elsewhere
    mkdir -p "$elsewhere" "$tmp/home"
    (cd "$root" && find . | sort) >"$tmp/root-before"
    logs=$tmp/packaged
    HOME=$tmp/home XDG_DATA_HOME='' smoke_start_game "$root/usr/games/tolvane-u" "$elsewhere" "$logs"
    if win=$(smoke_wait_window "$marker" "$WINDOW_LIMIT_MS"); then
        smoke_log "packaged run: window $win after $(($(smoke_now_ms) - SMOKE_GAME_START_MS)) ms"
        # What a dock needs to group the window under its launcher and show the launcher's icon.
        wm_class=$("$PROBE" wm-class "$win" | cut -d' ' -f2)
        startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
        [[ -n "$startup_class" && "$wm_class" == "$startup_class" ]] ||
            smoke_fail "packaged run: WM_CLASS class '$wm_class', the desktop entry says '$startup_class'"
        icons=$("$PROBE" icon-sizes "$win" | tr '\n' ' ')
        [[ "$icons" == *128x128* && "$icons" == *32x32* ]] ||
            smoke_fail "packaged run: window icon sizes '$icons', expected 128x128 and 32x32"
        kfile=$tmp/home/.local/share/tolvane-u/knowledge/sequences_20.json
        t0=$(smoke_now_ms)
        while kill -0 "$SMOKE_GAME_PID" 2>/dev/null && (($(smoke_now_ms) - t0 < LEARN_S * 1000)); do
            sleep 0.2
        done
        smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "packaged run" || smoke_show_logs "$logs"
        "$PROBE" knowledge-keys "$kfile" >/dev/null ||
            smoke_fail "packaged run: no readable knowledge/sequences_20.json in ~/.local/share/tolvane-u"
        [[ ! -e "$elsewhere/knowledge" ]] || smoke_fail "packaged run: user data written to $elsewhere"
        (cd "$root" && find . | sort) >"$tmp/root-after"
        diff "$tmp/root-before" "$tmp/root-after" >"$tmp/root.diff" ||
            smoke_fail "packaged run: wrote under its prefix: $(head -5 "$tmp/root.diff")"
    else
        smoke_fail "packaged run: no window titled \"$marker\" (resources not taken from share/tolvane-u?)"
        "$PROBE" titles >&2 || true
        smoke_show_logs "$logs"
    fi
    smoke_cleanup
fi

# --- the Debian package ---
if (cd "$build" && cpack -G DEB -B "$tmp/deb") >"$tmp/cpack.log" 2>&1; then
    debs=("$tmp"/deb/tolvane-u_*.deb)
    deb=${debs[0]}
    if [[ -f "$deb" ]]; then
        dpkg-deb --info "$deb"
        depends=$(dpkg-deb --field "$deb" Depends)
        needed=(fonts-noto-color-emoji fonts-liberation2 libstdc++6)
        [[ -n "$game_built" ]] && needed+=(libtcl8.6 libtk8.6)
        # Package names only: "libtk8.6 (>= 8.6.0), fonts-liberation2" -> one name a line.
        names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
        for p in "${needed[@]}"; do
            grep -qxF -- "$p" <<<"$names" || smoke_fail "the .deb does not depend on $p"
        done
        dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$tmp/contents"
        # The package holds exactly what the install rules install.
        (cd "$root" && find . ! -type d | sed 's|^\./|/|' | sort) >"$tmp/installed"
        grep -v '/$' "$tmp/contents" | sort >"$tmp/packaged"
        diff "$tmp/installed" "$tmp/packaged" >"$tmp/contents.diff" ||
            smoke_fail "the .deb's files differ from the install: $(cat "$tmp/contents.diff")"
        grep -vqE '^/usr/' <(grep -v '^/$' "$tmp/packaged") &&
            smoke_fail "the .deb holds files outside /usr"
        for f in /usr/games/tolvane-engine /usr/share/tolvane-u/locales/fr.json \
            "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
            "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
            grep -qxF "$f" "$tmp/packaged" || smoke_fail "the .deb lacks $f"
        done
        [[ -z "$game_built" ]] || grep -qxF /usr/games/tolvane-u "$tmp/packaged" ||
            smoke_fail "the .deb lacks /usr/games/tolvane-u"
        # Every dependency resolves to a Debian package (nothing is installed).
        if command -v apt-get >/dev/null; then
            apt-get install --simulate --no-install-recommends "$deb" >"$tmp/simulate.log" 2>&1 ||
                smoke_fail "apt cannot satisfy the .deb's dependencies: $(tail -5 "$tmp/simulate.log")"
        fi
        # Debian's own checks: no error and no warning.
        if command -v lintian >/dev/null; then
            if lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1; then
                smoke_log "lintian: clean"
            else
                smoke_fail "lintian: $(grep -E '^[EW]:' "$tmp/lintian.log" | head -20)"
            fi
        elif [[ "${CI:-}" == true ]]; then
            smoke_fail "lintian is not installed (scripts/deps.sh ci installs it)"
        else
            smoke_log "lintian: not installed, not checked"
        fi
        smoke_log "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
    else
        smoke_fail "cpack made no tolvane-u_*.deb"
        cat "$tmp/cpack.log" >&2
    fi
else
    cat "$tmp/cpack.log" >&2
    smoke_fail "cpack -G DEB failed"
fi

# --- the package's own files as a normal user meets them: nothing beside the executable is
# writable ---
if [[ -n "$game_built" && -n "${deb:-}" && -f "$deb" && $(id -u) -eq 0 ]] &&
    command -v setpriv >/dev/null && smoke_start_xvfb "$tmp"; then
    ro=$tmp/readonly
    dpkg-deb -x "$deb" "$ro"
    chmod -R go-w "$ro"
    chmod a+rx "$tmp"
    mkdir -p "$tmp/nobody-cwd"
    chmod 777 "$tmp/nobody-cwd"
    logs=$tmp/readonly-run
    title=$("$PROBE" json-get "$ro/usr/share/tolvane-u/locales/fr.json" app.title)
    SMOKE_GAME_START_MS=$(smoke_now_ms)
    (cd "$tmp/nobody-cwd" &&
        exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent \
            "$ro/usr/games/tolvane-u") >"$logs.out" 2>"$logs.err" &
    SMOKE_GAME_PID=$!
    if win=$(smoke_wait_window "$title" "$WINDOW_LIMIT_MS"); then
        sleep 2
        smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "read-only install" || smoke_show_logs "$logs"
    else
        smoke_fail "read-only install: no window for a user who cannot write beside the executable"
        smoke_show_logs "$logs"
    fi
    smoke_cleanup
else
    smoke_log "read-only install: not checked (needs the game, the .deb, root and setpriv)"
fi

# --- a normal user with a home of their own: settings and knowledge persist across starts in
# ~/.local/share/tolvane-u, one copy at a time writes the knowledge, and the lock goes with the
# copy that held it ---
TWO_COPIES_S=${SMOKE_TWO_COPIES_S:-8}
if [[ -n "$game_built" && -n "${deb:-}" && -f "$deb" && $(id -u) -eq 0 ]] &&
    command -v setpriv >/dev/null && command -v xdotool >/dev/null && smoke_start_xvfb "$tmp"; then
    inst=$tmp/user-install
    dpkg-deb -x "$deb" "$inst"
    # Titles that tell which language the window came up in.
    for lang in fr en de es; do
        "$PROBE" json-set "$inst/usr/share/tolvane-u/locales/$lang.json" app.title "Tolvane-U $lang $$"
    done
    chmod -R go-w "$inst"
    chmod a+rx "$tmp"
    user_home=$tmp/user-home
    user_cwd=$tmp/user-cwd
    mkdir -p "$user_home" "$user_cwd"
    chown 65534:65534 "$user_home" "$user_cwd"
    data=$user_home/.local/share/tolvane-u
    kfile=$data/knowledge/sequences_20.json
    (cd "$inst" && find . -printf '%p %s %T@\n' | sort) >"$tmp/inst-before"

    # user_start LOGPREFIX: the installed game as user 65534; sets SMOKE_GAME_PID.
    user_start() {
        SMOKE_GAME_START_MS=$(smoke_now_ms)
        (cd "$user_cwd" && exec setpriv --reuid=65534 --regid=65534 --clear-groups \
            env -u XDG_DATA_HOME HOME="$user_home" "$inst/usr/games/tolvane-u") \
            >"$1.out" 2>"$1.err" &
        SMOKE_GAME_PID=$!
    }
    # new_window TITLE LIMIT_MS KNOWN_ID...: the id of a window with that title that is none of
    # the known ones (copies of the game share their title).
    new_window() {
        local title=$1 limit=$2 t0 id
        shift 2
        t0=$(smoke_now_ms)
        while (($(smoke_now_ms) - t0 < limit)); do
            id=$("$PROBE" titles | awk -v t="$title" -v known=" $* " \
                '{ id = $1; $1 = ""; sub(/^ /, ""); if ($0 == t && index(known, " " id " ") == 0) print id }' |
                head -1)
            if [[ -n "$id" ]]; then
                echo "$id"
                return 0
            fi
            sleep 0.05
        done
        return 1
    }

    # poll_knowledge FILE STOP RESULT: reads FILE until STOP exists, then writes to RESULT the
    # number of reads, of reads that were not a whole knowledge file, of positions that went
    # missing from one read to the next, and of distinct versions (inode, time, size) seen.
    poll_knowledge() {
        local reads=0 invalid=0 lost=0 versions=" " version gone
        : >"$tmp/keys-before"
        while [[ ! -e "$2" ]]; do
            version=$(stat -c %i-%.9Y-%s "$1" 2>/dev/null) || version=""
            if "$PROBE" knowledge-keys "$1" 2>/dev/null | sort >"$tmp/keys-now"; then
                gone=$(comm -23 "$tmp/keys-before" "$tmp/keys-now" | grep -c '') || true
                lost=$((lost + gone))
                mv "$tmp/keys-now" "$tmp/keys-before"
                [[ -z "$version" || "$versions" == *" $version "* ]] || versions="$versions$version "
            else
                invalid=$((invalid + 1))
            fi
            reads=$((reads + 1))
        done
        echo "$reads $invalid $lost $(wc -w <<<"$versions")" >"$3"
    }

    # First start: French, the defaults; choose another language and a name, as a user would,
    # with the keyboard (Tab to the language list, Tab to the name).
    logs=$tmp/user-first
    user_start "$logs"
    if win=$(smoke_wait_window "Tolvane-U fr $$" "$WINDOW_LIMIT_MS"); then
        xdotool windowfocus --sync "$win"
        sleep 0.3
        xdotool key Tab
        sleep 0.2
        xdotool key Tab ctrl+slash
        xdotool type --delay 20 "Zoe"
        xdotool key shift+Tab
        sleep 0.2
        xdotool key Down
        # The list drops down in a window of its own: choose the next language once it shows.
        for ((i = 0; i < 60; i++)); do
            "$PROBE" titles | grep -q ' popdown$' && break
            sleep 0.05
        done
        xdotool key Down Return
        # A change of language saves the preferences.
        for ((i = 0; i < 60; i++)); do
            lang=$("$PROBE" json-get "$data/tolvane_preferences.json" language 2>/dev/null) || lang=""
            [[ -z "$lang" || "$lang" == fr ]] || break
            sleep 0.05
        done
        name=$("$PROBE" json-get "$data/tolvane_preferences.json" player_name) || name=""
        [[ -n "$lang" && "$lang" != fr && "$name" == Zoe ]] ||
            smoke_fail "normal user: preferences not saved in $data (language '$lang', name '$name')"
        # What it learns meanwhile reaches the disk at the latest when the window closes.
        sleep "$LEARN_S"
        smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "normal user, first start" ||
            smoke_show_logs "$logs"
        smoke_has_keys "$kfile" 2 4 6 8 ||
            smoke_fail "normal user: no knowledge saved in $data/knowledge"
    else
        smoke_fail "normal user: no window at the first start"
        smoke_show_logs "$logs"
        lang=""
    fi
    count=$("$PROBE" knowledge-keys "$kfile" 2>/dev/null | grep -c '') || count=0
    smoke_log "normal user: first start saved language '$lang' and $count positions of board 20"

    # Second start: the chosen language and the stored knowledge come back.
    logs=$tmp/user-second
    user_start "$logs"
    if [[ -n "$lang" ]] && win=$(smoke_wait_window "Tolvane-U $lang $$" "$WINDOW_LIMIT_MS"); then
        sleep 0.5
        grep -qxF "📚 Grille 20: $count séquences" "$logs.out" ||
            smoke_fail "normal user, second start: no \"📚 Grille 20: $count séquences\" line"
        smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "normal user, second start" ||
            smoke_show_logs "$logs"
    else
        smoke_fail "normal user: the second start did not come up in '$lang'"
        "$PROBE" titles >&2 || true
        smoke_show_logs "$logs"
    fi

    # Two copies on the same data. Openings taken out of the file give the first copy
    # something to learn and save while the second one runs; a reader polls the file all along,
    # through the first copy's saves (at its close at the latest): every read whole, no
    # position dropped.
    quick=(2 4 6 8 10 12 14 16 18)
    "$PROBE" knowledge-drop "$kfile" "${quick[@]}"
    logs=$tmp/user-writer
    logs2=$tmp/user-copy
    poll_stop=$tmp/poll.stop
    poll_knowledge "$kfile" "$poll_stop" "$tmp/poll.result" &
    poll_pid=$!
    user_start "$logs"
    writer_win=""
    if [[ -n "$lang" ]] && writer_win=$(smoke_wait_window "Tolvane-U $lang $$" "$WINDOW_LIMIT_MS"); then
        writer_pid=$SMOKE_GAME_PID
        user_start "$logs2"
        SECOND_PID=$SMOKE_GAME_PID
        SMOKE_GAME_PID=$writer_pid
        copy_win=$(new_window "Tolvane-U $lang $$" "$WINDOW_LIMIT_MS" "$writer_win") ||
            smoke_fail "two copies: the second copy shows no window"
        sleep "$TWO_COPIES_S"
        locked=$(grep -c '^🔒 ' "$logs2.out")
        [[ "$locked" == 1 ]] ||
            smoke_fail "two copies: the second copy printed $locked lock lines, not one"
        ! grep -q '^🔒 ' "$logs.out" || smoke_fail "two copies: the first copy found the folder taken"
        smoke_close_and_wait "$writer_win" "$CLOSE_LIMIT_MS" "two copies, the first" ||
            smoke_show_logs "$logs"
    else
        smoke_fail "two copies: no window for the first copy"
    fi
    touch "$poll_stop"
    wait "$poll_pid" || true
    read -r reads invalid lost versions <"$tmp/poll.result" || reads=0
    smoke_log "two copies: $reads reads of sequences_20.json in $TWO_COPIES_S s," \
        "$versions versions seen, $invalid invalid, $lost positions lost"
    # The file as edited above, then at least the first copy's final save.
    ((reads > 0 && invalid == 0 && lost == 0 && versions >= 2)) ||
        smoke_fail "two copies: $reads reads, $versions versions, $invalid invalid, $lost lost"
    smoke_has_keys "$kfile" "${quick[@]}" ||
        smoke_fail "two copies: the first copy did not save the openings it learned again"

    # The first copy is gone, the second still runs: a third start takes the folder and writes.
    sort <("$PROBE" knowledge-keys "$kfile") >"$tmp/keys-writer"
    "$PROBE" knowledge-drop "$kfile" 2 4 6
    before_third=$(stat -c %i "$kfile")
    logs3=$tmp/user-third
    user_start "$logs3"
    if win=$(new_window "Tolvane-U $lang $$" "$WINDOW_LIMIT_MS" "${copy_win:-none}"); then
        sleep "$LEARN_S"
        ! grep -q '^🔒 ' "$logs3.out" ||
            smoke_fail "lock released: the third start still found the folder taken"
        smoke_close_and_wait "$win" "$CLOSE_LIMIT_MS" "third start" || smoke_show_logs "$logs3"
        [[ "$(stat -c %i "$kfile")" != "$before_third" ]] && smoke_has_keys "$kfile" 2 4 6 ||
            smoke_fail "lock released: the third start did not save what it learned"
    else
        smoke_fail "lock released: no window at the third start"
    fi

    # The copy that kept its knowledge in memory closes last, the folder free again: its save
    # claims it, says so, and puts what it learned over the file, losing nothing of the others.
    if [[ -n "${copy_win:-}" && -n "$SECOND_PID" ]]; then
        SMOKE_GAME_PID=$SECOND_PID
        SECOND_PID=""
        smoke_close_and_wait "$copy_win" "$CLOSE_LIMIT_MS" "two copies, the second" ||
            smoke_show_logs "$logs2"
    fi
    freed=$(grep -c '^🔓 ' "$logs2.out")
    [[ "$freed" == 1 ]] ||
        smoke_fail "two copies: the second copy printed $freed lines of the folder free again, not one"
    sort <("$PROBE" knowledge-keys "$kfile") >"$tmp/keys-end"
    [[ -z "$(comm -23 "$tmp/keys-writer" "$tmp/keys-end")" ]] ||
        smoke_fail "two copies: positions saved by the first copy are gone"
    smoke_has_keys "$kfile" 2 4 6 || smoke_fail "two copies: positions saved by the third start are gone"
    stop_second
    smoke_cleanup
    (cd "$inst" && find . -printf '%p %s %T@\n' | sort) >"$tmp/inst-after"
    diff "$tmp/inst-before" "$tmp/inst-after" >"$tmp/inst.diff" ||
        smoke_fail "normal user: the install changed: $(head -5 "$tmp/inst.diff")"
    [[ -z "$(ls -A "$user_cwd")" ]] || smoke_fail "normal user: files written in the current directory"
else
    smoke_log "normal user: not checked (needs the game, the .deb, root, setpriv, xdotool)"
fi

if [[ $SMOKE_FAILURES -ne 0 ]]; then
    echo "package test: $SMOKE_FAILURES failure(s)" >&2
    exit 1
fi
echo "package test passed"
