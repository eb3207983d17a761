#!/usr/bin/env bash
# What a packager meets when configuring: without GoogleTest a plain
# configure stops with one line that says what to install or how to build
# without the tests, and that build goes through; TOVIX_MAINTAINER becomes the
# package's Maintainer.
#   configure_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: configure_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# CMAKE_DISABLE_FIND_PACKAGE_GTest: as on a machine without GoogleTest.
if out=$(cmake -S "$source_dir" -B "$work/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1); then
  fail "the configure without GoogleTest went through"
fi
line=$(printf '%s\n' "$out" | grep 'GoogleTest not found')
if [ "$(printf '%s\n' "$line" | grep -c 'libgtest-dev.*-DBUILD_TESTING=OFF')" != 1 ]; then
  fail "no one line naming libgtest-dev and -DBUILD_TESTING=OFF:"
  printf '%s\n' "$out" | tail -8
fi

maintainer='A Packager <packager@example.net>'
if ! out=$(cmake -S "$source_dir" -B "$work/packaged" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
             -DBUILD_TESTING=OFF "-DTOVIX_MAINTAINER=$maintainer" 2>&1); then
  fail "the configure with -DBUILD_TESTING=OFF failed:"
  printf '%s\n' "$out" | tail -8
elif ! grep -qF "set(CPACK_PACKAGE_CONTACT \"$maintainer\")" "$work/packaged/CPackConfig.cmake"; then
  fail "the Maintainer is not the one set: $(grep CPACK_PACKAGE_CONTACT "$work/packaged/CPackConfig.cmake")"
fi
exit "$status"
