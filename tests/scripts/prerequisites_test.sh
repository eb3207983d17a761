#!/usr/bin/env bash
# What tools/prerequisites.sh tells someone who is not root: the command that
# works on a fresh Debian machine, with sudo only where sudo is installed.
#   prerequisites_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: prerequisites_test.sh SOURCE_DIR}
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "Skipped: not a Debian system"
  exit 77
fi
missing=tovix-no-such-package
status=0
for sudo in present absent; do
  # id and command are replaced, so that the run is never root and sees sudo
  # only when asked to; nothing is installed either way.
  told=$(bash -c '
    . "$1/tools/prerequisites.sh"
    sudo_is=$3
    id() { echo 1000; }
    command() {
      if [ "$1" = -v ] && [ "$2" = sudo ]; then [ "$sudo_is" = present ]; return; fi
      builtin command "$@"
    }
    need_packages make "$2"
    echo "not stopped"' _ "$source_dir" "$missing" "$sudo" 2>&1)
  rc=$?
  prefix=""
  [ "$sudo" = present ] && prefix="sudo "
  expected="Missing packages: $missing. Install them as root with:
  ${prefix}apt-get update && ${prefix}apt-get install -y --no-install-recommends $missing"
  if [ "$rc" -ne 1 ] || [ "$told" != "$expected" ]; then
    echo "FAILED with sudo $sudo: status $rc, told:"
    echo "$told"
    status=1
  fi
done
exit "$status"
