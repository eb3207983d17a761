#!/usr/bin/env bash
# Builds the programs optimised (release preset, build/release) and runs the
# loading benchmark: 20 catalogues of 32767 random books (about 65 MB) and
# 10,000 of 3, tqvtotal with --jobs=1 and with its default threads against
# wc -l on the same files (wall and CPU), its peak memory and the CPU time
# of a piped key. Then the two pairs of the big set once more through the
# paired timer farm-bench, where it is installed (medians).
#   tools/bench_load.sh [bench_load options, e.g. --runs 10 --keep DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${BUILD_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal make_catalogue bench_load >/dev/null

# The catalogues stay in one folder for both timers (bench_load's --keep,
# given last, wins over one given before).
dir=$(mktemp -d "${TMPDIR:-/tmp}/bench-load.XXXXXX")
trap 'rm -rf "$dir"' EXIT
keep=$dir
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [[ ${args[i]} == --keep ]]; then keep=${args[i + 1]}; fi
done
"$build_dir/tools/bench_load" --keep "$keep" "$@"

if ! command -v farm-bench >/dev/null; then
  echo "farm-bench is not installed: no second timing"
  exit 0
fi
tqvtotal=$build_dir/totalizer/tqvtotal
big=("$keep"/books*.tqv)
for jobs in "" --jobs=1; do
  echo "farm-bench, big set, tqvtotal ${jobs:-(default threads)} against wc -l (A/B: min, median, max):"
  farm-bench -n 11 --vs "wc -l ${big[*]}" -- "$tqvtotal" $jobs "${big[@]}" 2>&1 |
    grep -E '^(A|B) (cpu|wall) s|^A/B (cpu|wall)' | sed 's/^/  /'
done
