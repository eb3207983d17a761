#!/usr/bin/env bash
# Prints every figure of docs/performance.md and docs/reliability.md, measured here and now:
#   - the loading benchmark (tqvtotal against wc -l side by side on a big
#     and a small set, start-up against /bin/true, peak memory, the big set
#     as CSV against loading it for the table);
#   - the start of tqvtotal --csv against /bin/true (three rounds of pairs,
#     with its page faults and system calls);
#   - the system calls tqvtotal makes per catalogue (strace -c);
#   - the bytes the display writes per frame (in the model and in the real
#     program), idle CPU and key-to-frame time;
#   - peak resident memory of both programs with endless and huge input;
#   - keys in a burst: 1, 3 and 50 cursor keys and p, q in one write, each a step;
#   - the fault and terminal figures of the tests (every interruption point,
#     every failed or killed call, every way out of both programs, 5000 files);
#   - with FUZZ_SECONDS=N, each fuzz target run for N seconds;
#   - with CI_TIME=1, the time .ci/run takes on 2 cores (on a copy of the
#     sources, as root: it builds everything four times).
#   tools/figures.sh
# TOVIX_BUILD_DIR=DIR puts the optimised build elsewhere (build/release),
# TOVIX_DEV_BUILD_DIR=DIR the build with the tests (build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${TEST_PACKAGES[@]}" time

jobs=$(nproc 2>/dev/null || echo 2)
# Each heading carries the date and time its figures were measured.
section() { echo "== $* (measured $(date -u '+%Y-%m-%d %H:%M') UTC)"; }
section "figures on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

section "loading (release build)"
tools/bench_load.sh --runs 10

section "start-up (release build)"
tools/bench_start.sh

release=${TOVIX_BUILD_DIR:-build/release}
dev=${TOVIX_DEV_BUILD_DIR:-build/dev}
cmake --build "$release" -j "$jobs" --target bench_render bench_keys key_echo tqvtotal setup make_catalogue >/dev/null
section "display model"
"$release/tools/bench_render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$release/tools/make_catalogue" --random 2000 --seed 3 --years 2015-2024 "$work/books.tqv" >/dev/null
if command -v strace >/dev/null; then
  section "system calls per catalogue (strace -c: 1001 small catalogues against 1)"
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
section "names (release build)"
# 2,000 catalogues among 50,000 entries, named once exactly and once in the
# other case (each found by the lookup without regard to case).
names="$work/names"
mkdir "$names"
(cd "$names" && seq -f 'e%.0f' 1 48000 | xargs touch)
"$release/tools/make_catalogue" --random 1 --seed 1 "$work/one.tqv" >/dev/null
exact=() other=()
for i in $(seq 1 2000); do
  cp "$work/one.tqv" "$names/B$i.TQV"
  exact+=("B$i.TQV")
  other+=("b$i")
done
seconds() { local TIMEFORMAT=%R; { time "$@" </dev/null >/dev/null 2>&1; } 2>&1; }
t_exact=$(cd "$names" && seconds "$OLDPWD/$release/totalizer/tqvtotal" "${exact[@]}")
t_other=$(cd "$names" && seconds "$OLDPWD/$release/totalizer/tqvtotal" "${other[@]}")
echo "  2,000 names in a directory of 50,000 entries: $t_other s typed in the other case," \
     "$t_exact s typed exactly"
# The same while another program keeps writing the directory.
(cd "$names" && while :; do : >busy; rm -f busy; done) &
busy_writer=$!
t_busy=$(cd "$names" && seconds "$OLDPWD/$release/totalizer/tqvtotal" "${other[@]}")
kill "$busy_writer" 2>/dev/null || true
wait "$busy_writer" 2>/dev/null || true
echo "  the same 2,000 in the other case while another program writes the directory: $t_busy s"
# A name of 25,000 components (50 KB) on a stack of 1 MiB.
deep=$(printf 'x/%.0s' $(seq 1 25000))f.tqv
status=0
t_deep=$( (ulimit -s 1024; seconds "$release/totalizer/tqvtotal" "$deep") ) || true
(ulimit -s 1024; "$release/totalizer/tqvtotal" "$deep" </dev/null >/dev/null 2>&1) || status=$?
echo "  a name of 25,000 components, 1 MiB of stack: status $status in $t_deep s"
section "keys and frames (tqvtotal on a pseudo-terminal)"
(cd "$work" && "$OLDPWD/$release/tools/bench_keys" "$OLDPWD/$release/totalizer/tqvtotal" books.tqv)
section "keys in a burst (tqvtotal on a pseudo-terminal, one book a year or more from 1960 to 2024)"
mkdir "$work/burst"
"$release/tools/make_catalogue" --random 4000 --seed 5 --years 1960-2024 "$work/burst/years.tqv" >/dev/null
(cd "$work/burst" && "$OLDPWD/$release/tools/bench_keys" --burst 2024 "$OLDPWD/$release/totalizer/tqvtotal" years.tqv)

section "endless and huge input (release build, peak resident memory of the program)"
tqvtotal_bin="$PWD/$release/totalizer/tqvtotal"
setup_bin="$PWD/$release/setup/setup"
# Prints the peak of the last command of a pipeline run under GNU time, and
# how it ended (timeout's 124: still running when stopped, as endless input
# means).
peak() {
  local label=$1; shift
  local report
  # The status is in the report: a run that timeout stops (124, as endless
  # input means) must not end this script under set -e.
  report=$( (cd "$work" && "$@") 2>&1 >/dev/null | grep '^peak' | tail -1) || true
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

section "faults, files and the terminal (dev build)"
cmake --preset dev -B "$dev" >/dev/null
cmake --build "$dev" -j "$jobs" --target fault_tests pty_tests >/dev/null
{ "$dev/tests/fault_tests"; "$dev/tests/pty_tests" --gtest_filter='TerminalMatrix.*'; } |
  grep -E '^figure:|tests? ran|PASSED|FAILED' | sed 's/^figure: /  /' || true  # a failure shows as FAILED

if [ -n "${FUZZ_SECONDS:-}" ]; then
  section "fuzzing, $FUZZ_SECONDS s per target"
  tools/fuzz.sh "$FUZZ_SECONDS"
fi

if [ -n "${CI_TIME:-}" ]; then
  section ".ci/run on 2 cores (taskset), on a copy of the sources"
  ci_copy=$(mktemp -d)
  tar --exclude=./build --exclude=./.git -cf - . | tar -C "$ci_copy" -xf -
  start=$(date +%s)
  if (cd "$ci_copy" && taskset -c 0,1 bash .ci/run >"$ci_copy/ci.log" 2>&1); then
    echo "  .ci/run passed in $(( $(date +%s) - start )) s (target: about 15 minutes)"
  else
    echo "  .ci/run failed after $(( $(date +%s) - start )) s; the end of its log:"
    tail -20 "$ci_copy/ci.log"
  fi
  rm -rf "$ci_copy"
fi
