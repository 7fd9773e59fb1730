#!/usr/bin/env bash
# Builds the named targets into build/ (Release, Ninja), or every target when none
# is named, after installing the Debian packages that are missing. The build
# folder is configured once: the build re-runs CMake itself when a CMakeLists.txt
# or a source list changes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/install-deps.sh"
if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build "$root/build" "${targets[@]}"
