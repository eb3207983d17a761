#!/usr/bin/env bash
# Builds the programs optimised (the release preset, in build/release) and
# runs tqvtotal on the bundled sample catalogue, or on the files given.
#   tools/demo.sh [FILE...]
# Names are taken relative to the folder it is run from, and p writes the
# table there. Keys: up and down step through the years, p writes the table,
# q ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/prerequisites.sh"
need_packages "${BUILD_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
case "$build_dir" in /*) ;; *) build_dir=$root/$build_dir ;; esac
echo "Building tqvtotal in $build_dir ..." >&2
(cd "$root" && cmake --preset release -B "$build_dir" >/dev/null &&
   cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal) >&2
if [ $# -eq 0 ]; then
  set -- "$root/examples/sample.tqv"
fi
exec "$build_dir/totalizer/tqvtotal" "$@"
