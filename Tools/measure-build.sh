#!/usr/bin/env bash
# Measures what the build costs on a CI-sized machine (two cores) and prints each
# figure beside the baseline below.
set -euo pipefail

usage()
{
    cat <<'EOF'
Usage: Tools/measure-build.sh [--source DIR] [--build-dir DIR] [--cpus LIST]

Measures the build of a source tree on two cores (ninja -j2 under taskset, ccache
disabled) in a fresh build folder and prints, beside the baseline figures:
  - the cold build: processor time (user+sys of every compiler and linker) and wall time;
  - the rebuild after touching one source of Runtime/Loading;
  - the rebuild after touching Runtime/Core/Allocator/Memory.h;
  - the developer's loop: touch that Runtime/Loading source, build the test binary
    holding the Runtime/Loading tests and run those tests through ctest;
  - every test, as Tools/run-tests.sh runs them (ctest -j with as many jobs as
    processors), and the cold build and that run together: the README's test
    command from a fresh clone;
  - the slowest tests again, each alone.

  --source DIR     the tree to measure (default: this checkout)
  --build-dir DIR  the build folder, removed first (default: DIR/build-measure)
  --cpus LIST      the processors to pin to, as taskset takes them (default: 0,1)
  --help           this text

Other work on the machine changes wall times far more than processor times:
compare processor times, and repeat runs (interleaving the trees) when comparing.
EOF
}

# ---- Baseline ----
# The tree before the build was restructured for size (one test binary per area,
# no precompiled headers, no jumbo units), measured with this script on 2026-12-17:
# the mean of three runs, each beside a run of the new tree. Seconds of processor
# time (user+sys) and of wall time; wall times depend on what else runs.
readonly BASELINE_DATE="2026-12-17"
readonly BASELINE_COLD_CPU=904.9
readonly BASELINE_COLD_WALL=584.6
readonly BASELINE_SOURCE_CPU=5.7
readonly BASELINE_SOURCE_WALL=4.2
readonly BASELINE_HEADER_CPU=569.2
readonly BASELINE_HEADER_WALL=357.0
readonly BASELINE_LOOP_CPU=3.2
readonly BASELINE_LOOP_WALL=4.7

# Every test as Tools/run-tests.sh runs them (ctest -j2 pinned to two processors),
# on the tree before the test suites were made lighter, on 2026-12-18: one run
# beside a run of the lighter tree on two other processors of a busy machine,
# which took 178 s CPU and 561 s wall (its wall time the more stretched: its
# player suites count two processors and run alone).
readonly BASELINE_TESTS_DATE="2026-12-18"
readonly BASELINE_TESTS_CPU=288.0
readonly BASELINE_TESTS_WALL=493.8
# The goals: the cold build and every test within 12 minutes, no test over 20 s alone.
readonly GOAL_FRESH_CLONE_WALL=720
readonly GOAL_TEST_ALONE_WALL=20
# How many of the slowest tests run again alone.
readonly SLOWEST_RUN_ALONE=6

# ---- Arguments ----
root="$(cd "$(dirname "$0")/.." && pwd)"
source_dir="$root"
build_dir=""
cpus="0,1"
while [ $# -gt 0 ]; do
    case "$1" in
        --help|-h) usage; exit 0 ;;
        --source) source_dir="$(cd "$2" && pwd)"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --cpus) cpus="$2"; shift 2 ;;
        *) echo "Unknown argument: $1" >&2; usage >&2; exit 2 ;;
    esac
done
build_dir="${build_dir:-$source_dir/build-measure}"

readonly touched_source="Runtime/Loading/PreloadManager.cpp"
readonly touched_header="Runtime/Core/Allocator/Memory.h"
readonly module_tests="Tests/Runtime/Loading"

export CCACHE_DISABLE=1
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# ---- Measuring ----
# Runs a command pinned to the measuring processors; sets cpu and wall (seconds).
measure()
{
    local times
    if ! /usr/bin/time -f "%U %S %e" -o "$log.time" taskset -c "$cpus" "$@" >>"$log" 2>&1; then
        echo "Failed: $*" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    times="$(tail -n 1 "$log.time")"
    rm -f "$log.time"
    cpu="$(echo "$times" | awk '{printf "%.1f", $1 + $2}')"
    wall="$(echo "$times" | awk '{printf "%.1f", $3}')"
}

# Prints the figure just measured beside its baseline (of the date given), and the
# goal it answers to. A baseline of 0 is one not measured yet.
report()
{
    local name="$1" baseline_cpu="$2" baseline_wall="$3" baseline_date="$4" goal="${5:-}"
    local against
    if awk -v b="$baseline_cpu" 'BEGIN {exit !(b > 0)}'; then
        against="$(awk -v a="$cpu" -v b="$baseline_cpu" -v w="$baseline_wall" -v d="$baseline_date" \
                   'BEGIN {printf "baseline of %s: %s s CPU, %s s wall; CPU now %.0f%% of it", d, b, w, 100 * a / b}')"
    else
        against="no baseline measured"
    fi
    printf '%-56s %7s s CPU %7s s wall   (%s)\n' "$name" "$cpu" "$wall" "$against"
    if [ -n "$goal" ]; then
        printf '%-56s goal: %s\n' "" "$goal"
    fi
}

