#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer (build/asan, or
# ORDAX_SANITIZE_BUILD) and runs the tests there; any report fails its test and the run. Arguments
# go to ctest (e.g. -R 'DatasetTableModel|Entity'). The server-mode tests ("Servidor") run when
# ORDAX_TEST_SERVER names a server, as scripts/test.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORDAX_SANITIZE_BUILD:-build/asan}
# -O1 and line tables only: half the build time of -O2 -g, and every report still names its lines.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DORDAX_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$(nproc)"
# No leak check: LeakSanitizer's own tracer crashes at the exit of processes that ran the Firebird
# engine, and otherwise finds only the client library's character-set converters kept to the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$build"
log=$(mktemp "${TMPDIR:-/tmp}/ordax-sanitizers.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
ctest --output-on-failure -j "$(nproc)" "$@" | tee "$log" || status=$?
relatos='ERROR: AddressSanitizer|runtime error:'
if grep -qE "$relatos" "$log"; then
  echo "Relatos dos sanitizadores acima." >&2
  exit 1
fi
# Instrumented code runs a few times slower: a test that failed with no report (a window's time
# limit missed under the whole suite's load) runs again alone, and a second failure counts.
if [ "$status" -ne 0 ]; then
  echo "Testes que falharam sem relato dos sanitizadores, de novo um a um:"
  status=0
  ctest --output-on-failure --rerun-failed | tee "$log" || status=$?
  if grep -qE "$relatos" "$log"; then status=1; fi
fi
exit "$status"
