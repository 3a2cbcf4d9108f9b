#!/usr/bin/env bash
# Builds the sanitizer trees of .ci/steps/10-sanitizers.sh; .ci/run starts it beside
# scripts/test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_lib.sh
source .ci/sanitizer_trees.sh
build_asan_tree build-asan
build_tsan_tree build-tsan
