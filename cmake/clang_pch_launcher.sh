#!/bin/sh
# clang_pch_launcher.sh CXX BUILD_DIR SOURCE_DIR COMMAND...: runs COMMAND, a compile of a clang
# precompiled header's carrier, and beside a header it makes writes "<header>.sum", the
# checksum the compiler cache hashes in its place (ccache's pch_external_checksum). The header
# names the clone's folders, so it differs from clone to clone, and the cache would find
# nothing a second clone compiled with it; the checksum is made of what the header was made
# from, with those folders left out: the compiler, the options the header records, and every
# file it read, by content. Written in the same step, so no file that uses the header is
# compiled before it.
set -eu
cxx=$1 build=$2 source=$3
shift 3
"$@"
out='' previous=''
for arg; do
    [ "$previous" = -o ] && out=$arg
    previous=$arg
done
case $out in
    *.pch) ;;
    *) exit 0 ;;
esac
info=$(mktemp)
trap 'rm -f "$info"' EXIT
"$cxx" -module-file-info "$out" -o "$info"
{
    "$cxx" --version
    cat "$info"
    sed -n 's/^ *Input file: \(.*\)$/\1/p' "$info" | sed 's/ \[System\]$//' |
        tr '\n' '\0' | xargs -0 sha256sum --
} | perl -pe 'BEGIN { $build = shift; $source = shift }
              s/\Q$build\E/<build>/g; s/\Q$source\E/<source>/g' "$build" "$source" |
    sha256sum > "$out.sum.tmp"
mv "$out.sum.tmp" "$out.sum"
