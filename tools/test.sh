#!/usr/bin/env bash
# Configures, builds and runs every test, then says how many were skipped
# and why.
#   tools/test.sh             the dev preset (Debug) in build/dev
#   tools/test.sh asan        under AddressSanitizer and UndefinedBehaviorSanitizer, in build/asan
#   tools/test.sh tsan        under ThreadSanitizer, in build/tsan
#   tools/test.sh ci-release  optimised, with the tests, in build/ci-release (CI builds it
#                             with each compiler: CXX=clang++-14 CC=clang-14 ...)
# TOVIX_BUILD_DIR=DIR puts the build elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh

# The presets (CMakePresets.json) hold the build type; the build folder holds
# each test's time limit. ctest is pointed at the folder rather than given the
# preset, since a test preset always runs its preset's own folder.
preset=${1:-dev}
case "$preset" in
  dev | asan | tsan | ci-release) ;;
  *) echo "usage: tools/test.sh [dev|asan|tsan|ci-release]" >&2; exit 2 ;;
esac
need_packages "${TEST_PACKAGES[@]}" -- "${BROWSER_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/$preset}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$jobs"
status=0
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" || status=$?
tools/skip_summary.sh "$build_dir/Testing/Temporary/LastTest.log"
exit "$status"
