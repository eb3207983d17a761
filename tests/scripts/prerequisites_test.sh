#!/usr/bin/env bash
# What tools/prerequisites.sh tells someone who is not root: one command that
# works on a fresh Debian machine and installs every missing package, those
# whose tests skip without them too, with sudo only where sudo is installed;
# it stops unless only such wanted packages are missing.
#   prerequisites_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: prerequisites_test.sh SOURCE_DIR}
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "Skipped: not a Debian system"
  exit 77
fi
needed=tovix-no-such-package
wanted=tovix-no-such-browser
told() {  # SUDO ARGUMENTS-OF-need_packages...
  # id and command are replaced, so that the run is never root and sees sudo
  # only when asked to; nothing is installed either way.
  bash -c '
    . "$1/tools/prerequisites.sh"
    sudo_is=$2
    shift 2
    id() { echo 1000; }
    command() {
      if [ "$1" = -v ] && [ "$2" = sudo ]; then [ "$sudo_is" = present ]; return; fi
      builtin command "$@"
    }
    need_packages "$@"
    echo "not stopped"' _ "$source_dir" "$@" 2>&1
}
status=0
check() {  # LABEL EXPECTED-STATUS EXPECTED-TEXT SUDO ARGUMENTS...
  local label=$1 want_rc=$2 want=$3
  shift 3
  local got rc
  got=$(told "$@")
  rc=$?
  if [ "$rc" -ne "$want_rc" ] || [ "$got" != "$want" ]; then
    echo "FAILED: $label: status $rc, told:"
    echo "$got"
    echo "expected (status $want_rc):"
    echo "$want"
    status=1
  fi
}
for sudo in present absent; do
  prefix=""
  [ "$sudo" = present ] && prefix="sudo "
  command="  ${prefix}apt-get update && ${prefix}apt-get install -y --no-install-recommends"
  check "a needed package, sudo $sudo" 1 "Missing packages: $needed. Install them as root with:
$command $needed" "$sudo" make "$needed"
  check "needed and wanted packages, sudo $sudo" 1 "Missing packages: $needed $wanted. Install them as root with:
$command $needed $wanted" "$sudo" make "$needed" -- bash "$wanted"
  check "a wanted package alone, sudo $sudo" 0 "Without $wanted some tests are skipped. Install them as root with:
$command $wanted
not stopped" "$sudo" make -- "$wanted"
done
check "nothing missing" 0 "not stopped" absent make -- bash
exit "$status"
