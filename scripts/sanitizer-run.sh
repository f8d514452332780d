#!/bin/sh
# Launcher of every test program in a sanitizer build (CMake sets it as the programs' emulator):
# the sanitizers' reports of the program and of every process it starts are written, in the
# folder ORDAX_RELATOS, to files named after the test (its --gtest_filter, or the program's name),
# where scripts/test-sanitizers.sh reads them. ORDAX_VAZAMENTOS=1 (set for the test programs that
# never start the database engine) turns LeakSanitizer on for that program.
nome=$(basename "$1")
for a in "$@"; do
  case $a in --gtest_filter=*) nome=${a#--gtest_filter=} ;; esac
done
if [ -n "${ORDAX_RELATOS:-}" ]; then
  nome=$(printf '%s' "$nome" | tr -c 'A-Za-z0-9.-' '_')
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:log_path=$ORDAX_RELATOS/$nome"
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:log_path=$ORDAX_RELATOS/$nome"
  export ASAN_OPTIONS UBSAN_OPTIONS
fi
if [ "${ORDAX_VAZAMENTOS:-}" = 1 ]; then
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1"
  export ASAN_OPTIONS
fi
exec "$@"
