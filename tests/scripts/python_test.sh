#!/usr/bin/env bash
# Runs a test written in Python, or skips it (status 77, "Skipped: ...")
# where python3 is not installed, as in a packager's plain build.
#   python_test.sh SCRIPT ARGUMENT...
set -uo pipefail
if ! command -v python3 >/dev/null 2>&1; then
  echo "Skipped: needs python3 (tools/test.sh installs it)"
  exit 77
fi
exec python3 "$@"
