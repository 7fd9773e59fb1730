#!/usr/bin/env bash
# The long and sanitizer runs, in three parts (see --help); all three by default,
# in this order.
#
# tsan: builds the ThreadSanitizer configuration into build-tsan/ and runs the
# whole suite under it, then the concurrency stress tests (every test whose name
# contains "Stress") again, each binary's in one process, and
# the threaded graphics client's and the Metal displays' tests, the player's
# golden-frame and process tests and the player on Metal through the threaded
# client (the player built with the sanitizer, its threads from start-up to
# quit).
#
# long: on the release build in build/, the
# long forms of the tests that repeat a hazard many times (the regular run keeps
# their short forms: saves killed at random moments, the job system's frame
# chains), the long runs of the player (tests named "DISABLED_LongRun...",
# minutes each), where the sanitizer's own memory stays out
# of what they measure, and every test binary whole in a few shuffled orders (the
# regular run shuffles each suite in a process of its own: here what one suite
# leaves for another shows).
#
# asan: the long form of the damaged-data replay under
# AddressSanitizer and UndefinedBehaviorSanitizer (Tools/run-damaged-data.sh) and the
# whole suite under those two, in build-asan/ (the folder the replay builds in).
#
# A sanitizer report stops the process it is in and so fails its test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'USAGE'
Usage: Tools/run-stress.sh [--part PART]...

Runs the long and sanitizer checks; each part builds what it runs.

  --part tsan   the whole suite, the stress tests, the threaded graphics client and
                the player under ThreadSanitizer (build-tsan/)
  --part long   on the release build (build/): the long forms of the killed-save
                test and the job system's frame chains, the player's long runs and
                every test binary whole in the orders of three seeds
  --part asan   the long damaged-data replay and the whole suite under
                AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
  --help        this text

--part may be given more than once; the parts run in the order above. Without it
all three run, which takes hours.
USAGE
}

run_tsan=0
run_long=0
run_asan=0
while [ $# -gt 0 ]; do
    case "$1" in
        --help | -h)
            usage
            exit 0
            ;;
        --part)
            if [ $# -lt 2 ]; then
                echo "--part needs a value: tsan, long or asan (see --help)" >&2
                exit 2
            fi
            case "$2" in
                tsan) run_tsan=1 ;;
                long) run_long=1 ;;
                asan) run_asan=1 ;;
                *)
                    echo "unknown part $2: tsan, long or asan (see --help)" >&2
                    exit 2
                    ;;
            esac
            shift 2
            ;;
        *)
            echo "unknown argument $1 (see --help)" >&2
            exit 2
            ;;
    esac
done
if [ $((run_tsan + run_long + run_asan)) -eq 0 ]; then
    run_tsan=1
    run_long=1
    run_asan=1
fi

"$root/Tools/install-deps.sh"

tsan_part() {
    cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_TSAN=ON \
          -DROVED_BUILD_BENCHMARKS=OFF
    cmake --build "$root/build-tsan"
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/Tools/tsan-suppressions.txt"
    (cd "$root/build-tsan" && ctest -j "$(nproc)" --timeout 1800) ||
        { echo "the suite fails under ThreadSanitizer" >&2; exit 1; }
    for binary in "$root"/build-tsan/Tests/*Tests; do
        "$binary" --gtest_filter='*Stress*'
    done
    # The threaded graphics client with its worker, and the Metal displays' buffers
    # made and wrapped through it.
    "$root/build-tsan/Tests/RuntimeGfxDeviceThreadedTests" \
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
}

long_part() {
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
}

asan_part() {
    "$root/Tools/run-damaged-data.sh"

    # The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: memory
    # errors and undefined behaviour; leaks are the fuzz runs' to find
    # (Tools/run-fuzz.sh checks them).
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_SANITIZE=ON \
          -DROVED_BUILD_BENCHMARKS=OFF
    cmake --build "$root/build-asan"
    (cd "$root/build-asan" && ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" ctest -j "$(nproc)" --timeout 1800) ||
        { echo "the suite fails under AddressSanitizer and UndefinedBehaviorSanitizer" >&2; exit 1; }
}

[ "$run_tsan" -eq 0 ] || tsan_part
[ "$run_long" -eq 0 ] || long_part
[ "$run_asan" -eq 0 ] || asan_part
