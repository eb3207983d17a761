# Shared by the scripts in tools/ and .ci/run (source it, do not run it).
#
#   need_packages PACKAGE... [-- WANTED...]
#
# makes sure the Debian packages are installed. As root it installs the
# missing ones (after one apt-get update), waiting for apt's lock when
# another apt holds it, with apt's output in a log that is shown only when
# apt fails; the WANTED ones, whose tests skip without them, where they can
# be installed (else it says so and goes on). Otherwise it prints the one
# command that installs every missing package, WANTED ones too, to be run as
# root, and exits with status 1 (goes on when only WANTED ones are missing).
#
#   want_packages WANTED...
#
# the same for WANTED packages alone.

# What building the programs needs, what the tests need on top (strace
# injects faults into the file calls of a run; locales brings localedef and
# the Shift-JIS character map for the test of a Shift-JIS terminal;
# bash-completion runs the completion functions under test; gawk, which
# takes over awk from mawk, shows that the scripts give the same under both;
# python3
# reads the JSON tally and the report page back with parsers of its own, and
# python3-jsonschema checks the JSON against its schema; mandoc checks the
# manual pages, with groff, which man-db brings), the two browsers that lay
# the report page out (with a Japanese font that has a bold
# face, else every kanji is an empty box and nothing Japanese is bold in
# Firefox; pdftotext reads the page printed to PDF back),
# and what the Debian package needs (file and dpkg-shlibdeps for CPack's
# dependencies); the check of the names needs clang-tidy, and
# clang-apply-replacements to rename.
BUILD_PACKAGES=(g++ make cmake)
TEST_PACKAGES=(g++ make cmake libgtest-dev libgmock-dev strace locales bash-completion gawk python3
               python3-jsonschema mandoc groff-base man-db)
BROWSER_PACKAGES=(chromium firefox-esr fonts-noto-cjk poppler-utils)
PACKAGE_PACKAGES=(g++ make cmake file dpkg-dev)
NAMES_PACKAGES=(clang-tidy-14 clang-tools-14)
FORMAT_PACKAGES=(clang-format-14)

tovix_apt_updated=no
tovix_apt_lock_wait=600   # seconds

# True when another process holds one of apt's or dpkg's locks.
apt_lock_held() {
  command -v lslocks >/dev/null 2>&1 &&
    lslocks -n -o PATH 2>/dev/null |
    grep -qE '^/var/lib/(dpkg/lock|dpkg/lock-frontend|apt/lists/lock)$'
}

# Waits while another process holds apt's lock, saying so once; apt-get's
# own DPkg::Lock::Timeout covers a lock taken after this.
wait_for_apt_lock() {
  apt_lock_held || return 0
  echo "prerequisites: another apt or dpkg holds the package lock (automatic updates?);" \
       "waiting for it, at most $((tovix_apt_lock_wait / 60)) minutes ..." >&2
  local waited=0
  while apt_lock_held && [ "$waited" -lt "$tovix_apt_lock_wait" ]; do
    sleep 2
    waited=$((waited + 2))
  done
}

# Runs apt-get with its output in a log; on failure shows the log and exits.
run_apt_get() {
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/tovix-apt.XXXXXX")
  wait_for_apt_lock
  if ! DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$tovix_apt_lock_wait" \
       "$@" >"$log" 2>&1 </dev/null; then
    echo "prerequisites: apt-get $* failed; its output:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# The packages of the list that are not installed.
missing_of() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

need_packages() {
  local needed=() wanted=() package
  while [ $# -gt 0 ] && [ "$1" != -- ]; do needed+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  wanted=("$@")
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "prerequisites: not a Debian system; make sure these are installed: ${needed[*]} ${wanted[*]}" >&2
    return 0
  fi
  local missing=() missing_wanted=()
  mapfile -t missing < <(missing_of "${needed[@]}")
  mapfile -t missing_wanted < <(missing_of "${wanted[@]}")
  [ ${#missing[@]} -eq 0 ] && [ ${#missing_wanted[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    local sudo="" all=("${missing[@]}" "${missing_wanted[@]}")
    command -v sudo >/dev/null 2>&1 && sudo="sudo "
    if [ ${#missing[@]} -gt 0 ]; then
      echo "Missing packages: ${all[*]}. Install them as root with:" >&2
    else
      echo "Without ${all[*]} some tests are skipped. Install them as root with:" >&2
    fi
    echo "  ${sudo}apt-get update && ${sudo}apt-get install -y --no-install-recommends ${all[*]}" >&2
    [ ${#missing[@]} -eq 0 ] && return 0
    exit 1
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]} ..." >&2
    apt_get_update_once
    run_apt_get install -y --no-install-recommends "${missing[@]}"
  fi
  if [ ${#missing_wanted[@]} -gt 0 ]; then
    echo "Installing ${missing_wanted[*]} ..." >&2
    apt_get_update_once
    ( run_apt_get install -y --no-install-recommends "${missing_wanted[@]}" ) ||
      echo "prerequisites: without ${missing_wanted[*]}, the tests that need them are skipped" >&2
  fi
}

apt_get_update_once() {
  [ "$tovix_apt_updated" = yes ] && return 0
  run_apt_get update
  tovix_apt_updated=yes
}

want_packages() {
  need_packages -- "$@"
}
