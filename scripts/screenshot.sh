#!/usr/bin/env bash
# Starts the program on the demo workspace under a virtual X display and saves a screenshot.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-ordax-screenshot.png}
wait_s=${3:-4}
if [ ! -x "$build/src/app/ordax" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
scripts/demo-workspace.sh "$build" >/dev/null
out=$(realpath -m "$out")
xvfb-run -a -s "-screen 0 1366x768x24" bash -c "
  '$build/src/app/ordax' & pid=\$!
  sleep '$wait_s'
  import -window root '$out'
  kill \$pid
" 2>/dev/null || true
echo "$out"
