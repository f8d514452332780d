#!/usr/bin/env bash
# Start-up benchmark: starts the program on the demo workspace under the off-screen platform,
# leaves after the first showing of the main window and prints the times (goal: under 1 s).
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
scripts/demo-workspace.sh "$build" >/dev/null
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  inner=$(QT_QPA_PLATFORM=offscreen ORDAX_SAIR_APOS_MOSTRAR=1 "$build/src/app/ordax" 2>/dev/null | grep '^inicio:' || true)
  end=$(date +%s%N)
  echo "run $i: process $(((end - start) / 1000000)) ms, ${inner:-no first show}"
done
