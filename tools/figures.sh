#!/usr/bin/env bash
# Prints every figure the README quotes, measured here and now:
#   - the loading benchmark (tqvtotal against wc -l side by side on a big
#     and a small set, start-up against /bin/true, peak memory, the big set
#     as CSV against loading it for the table);
#   - the system calls tqvtotal makes per catalogue (strace -c);
#   - the bytes the display writes per frame, idle CPU and key-to-frame time;
#   - peak resident memory of both programs with endless and huge input;
#   - keys in a burst: 1, 3 and 50 cursor keys and p, q in one write, each a step;
#   - the fault and terminal figures of the tests (every interruption point,
#     every failed or killed call, every way out of both programs);
#   - with FUZZ_SECONDS=N, each fuzz target run for N seconds.
#   tools/figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${TEST_PACKAGES[@]}" time

jobs=$(nproc 2>/dev/null || echo 2)
echo "== figures measured $(date -u +%Y-%m-%d) on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== loading (release build)"
tools/bench_load.sh --runs 10

release=${TOVIX_BUILD_DIR:-build/release}
cmake --build "$release" -j "$jobs" --target bench_render bench_keys key_echo tqvtotal setup make_catalogue >/dev/null
echo "== display"
"$release/tools/bench_render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$release/tools/make_catalogue" --random 2000 --seed 3 --years 2015-2024 "$work/books.tqv" >/dev/null
if command -v strace >/dev/null; then
  echo "== system calls per catalogue (strace -c: 1001 small catalogues against 1)"
  for i in $(seq 0 1000); do
    "$release/tools/make_catalogue" --random 3 --seed "$i" "$work/s$i.tqv" >/dev/null
  done
  calls() { strace -f -c -o "$work/calls" "$release/totalizer/tqvtotal" "$@" </dev/null >/dev/null 2>&1 || true
            awk '$NF == "total" { print $4 }' "$work/calls"; }
  one=$(calls "$work/s0.tqv")
  many=$(calls "$work"/s*.tqv)
  echo "  $one calls for 1 catalogue, $many for 1001:" \
    "$(awk -v a="$one" -v b="$many" 'BEGIN { printf "%.2f", (b - a) / 1000 }') per catalogue (target: at most 6)"
fi
echo "== keys (tqvtotal on a pseudo-terminal)"
(cd "$work" && "$OLDPWD/$release/tools/bench_keys" "$OLDPWD/$release/totalizer/tqvtotal" books.tqv)
echo "== keys in a burst (tqvtotal on a pseudo-terminal, one book a year or more from 1960 to 2024)"
mkdir "$work/burst"
"$release/tools/make_catalogue" --random 4000 --seed 5 --years 1960-2024 "$work/burst/years.tqv" >/dev/null
(cd "$work/burst" && "$OLDPWD/$release/tools/bench_keys" --burst 2024 "$OLDPWD/$release/totalizer/tqvtotal" years.tqv)

echo "== endless and huge input (release build, peak resident memory of the program)"
tqvtotal_bin="$PWD/$release/totalizer/tqvtotal"
setup_bin="$PWD/$release/setup/setup"
# Prints the peak of the last command of a pipeline run under GNU time, and
# how it ended (timeout's 124: still running when stopped, as endless input
# means).
peak() {
  local label=$1; shift
  local report
  report=$( (cd "$work" && "$@") 2>&1 >/dev/null | grep '^peak' | tail -1)
  printf '  %-44s %s\n' "$label" "$report"
}
measured='/usr/bin/time -f "peak %M KiB, status %x"'
peak "yes q | tqvtotal books.tqv" bash -c "yes q | $measured $tqvtotal_bin books.tqv"
peak "tqvtotal books.tqv </dev/zero (5 s)" bash -c "$measured timeout 5 $tqvtotal_bin books.tqv </dev/zero"
peak "yes | setup (5 s)" bash -c "yes | $measured timeout 5 $setup_bin"
peak "head -c 100M /dev/zero | setup" bash -c "head -c 100M /dev/zero | $measured $setup_bin"
peak "a 10 MB directory line, then the save" bash -c \
  "{ printf '\r%.0s' {1..11}; head -c 10M /dev/zero | tr '\\0' a; printf '\nA:\\\\TMP\n\rD\n\r\r\r\r\ry'; } | $measured $setup_bin"
rm -f "$work/tovix.ini"

echo "== faults and the terminal (dev build)"
cmake --preset dev >/dev/null
cmake --build build/dev -j "$jobs" --target fault_tests pty_tests >/dev/null
{ build/dev/tests/fault_tests; build/dev/tests/pty_tests --gtest_filter='TerminalMatrix.*'; } |
  grep -E '^figure:|tests? ran|PASSED|FAILED' | sed 's/^figure: /  /'

if [ -n "${FUZZ_SECONDS:-}" ]; then
  echo "== fuzzing, $FUZZ_SECONDS s per target"
  tools/fuzz.sh "$FUZZ_SECONDS"
fi
