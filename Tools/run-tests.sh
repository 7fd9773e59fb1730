#!/usr/bin/env bash
# Builds everything and runs every test. CTest runs each test suite in one
# process; when some fail, the failed tests are listed by name at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh"
cd "$root/build"
if ctest --output-on-failure -j "$(nproc)" --timeout 600; then
    exit 0
fi
echo "Failed tests:"
grep -ho '^\[  FAILED  \] [^ ]*\.[^ ]*' Testing/Temporary/LastTest.log | sed 's/^\[  FAILED  \] /  /' | sort -u
exit 1
