#!/usr/bin/env bash
# Builds everything and runs every test through CTest, the server-mode tests ("Servidor") against
# a Firebird server of the project's own on loopback, stopped at the end whatever happens; then
# the same under the sanitizers (scripts/test-sanitizers.sh), against the same server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/tests
# No debug information: no one reads it here, and it costs a fifth of the compile and most of the links.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(nproc)"
server_dir=$(mktemp -d "${TMPDIR:-/tmp}/ordax-firebird.XXXXXX")
server=$PWD/scripts/firebird-server.sh
trap '"$server" stop "$server_dir"; rm -rf "$server_dir"' EXIT
ORDAX_TEST_SERVER=$("$server" start "$server_dir")
export ORDAX_TEST_SERVER
echo "Servidor Firebird de teste: $ORDAX_TEST_SERVER"
status=0
# A server is promised here: a server test ("Servidor" in its name) that skipped is a failure.
servidor_alcancado() {
  local skipped
  skipped=$(sed -n '/The following tests did not run:/,$p' "$1" | grep -E 'Servidor.*\(Skipped\)' || true)
  [ -z "$skipped" ] && return
  echo "Testes de servidor não executados (o servidor prometido não foi alcançado):" >&2
  echo "$skipped" >&2
  return 1
}
log=$server_dir/ctest.log
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)") | tee "$log" || status=$?
servidor_alcancado "$log" || status=1
# Then the same tests built and run under AddressSanitizer and UndefinedBehaviorSanitizer.
log=$server_dir/ctest-sanitizers.log
scripts/test-sanitizers.sh | tee "$log" || status=1
servidor_alcancado "$log" || status=1
exit "$status"
