#!/usr/bin/env bash
# Start-up and frame cost of the player on the sample data, which draws its
# textured quad every frame: the player's own figures (each start-up phase; the
# time and heap allocations of a frame, from one display-link tick to the next,
# shell and every thread included; the main thread's processor time per frame)
# beside the whole process's times from /usr/bin/time, then the same run with the
# sample's camera disabled (nothing drawn), the two side by side, and the frame
# figures beside the baseline below. Arguments: the number of frames (default
# 600), then further player arguments. Frames free-run; pin the run to a core for
# steady figures:
#   taskset -c 3 Tools/run-player-benchmark.sh
set -euo pipefail

# ---- Baseline ----
# The tree before the steady frame was made quiet (the shell's run loop copied
# three lists every turn, the input manager recombined the joysticks every frame),
# measured the same way on 2026-12-17 on a busy machine, on the sample without its
# camera and quad: the median of three sessions, each the median of 15 to 21 runs
# of 600 frames on one core interleaved with runs of the quiet tree (which took
# 67-68% of the processor time and 51-57% of the wall time of these runs). The
# heap was used in every frame.
readonly BASELINE_DATE="2026-12-17"
readonly BASELINE_CPU_US=2.10      # processor time per frame, mean, the whole process
readonly BASELINE_WALL_US=1.37     # wall time per frame, median
readonly BASELINE_ALLOCATIONS=6.37 # heap allocations per frame, mean

root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh" RovedPlayer roved-sample-data >/dev/null
frames=600
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    frames="$1"
    shift
fi
bundle="$root/build/SampleBundle"
"$root/build/Tools/SampleData/roved-sample-data" "$bundle"
unlit="$root/build/SampleBundleCameraOff"
"$root/build/Tools/SampleData/roved-sample-data" --camera-off "$unlit"
output="$(mktemp)"
unlitOutput="$(mktemp)"
trap 'rm -f "$output" "$unlitOutput"' EXIT

# One headless run of a bundle with the frame figures, into a file and on screen.
run()
{
    local bundleFolder="$1" into="$2"
    shift 2
    /usr/bin/time -f "Whole process: %e s wall, %U s user, %S s system, %M KB peak resident" \
        "$root/build/Classes/RovedPlayer" --bundle "$bundleFolder" --headless --frames "$frames" --timings "$@" \
        >"$into" 2>&1
    grep -A12 "^Start-up to the first frame" "$into"
}
echo "The sample, its quad drawn every frame:"
run "$bundle" "$output" "$@"
echo
echo "The same with its camera disabled:"
run "$unlit" "$unlitOutput" "$@"

# ---- Side by side ----
# The figure after the label in the player's --timings lines of a run.
figure()
{
    awk -v label="$1" 'index($0, label) { print $5; exit }' "$2"
}
peak() { sed -n 's/.* \([0-9]*\) KB peak resident.*/\1/p' "$1"; }
frames_with_heap() { sed -n 's/.*the heap was used in \([0-9]*\) of the \([0-9]*\) frames.*/\1 of \2/p' "$1"; }
mainThread="$(figure "main-thread time per frame" "$output")"
unlitMainThread="$(figure "main-thread time per frame" "$unlitOutput")"
cpu="$(figure "processor time per frame" "$unlitOutput")"
wall="$(figure "wall time per frame" "$unlitOutput")"
allocations="$(figure "heap allocations per frame" "$unlitOutput")"
used="$(frames_with_heap "$unlitOutput")"
if [ -z "$mainThread" ] || [ -z "$unlitMainThread" ] || [ -z "$wall" ] || [ -z "$used" ]; then
    echo "Too few frames for the frame figures." >&2
    exit 1
fi
echo
printf '  %-36s %16s %18s\n' "" "quad drawn" "camera disabled"
printf '  %-36s %13s us %15s us\n' "main-thread processor time per frame" "$mainThread" "$unlitMainThread"
printf '  %-36s %13s us %15s us\n' "whole-process processor time/frame" "$(figure "processor time per frame" "$output")" "$cpu"
printf '  %-36s %13s KB %15s KB\n' "peak memory (resident)" "$(peak "$output")" "$(peak "$unlitOutput")"
printf '  %-36s %16s %18s\n' "heap allocations per frame, mean" "$(figure "heap allocations per frame" "$output")" \
    "$allocations"
printf '  %-36s %16s %18s\n' "frames that used the heap" "$(frames_with_heap "$output")" "$used"
echo "goals: under 2000 us of main-thread processor time per rendered frame; no heap use in a steady frame"
echo "       (the sample's script logs a line in every 60th)"

# ---- Beside the baseline ----
share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f%%", 100 * a / b }'; }
echo
echo "The run without drawing beside the baseline of $BASELINE_DATE (the tree before the quiet frame):"
printf '  %-34s %9s us   baseline %5s us   %s of it\n' "processor time per frame, mean" "$cpu" \
    "$BASELINE_CPU_US" "$(share "$cpu" "$BASELINE_CPU_US")"
printf '  %-34s %9s us   baseline %5s us   %s of it\n' "wall time per frame, median" "$wall" \
    "$BASELINE_WALL_US" "$(share "$wall" "$BASELINE_WALL_US")"
printf '  %-34s %12s   baseline every frame\n' "frames that used the heap" "$used"
printf '  %-34s %9s      baseline %5s\n' "heap allocations per frame, mean" "$allocations" "$BASELINE_ALLOCATIONS"
