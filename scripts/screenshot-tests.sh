#!/usr/bin/env bash
# Runs the tests that take pictures of the windows (main window, export window after a run with
# errors, a registration screen with a focused edit, a date edit with its calendar open, the wait
# and analysis windows) under a virtual X display and writes the PNG files to OUTPUT_DIR.
# Usage: scripts/screenshot-tests.sh [BUILD_DIR] [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tests}
out=$(realpath -m "${2:-screenshots}")
mkdir -p "$out"
export ORDAX_SCREENSHOT_DIR="$out"
run() {
  xvfb-run -a -s "-screen 0 1366x768x24" "$@"
}
run "$build/tests/app/test_app" --gtest_filter='*Screenshots*:ExportE2E.*'
run "$build/tests/registration/test_registration" --gtest_filter='*Screenshots*'
run "$build/tests/app/windows/test_app_windows" --gtest_filter='*Screenshots*' || true
ls "$out"
