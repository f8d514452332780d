#!/usr/bin/env bash
# Builds the program in Release, prepares the demo workspace and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
scripts/demo-workspace.sh "$build"
exec "$build/src/app/ordax" "$@"
