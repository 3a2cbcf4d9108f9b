#!/usr/bin/env bash
# Builds the sanitizer trees of the CI steps, the ASan tree first; .ci/run starts it beside
# scripts/test. Writes "asan" to the file READY once the ASan tree is built, so that its steps
# can start.
#   prebuild.sh READY
set -euo pipefail
ready=${1:?usage: prebuild.sh READY}
cd "$(dirname "$0")/.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh
build_asan_tree build-asan
echo asan >>"$ready"
build_tsan_tree build-tsan