# The test binary that holds the module's tests: its own, or its area's in a tree
# with one binary per area.
module_test_target()
{
    if ninja -C "$build_dir" -t query RuntimeLoadingTests >/dev/null 2>&1; then
        echo RuntimeLoadingTests
    else
        echo RuntimeTests
    fi
}

# The ctest pattern of the module's tests: their suite names, read from the sources.
# CTest names a test <suite>.<test> in older trees and <binary>.<suite> now.
module_test_pattern()
{
    local suites
    suites="$(grep -ho '^TEST[_FP]*([A-Za-z0-9_]*' "$source_dir/$module_tests"/*.cpp | sed 's/.*(//' | sort -u |
              paste -sd '|')"
    echo "(^|\\.)($suites)(\\.|\$)"
}

# ---- Runs ----
echo "Measuring $source_dir in $build_dir on processors $cpus (ninja -j2, ccache disabled)"
rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1

measure ninja -C "$build_dir" -j2
report "cold build" "$BASELINE_COLD_CPU" "$BASELINE_COLD_WALL" "$BASELINE_DATE" "processor time at most 60% of the baseline"
cold_wall="$wall"
# Test discovery runs once here so that the loop below only lists the binary it rebuilt.
(cd "$build_dir" && ctest -N >>"$log")

touch "$source_dir/$touched_source"
measure ninja -C "$build_dir" -j2
report "rebuild after touching $touched_source" "$BASELINE_SOURCE_CPU" "$BASELINE_SOURCE_WALL" "$BASELINE_DATE"

touch "$source_dir/$touched_header"
measure ninja -C "$build_dir" -j2
report "rebuild after touching $touched_header" "$BASELINE_HEADER_CPU" "$BASELINE_HEADER_WALL" "$BASELINE_DATE"

target="$(module_test_target)"
pattern="$(module_test_pattern)"
touch "$source_dir/$touched_source"
measure bash -c "ninja -C '$build_dir' -j2 '$target' && cd '$build_dir' && ctest -j2 --timeout 600 -R '$pattern'"
report "touch it, build $target, run the Loading tests" "$BASELINE_LOOP_CPU" "$BASELINE_LOOP_WALL" "$BASELINE_DATE" \
    "under 60 s of wall time on two cores"

# ---- Every test ----
# The jobs are the processors the run may use, as Tools/run-tests.sh asks nproc.
jobs="$(taskset -c "$cpus" nproc)"
tests_log="$log.tests"
trap 'rm -f "$log" "$tests_log"' EXIT
# A failed test is listed but ends nothing: its time counts like the others'.
measure bash -c "cd '$build_dir' && { ctest -j$jobs --timeout 600 >'$tests_log' 2>&1 || true; }"
report "every test (ctest -j$jobs)" "$BASELINE_TESTS_CPU" "$BASELINE_TESTS_WALL" "$BASELINE_TESTS_DATE"
grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Timeout|Not Run|Skipped)\)' "$tests_log" | sed 's/^[[:space:]]*/  not passed: /' || true
fresh_wall="$(awk -v a="$cold_wall" -v b="$wall" 'BEGIN {printf "%.1f", a + b}')"
printf '%-56s %7s s wall (%s s building, %s s testing)\n' "the README's test command from a fresh clone" \
    "$fresh_wall" "$cold_wall" "$wall"
printf '%-56s goal: within %s s of wall time on two cores\n' "" "$GOAL_FRESH_CLONE_WALL"

# The slowest tests of that run, each again alone on the measuring processors.
# CTest's lines read "  n/N Test #k: <name> ......   Passed   12.34 sec". (The first
# few are taken by awk, which reads the whole list: head would end the sort with
# SIGPIPE, and the script with it under pipefail.)
echo "The slowest tests, alone (goal: none over $GOAL_TEST_ALONE_WALL s):"
grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$tests_log" |
    awk '{for (i = NF; i > 0; --i) if ($i == "sec") {print $(i - 1), $4; break}}' |
    sort -rn | awk -v n="$SLOWEST_RUN_ALONE" 'NR <= n' |
    while read -r shared name; do
        measure bash -c "cd '$build_dir' && { ctest --timeout 600 -R '^${name//./\\.}\$' || true; }"
        verdict=""
        if awk -v a="$wall" -v b="$GOAL_TEST_ALONE_WALL" 'BEGIN {exit !(a > b)}'; then
            verdict="  over the goal"
        fi
        printf '  %-60s %7s s alone (%s s CPU; %s s beside the others)%s\n' "$name" "$wall" "$cpu" "$shared" "$verdict"
    done
