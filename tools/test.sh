#!/usr/bin/env bash
# Configures, builds and runs every test.
#   tools/test.sh          the dev preset (Debug) in build/dev
#   tools/test.sh asan     under AddressSanitizer and UndefinedBehaviorSanitizer, in build/asan
# TOVIX_BUILD_DIR=DIR puts the build elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh

preset=${1:-dev}
case "$preset" in
  dev) timeout=120 ;;
  asan) timeout=300 ;;
  *) echo "usage: tools/test.sh [dev|asan]" >&2; exit 2 ;;
esac
need_packages "${TEST_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/$preset}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout "$timeout" -j "$jobs"
