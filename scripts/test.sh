#!/usr/bin/env bash
# Builds everything and runs every test through CTest, the server-mode tests ("Servidor") against
# a Firebird server of the project's own on loopback, stopped at the end whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/tests
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
server_dir=$(mktemp -d "${TMPDIR:-/tmp}/ordax-firebird.XXXXXX")
server=$PWD/scripts/firebird-server.sh
trap '"$server" stop "$server_dir"; rm -rf "$server_dir"' EXIT
ORDAX_TEST_SERVER=$("$server" start "$server_dir")
export ORDAX_TEST_SERVER
echo "Servidor Firebird de teste: $ORDAX_TEST_SERVER"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
