#!/usr/bin/env bash
# Builds the programs optimised (the release preset, in build/release) and
# runs tqvtotal on the bundled sample catalogue, or on the files given.
#   tools/demo.sh [FILE...]
# Keys: up and down step through the years, p writes the table, q ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${BUILD_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal >/dev/null
if [ $# -eq 0 ]; then
  set -- examples/sample.tqv
fi
exec "$build_dir/totalizer/tqvtotal" "$@"
