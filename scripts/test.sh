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
log=$server_dir/ctest.log
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" | tee "$log" || status=$?
# A server is promised here: a server test ("Servidor" in its name) that skipped is a failure.
skipped=$(sed -n '/The following tests did not run:/,$p' "$log" | grep -E 'Servidor.*\(Skipped\)' || true)
if [ -n "$skipped" ]; then
  echo "Testes de servidor não executados (o servidor prometido não foi alcançado):" >&2
  echo "$skipped" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
