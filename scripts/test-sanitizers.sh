#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer (build/asan, or
# ORDAX_SANITIZE_BUILD) and runs the tests there; any report fails its test. Arguments go to
# ctest (e.g. -R 'DatasetTableModel|Entity'). The server-mode tests ("Servidor") run when
# ORDAX_TEST_SERVER names a server, as scripts/test.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORDAX_SANITIZE_BUILD:-build/asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDAX_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$(nproc)"
# No leak check: LeakSanitizer's own tracer crashes at the exit of processes that ran the Firebird
# engine, and otherwise finds only the client library's character-set converters kept to the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
