#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration into build-tsan/ and runs the whole
# suite under it, then the concurrency stress tests (every test whose name
# contains "Stress") again, each binary's in one process, and
# the threaded graphics client's and the Metal displays' tests, the player's
# golden-frame and process tests and the player on Metal through the threaded
# client (the player built with the sanitizer, its threads from start-up to
# quit); then, on the release build in build/, the
# long forms of the tests that repeat a hazard many times (the regular run keeps
# their short forms: saves killed at random moments, the job system's frame
# chains), the long runs of the player (tests named "DISABLED_LongRun...",
# minutes each), where the sanitizer's own memory stays out
# of what they measure, and every test binary whole in a few shuffled orders (the
# regular run shuffles each suite in a process of its own: here what one suite
# leaves for another shows); last the long form of the damaged-data replay under
# AddressSanitizer and UndefinedBehaviorSanitizer (Tools/run-damaged-data.sh) and the
# whole suite under those two, in build-asan/ (the folder the replay builds in).
# A sanitizer report stops the process it is in and so fails its test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/install-deps.sh"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_TSAN=ON \
      -DROVED_BUILD_BENCHMARKS=OFF
cmake --build "$root/build-tsan"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
(cd "$root/build-tsan" && ctest -j "$(nproc)" --timeout 1800) ||
    { echo "the suite fails under ThreadSanitizer" >&2; exit 1; }
for binary in "$root"/build-tsan/Tests/*Tests; do
    "$binary" --gtest_filter='*Stress*'
done
# The threaded graphics client with its worker, and the Metal displays' buffers
# made and wrapped through it.
"$root/build-tsan/Tests/RuntimeGfxDeviceTests" \
    --gtest_filter='GfxDeviceClientTests.*:ClientCommandTable.*:GfxCommandStream.*:CommandLayout.*'
# The player under the sanitizer exits with its status (66) at the first race.
"$root/build-tsan/Tests/ClassesTests" \
    --gtest_filter='SampleGoldenFrame.*:SampleNovelGoldenFrame.*:PlayerProcess.*:MetalDisplayConnectionTest.*:DisplaySurfaceMTLTest.*'
# Metal through the threaded client on its render thread, some hundreds of frames:
# the sample, and the novel played through by its taps.
bundles="$(mktemp -d)"
trap 'rm -rf "$bundles"' EXIT
"$root/build-tsan/Tools/SampleData/roved-sample-data" "$bundles/sample" >/dev/null
"$root/build-tsan/Tools/SampleData/roved-sample-data" --novel "$bundles/novel" >/dev/null
"$root/build-tsan/Classes/RovedPlayer" --bundle "$bundles/sample" --headless --frames 400 --metal-standin \
    -force-gfx-mt >/dev/null
"$root/build-tsan/Classes/RovedPlayer" --bundle "$bundles/novel" --headless --frames 2700 --metal-standin \
    -force-gfx-mt --input-file "$bundles/novel/NovelInput.txt" >/dev/null

# Saves killed at random moments, 200 times: under the thread sanitizer a kill
# hardly ever lands in a write, so this one runs on the release build.
"$root/Tools/build.sh" GameADVTests
ROVED_SAVE_INTERRUPTION_KILLS=200 "$root/build/Tests/GameADVTests" --gtest_filter='SaveInterruption.*'

# The job system's frame chains for two minutes, four copies at once on three
# processors, so that its threads are preempted inside the queues' operations.
"$root/Tools/build.sh" RuntimeJobsTests
for copy in 1 2 3 4; do
    ROVED_JOB_STRESS_SECONDS=120 taskset -c 0-2 "$root/build/Tests/RuntimeJobsTests" \
        --gtest_filter='JobSystemStressTest.FrameChains*' >/dev/null &
done
for copy in 1 2 3 4; do
    wait -n || { echo "the job system's frame chains failed in a long run" >&2; exit 1; }
done

# The player's long runs measure its resident memory over many frames.
"$root/Tools/build.sh" ClassesTests RovedPlayer roved-sample-data
"$root/build/Tests/ClassesTests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LongRun*'

# Each test binary whole, in the orders of a few fixed seeds (a failure repeats
# with the seed the run prints).
"$root/Tools/build.sh"
for seed in 5 11 23; do
    for binary in "$root"/build/Tests/*Tests; do
        (cd "$root/build/Tests" && LP_NUM_THREADS=0 "$binary" --gtest_shuffle --gtest_random_seed="$seed" >/dev/null) ||
            { echo "$(basename "$binary") fails in the order of seed $seed" >&2; exit 1; }
    done
done

"$root/Tools/run-damaged-data.sh"

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: memory
# errors and undefined behaviour; leaks are the fuzz runs' to find
# (Tools/run-fuzz.sh checks them).
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_SANITIZE=ON \
      -DROVED_BUILD_BENCHMARKS=OFF
cmake --build "$root/build-asan"
(cd "$root/build-asan" && ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" ctest -j "$(nproc)" --timeout 1800) ||
    { echo "the suite fails under AddressSanitizer and UndefinedBehaviorSanitizer" >&2; exit 1; }
