#!/usr/bin/env bash
# Builds the programs optimised (release preset, build/release) and runs the
# start-up benchmark: tqvtotal --csv of the bundled sample against
# /bin/true, its CPU ratio as the median of three rounds of medians, with
# its page faults and system calls beside it.
#   tools/bench_start.sh [bench_start options, e.g. --pairs 101]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${BUILD_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal bench_start >/dev/null

exec "$build_dir/tools/bench_start" "$@"
