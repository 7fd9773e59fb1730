#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration into build-tsan/ and runs the
# concurrency stress tests (every test whose name contains "Stress") under it;
# then, on the release build in build/, the long forms of the tests that repeat a
# hazard many times (the regular run keeps their short forms) and the long runs of
# the player (tests named "DISABLED_LongRun...", minutes each), where the
# sanitizer's own memory stays out of what they measure.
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

# Saves killed at random moments, 200 times: under the thread sanitizer a kill
# hardly ever lands in a write, so this one runs on the release build.
"$root/Tools/build.sh" GameADVTests
ROVED_SAVE_INTERRUPTION_KILLS=200 "$root/build/Tests/GameADVTests" --gtest_filter='SaveInterruption.*'

# The player's long runs measure its resident memory over many frames.
"$root/Tools/build.sh" ClassesTests RovedPlayer roved-sample-data
"$root/build/Tests/ClassesTests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LongRun*'
