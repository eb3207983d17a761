#!/usr/bin/env bash
# Checks the names of our own code against the one naming rule of .clang-tidy
# (clang-tidy's readability-identifier-naming, nothing else), one file per
# process, every source of the build's compile database that lies in our
# folders; headers of ours are checked through the sources that include them.
# Generated files (in the build tree) and the headers of the system and of
# GoogleTest are not. Prints each finding once and exits with status 1 when
# there is any.
#   tools/check_names.sh [BUILD_DIR]          check (BUILD_DIR: build/dev)
#   tools/check_names.sh --fix [BUILD_DIR]    rename what it finds, each edit of a
#                                             shared header applied once
# The build directory is configured with the dev preset when it has no
# compile database yet, and brought up to date first (files generated while
# building must exist for the sources to parse).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh

fix=no
if [ "${1:-}" = --fix ]; then
  fix=yes
  shift
fi
build_dir=${1:-build/dev}
need_packages "${BUILD_PACKAGES[@]}" "${NAMES_PACKAGES[@]}"

root=$(pwd -P)
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake --preset dev -B "$build_dir" >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" >/dev/null

out=$(mktemp -d "${TMPDIR:-/tmp}/tovix-names.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Our sources: the database names each file once per target that compiles it.
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build_dir/compile_commands.json" |
  grep -E "^$root/(platform|totalizer|setup|tests|tools|fuzz)/" | sort -u >"$out/files"
if [ ! -s "$out/files" ]; then
  echo "check_names: no sources of ours in $build_dir/compile_commands.json" >&2
  exit 2
fi

# The database may come from GCC: clang is told to pass over GCC's own warning
# options, and to keep warnings as warnings (only the naming check counts).
export root build_dir out fix
check_one() {
  local name
  name=$(printf '%s' "$1" | tr / _)
  local args=(-p "$build_dir" --quiet --header-filter="^$root/(platform|totalizer|setup|tests|tools|fuzz)/"
              --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error)
  [ "$fix" = yes ] && args+=(--export-fixes="$out/$name.yaml")
  clang-tidy-14 "${args[@]}" "$1" >"$out/$name.log" 2>"$out/$name.err" ||
    echo "$1" >>"$out/failed"
}
export -f check_one
xargs -P "$jobs" -n 1 bash -c 'check_one "$0"' <"$out/files"

if [ "$fix" = yes ]; then
  clang-apply-replacements-14 "$out"
  echo "check_names: renamed; run tools/check_names.sh again to see what is left"
  exit 0
fi

# Each finding once, however many sources include its header, with the line
# and the suggestion under it; then the errors of any source that did not parse.
cat "$out"/*.log | awk -v count="$out/count" '
  /^(\/.*: )?(warning|error): / { keep = !seen[$0]++; if (keep) n++ }
  keep { print }
  END { print n + 0 > count }
'
count=$(cat "$out/count")
if [ -s "$out/failed" ]; then
  while read -r file; do
    name=$(printf '%s' "$file" | tr / _)
    if ! grep -q 'readability-identifier-naming' "$out/$name.log"; then
      echo "check_names: clang-tidy could not check $file:" >&2
      cat "$out/$name.log" "$out/$name.err" >&2
      count=$((count + 1))
    fi
  done <"$out/failed"
fi
files=$(wc -l <"$out/files")
if [ "$count" -gt 0 ]; then
  echo "check_names: $count findings against the naming rule of .clang-tidy ($files sources checked)" >&2
  exit 1
fi
echo "check_names: every name follows the rule ($files sources checked)"
