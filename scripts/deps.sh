#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only the missing ones).
# Usage: scripts/deps.sh [ci]   -- "ci" adds the tools only CI uses.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  tcl8.6-dev tk8.6-dev tk8.6 nlohmann-json3-dev libboost-graph-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin
  fonts-dejavu-core fonts-liberation2 fonts-noto-color-emoji
  xvfb xauth xdotool tk8.6
  libspeechd-dev speech-dispatcher
)
if [[ "${1:-}" == "ci" ]]; then
  packages+=(clang lld libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file lintian)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
