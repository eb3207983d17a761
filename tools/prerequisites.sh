# Shared by the scripts in tools/ and .ci/run (source it, do not run it).
#
#   need_packages PACKAGE...
#
# makes sure the Debian packages are installed. As root it installs the
# missing ones (after one apt-get update); otherwise it prints the one
# command that installs them and exits with status 1.

# What building the programs needs, and what the tests need on top (strace
# injects faults into the file calls of a run; locales brings localedef and
# the Shift-JIS character map for the test of a Shift-JIS terminal; python3
# reads the JSON tally back with a parser of its own).
BUILD_PACKAGES=(g++ make cmake)
TEST_PACKAGES=(g++ make cmake libgtest-dev libgmock-dev strace locales python3)

tovix_apt_updated=no

need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "prerequisites: not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  if [ "$tovix_apt_updated" = no ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
    tovix_apt_updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
