#!/usr/bin/env bash
# Builds the programs optimised (release preset, build/release) and runs the
# loading benchmark: 20 catalogues of 32767 random books (about 65 MB) and
# 10,000 of 3, tqvtotal with --jobs=1 and with its default threads against
# wc -l on the same files (wall and CPU), its peak memory and the CPU time
# of a piped key.
#   tools/bench_load.sh [bench_load options, e.g. --runs 10 --keep DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${BUILD_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal make_catalogue bench_load >/dev/null

exec "$build_dir/tools/bench_load" "$@"

