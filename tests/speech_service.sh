#!/usr/bin/env bash
# Runs the real-service tests of the spoken game against a speech-dispatcher of their own: a
# private socket and configuration whose one output module writes each sentence it is given,
# with its language, to a file instead of a sound card.
#
#   speech_service.sh PROGRAM [GTEST_FILTER]
#
# TOLVANE_SPEECH_DELAY=<seconds> makes the module take that long over each sentence, as a long
# sentence spoken aloud would (the benchmark of the window's answers while it speaks).
# Exit status 77 means skipped (speech-dispatcher is not installed).
set -uo pipefail

program=$1 filter=${2:-RealService.*}
delay=${TOLVANE_SPEECH_DELAY:-0}
server=$(command -v speech-dispatcher || true)
module=/usr/lib/speech-dispatcher-modules/sd_generic
if [[ -z "$server" || ! -x "$module" ]]; then
    echo "SKIP: speech-dispatcher is not installed"
    exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-speech.XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/conf/modules" "$dir/log" "$dir/home"
cat >"$dir/conf/speechd.conf" <<CONF
LogLevel 3
LogDir "$dir/log"
AudioOutputMethod "libao"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
CONF
cat >"$dir/conf/modules/recorder.conf" <<'CONF'
GenericExecuteSynth "sleep @DELAY@; printf '%s|%s\\n' \'$LANGUAGE\' \'$DATA\' >> @DIR@/said.txt"
GenericCmdDependency "sh"
CONF
sed -i -e "s|@DIR@|$dir|" -e "s|@DELAY@|$delay|" "$dir/conf/modules/recorder.conf"
for lang in fr en de es; do
    echo "AddVoice \"$lang\" \"male1\" \"$lang\""
    echo "GenericLanguage \"$lang\" \"$lang\" \"utf-8\""
done >>"$dir/conf/modules/recorder.conf"
# No sound card here: libao's null driver takes the sound the module does not make anyway.
echo "default_driver=null" >"$dir/home/.libao"

HOME=$dir/home XDG_RUNTIME_DIR=$dir "$server" -s -t 0 -C "$dir/conf" -S "$dir/sock" \
    -c unix_socket -L "$dir/log" </dev/null >"$dir/log/server.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
    [[ -S "$dir/sock" ]] && break
    sleep 0.05
done
if [[ ! -S "$dir/sock" ]]; then
    echo "FAIL: speech-dispatcher did not start"
    cat "$dir/log/server.out" "$dir/log/"*.log 2>/dev/null | tail -20
    exit 1
fi

# The socket is there before the output module is, and a sentence sent that early can be
# dropped: one sentence written to the file first means the module is up.
for _ in $(seq 10); do
    SPEECHD_ADDRESS="unix_socket:$dir/sock" timeout 5 spd-say -l en "ready" >/dev/null 2>&1
    for _ in $(seq 20); do
        grep -q ready "$dir/said.txt" 2>/dev/null && break 2
        sleep 0.05
    done
done
rm -f "$dir/said.txt"

SPEECHD_ADDRESS="unix_socket:$dir/sock" TOLVANE_SPEECH_SAID="$dir/said.txt" "$program" \
    --gtest_filter="$filter"
status=$?
[[ $status -ne 0 ]] && cat "$dir/said.txt" 2>/dev/null
exit $status
