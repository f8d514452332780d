#!/usr/bin/env bash
# Builds the tests under AddressSanitizer and UndefinedBehaviorSanitizer (build/asan, or
# ORDAX_SANITIZE_BUILD; without the benchmarks and workspace tools, which no test runs) and runs
# them. Every process's reports, those of the programs a test starts included, are written to
# files by scripts/sanitizer-run.sh; any report fails the run, printed with the test it came from.
# Arguments go to ctest (e.g. -R 'DatasetTableModel|Entity'). The server-mode tests ("Servidor")
# run when ORDAX_TEST_SERVER names a server, as scripts/test.sh sets it.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
build=${ORDAX_SANITIZE_BUILD:-build/asan}
# -O1 and line tables only: half the build time of -O2 -g, and every report still names its lines.
# UndefinedBehaviorSanitizer without its checks on every access of a null pointer, an object's size,
# alignment and pointer overflow: AddressSanitizer reports the null dereference and the access out of
# bounds already, and those checks doubled the time to compile the tests.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DORDAX_SANITIZE=address,undefined -DORDAX_NO_SANITIZE=null,alignment,object-size,pointer-overflow \
  -DORDAX_BENCH=OFF -DORDAX_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
relatos=$(mktemp -d "${TMPDIR:-/tmp}/ordax-relatos.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/ordax-sanitizers.XXXXXX")
trap 'rm -rf "$relatos" "$log"' EXIT
export ORDAX_RELATOS=$relatos
# Leaks are looked for in the test programs that never start the Firebird engine (the launcher turns
# the check on for them): LeakSanitizer's tracer crashes now and then at the exit of a process that
# ran it. What the libraries keep to the end is in lsan.supp.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export LSAN_OPTIONS=suppressions=$raiz/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$build"

# Prints every report filed so far, named by its test and process; false when there was one.
sem_relatos() {
  local f nome achou=0
  for f in "$relatos"/*; do
    [ -s "$f" ] || continue
    achou=1
    nome=${f##*/}
    echo "=== Relato dos sanitizadores: teste ${nome%.*}, processo ${nome##*.}"
    cat "$f"
  done
  [ "$achou" -eq 0 ]
}
# Names of the tests in ctest's list of the last failures.
falhos() { cut -d: -f2- Testing/Temporary/LastTestsFailed.log 2>/dev/null | sort || true; }

status=0
ctest --output-on-failure -j "$(nproc)" "$@" | tee "$log" || status=$?
if ! sem_relatos || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
  echo "Relatos dos sanitizadores acima: a execução falhou." >&2
  exit 1
fi
# Instrumented code runs a few times slower: a test that failed with no report (a window's time
# limit missed under the whole suite's load) runs again alone, and a second failure counts. Those
# that pass only then are named.
if [ "$status" -ne 0 ]; then
  primeira=$(falhos)
  echo "Testes que falharam sem relato dos sanitizadores, de novo um a um:"
  status=0
  ctest --output-on-failure --rerun-failed | tee "$log" || status=$?
  if ! sem_relatos || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    echo "Relatos dos sanitizadores acima: a execução falhou." >&2
    exit 1
  fi
  segunda=""
  [ "$status" -eq 0 ] || segunda=$(falhos)
  so_na_segunda=$(comm -23 <(printf '%s\n' "$primeira") <(printf '%s\n' "$segunda") | sed '/^$/d')
  if [ -n "$so_na_segunda" ]; then
    echo "Testes que passaram só quando executados de novo, sozinhos:"
    printf '  %s\n' $so_na_segunda
  fi
fi
exit "$status"
