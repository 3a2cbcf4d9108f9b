#!/usr/bin/env bash
# The levels' shares and the review's marks, each run as programs of their own:
#   bench/learn_check.sh BUILD_DIR [POSITIONS_PER_BOARD] [GAMES_PER_BOARD]
# Prints one JSON line per board for the levels, then one per board for the review check.
set -euo pipefail
build=$1 positions=${2:-2000} games=${3:-300}
check=$build/bench/learn_check
tool=$build/tools/tolvane-engine
echo "# levels: $positions won positions with a losing move per board"
"$check" levels "$positions" 19
echo "# review: $games recorded games per board through tolvane-engine review"
"$check" games "$games" 19 | "$tool" review | "$check" check
