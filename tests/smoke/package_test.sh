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
finish() {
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

if [[ $SMOKE_FAILURES -ne 0 ]]; then
    echo "package test: $SMOKE_FAILURES failure(s)" >&2
    exit 1
fi
echo "package test passed"
