#!/usr/bin/env bash
# Makes the picture of the report page in the README: the page of the bundled
# sample (tqvtotal --html) as headless Chromium draws it, the top of it in an
# 800 x 1000 window, as a PNG.
#   tools/page_picture.sh [OUTPUT]     (default docs/report_page.png)
# Builds tqvtotal optimised (the release preset, in build/release) first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/prerequisites.sh"
need_packages "${BUILD_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}"

output=${1:-$root/docs/report_page.png}
case "$output" in /*) ;; *) output=$PWD/$output ;; esac
build_dir=${TOVIX_BUILD_DIR:-build/release}
case "$build_dir" in /*) ;; *) build_dir=$root/$build_dir ;; esac
(cd "$root" && cmake --preset release -B "$build_dir" >/dev/null &&
   cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target tqvtotal) >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/tovix-picture.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/examples/sample.tqv" "$work/"
(cd "$work" && LC_ALL=C.UTF-8 "$build_dir/totalizer/tqvtotal" --html sample >page.html)
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # the sandbox refuses to run as root
HOME=$work chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
  --hide-scrollbars --force-device-scale-factor=1 --window-size=800,1000 \
  --screenshot="$output" "file://$work/page.html" >"$work/chromium.log" 2>&1 ||
  { cat "$work/chromium.log" >&2; exit 1; }
echo "$output: $(stat -c %s "$output") bytes"
