#!/usr/bin/env bash
# The installable application: desktop entry and metainfo validators, an install into a
# temporary prefix run as a packaged run under Xvfb, the .deb from cpack and lintian on it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${TOLVANE_BUILD_DIR:-build}
cmake --build "$build" --target smoke_probe
bash tests/smoke/package_test.sh "$build"
