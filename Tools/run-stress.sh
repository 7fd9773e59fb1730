#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration into build-tsan/ and runs the
# concurrency stress tests (every test whose name contains "Stress") under it;
# then the long runs of the player (tests named "DISABLED_LongRun...", minutes
# each) in the Release build, where the sanitizer's own memory stays out of
# what they measure.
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
"$root/Tools/build.sh" ClassesTests RovedPlayer roved-sample-data
"$root/build/Tests/ClassesTests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LongRun*'
