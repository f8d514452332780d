#!/usr/bin/env bash
# Prints every report of the annex dispatcher (March, consolidated entity; the trial balances of
# sub-annexes II and III in both forms, analytic and synthetic) and every parameterised report of
# the demo workspace to PDF files, one per report, through the same code as the buttons. The folder
# holding them is the last line printed.
# Usage: scripts/report-gallery.sh [BUILD_DIR] [OUT_DIR] [MONTH]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-report-gallery}
month=${3:-3}
if [ ! -f "$build/CMakeCache.txt" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
# Up to date with the sources: the gallery and what prepares the workspace.
cmake --build "$build" -j "$(nproc)" --target ordax_report_gallery ordax_workspace_tool ordax_demo_db \
  ordax_court_tables >/dev/null
scripts/demo-workspace.sh "$build" >/dev/null
out=$(realpath -m "$out")
mkdir -p "$out"
rm -f "$out"/*.pdf
QT_QPA_PLATFORM=offscreen "$build/src/app/ordax_report_gallery" "$out" "$month"
