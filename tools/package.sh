#!/usr/bin/env bash
# Builds the Debian package tovix-tools_VERSION_ARCH.deb in build/release:
# installs what packaging needs (as root; otherwise says what to install),
# builds the release preset, runs CPack with its output in a log shown only
# on failure, and stops when the package's dependencies could not be worked
# out. Where lintian is installed it checks the package too, and any error or
# warning fails the run.
#   tools/package.sh
# TOVIX_MAINTAINER="Name <address>" sets the package's Maintainer field (the
# CMake cache variable of that name; without it the field is a placeholder).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prerequisites.sh
need_packages "${PACKAGE_PACKAGES[@]}"

build_dir=${TOVIX_BUILD_DIR:-build/release}
echo "Building the programs in $build_dir ..." >&2
cmake --preset release -B "$build_dir" ${TOVIX_MAINTAINER:+"-DTOVIX_MAINTAINER=$TOVIX_MAINTAINER"} >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"

echo "Making the package ..." >&2
log="$build_dir/cpack.log"
if ! (cd "$build_dir" && cpack) >"$log" 2>&1; then
  echo "package: cpack failed; its output:" >&2
  cat "$log" >&2
  exit 1
fi
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log" | tail -1)
[ -n "$deb" ] && [ -f "$deb" ] || { echo "package: no .deb in the output of cpack:" >&2; cat "$log" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends || true)
if [ -z "$depends" ]; then
  echo "package: the dependencies of the programs could not be worked out" \
       "(dpkg-shlibdeps); not making a package without Depends. cpack said:" >&2
  cat "$log" >&2
  rm -f "$deb"
  exit 1
fi
echo "Depends: $depends" >&2
if command -v lintian >/dev/null 2>&1; then
  echo "Checking it with lintian ..." >&2
  lintian --fail-on error,warning "$deb"
fi
echo "$deb"
