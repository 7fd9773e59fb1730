#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
