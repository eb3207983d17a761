#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan and UBSan on) and
# runs each for a given number of seconds (default 60), then prints a line
# per target: executions, executions per second, edges covered, CPU seconds,
# and the crashes, timeouts and out-of-memory inputs found.
#   tools/fuzz.sh [SECONDS] [TARGET...]
#   FUZZ_PARALLEL=N   run up to N targets at once (default 1)
#   TOVIX_BUILD_DIR   build directory (default build/fuzz)
# Each target starts from fuzz/corpus/TARGET and fuzz/regressions/TARGET
# and keeps what it finds in BUILD/corpus/TARGET for the next run. Failing
# inputs are left in BUILD/artifacts; once the fault is fixed, copy each into
# fuzz/regressions/TARGET/ so that the ordinary test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages clang-14 libclang-rt-14-dev llvm-14 cmake make time

seconds=${1:-60}
shift || true
parallel=${FUZZ_PARALLEL:-1}
build=${TOVIX_BUILD_DIR:-build/fuzz}
cmake -S . -B "$build" -DTOVIX_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$build/artifacts"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# Runs one target; its figures go to BUILD/TARGET.result.
run_target() {
  local t=$1 corpus="$build/corpus/$1" log="$build/$1.log" seeds=()
  mkdir -p "$corpus"
  rm -f "$build/artifacts/$t-"*
  for d in "fuzz/corpus/$t" "fuzz/regressions/$t"; do [ -d "$d" ] && seeds+=("$d"); done
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  local rc=0
  /usr/bin/time -f '%U %S' -o "$build/$t.time" \
    "$build/fuzz/${t}_fuzz" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1 || rc=$?
  local execs rate edges cpu crashes timeouts ooms
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{print $2}' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{print $2}' || true)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}' || true)
  cpu=$(tail -1 "$build/$t.time" | awk '{printf "%.0f", $1 + $2}')
  crashes=$(find "$build/artifacts" -name "$t-crash-*" -o -name "$t-leak-*" | wc -l)
  timeouts=$(find "$build/artifacts" -name "$t-timeout-*" | wc -l)
  ooms=$(find "$build/artifacts" -name "$t-oom-*" | wc -l)
  printf '%-15s %12s %8s %6s %6s %7s %8s %4s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${edges:-?}" \
    "${cpu:-?}" "$crashes" "$timeouts" "$ooms" "$([ "$rc" -eq 0 ] && echo ok || echo "FAILED, see $log")" \
    >"$build/$t.result"
}

running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '%-15s %12s %8s %6s %6s %7s %8s %4s %s\n' target execs exec/s edges cpu_s crashes timeouts ooms status
status=0
for t in "${targets[@]}"; do
  cat "$build/$t.result"
  grep -q ' ok$' "$build/$t.result" || status=1
done
exit $status
