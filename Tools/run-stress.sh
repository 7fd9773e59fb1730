#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration into build-tsan/ and runs the
# concurrency stress tests (every test whose name contains "Stress") under it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/install-deps.sh"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_TSAN=ON \
      -DROVED_BUILD_BENCHMARKS=OFF
cmake --build "$root/build-tsan"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
for binary in "$root"/build-tsan/Tests/*Tests; do
    "$binary" --gtest_filter='*Stress*'
done
