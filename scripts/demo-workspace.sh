#!/usr/bin/env bash
# Creates the demo workspace (workspace/) once: the demo municipality's databases.
# Usage: scripts/demo-workspace.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
ws=workspace
year=2025
mkdir -p "$ws/Dados"
if [ ! -f "$ws/Dados/VENK$year.FDB" ]; then
  "$build/schema/generator/ordax_demo_db" --year "$year" --scale 1 --out "$ws/Dados"
fi
