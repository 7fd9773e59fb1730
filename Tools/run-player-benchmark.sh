#!/usr/bin/env bash
# Start-up and frame cost of the player on the sample data: the player's own
# figures (each start-up phase; the time and heap allocations of a frame, from one
# display-link tick to the next, shell and every thread included) beside the whole
# process's times from /usr/bin/time, then the frame figures beside the baseline
# below. Arguments: the number of frames (default 600), then further player
# arguments. Frames free-run; pin the run to a core for steady figures:
#   taskset -c 3 Tools/run-player-benchmark.sh
set -euo pipefail

# ---- Baseline ----
# The tree before the steady frame was made quiet (the shell's run loop copied
# three lists every turn, the input manager recombined the joysticks every frame),
# measured the same way on 2026-12-17 on a busy machine: the median of three
# sessions, each the median of 15 to 21 runs of 600 frames on one core
# interleaved with runs of the quiet tree (which took 67-68% of the processor
# time and 51-57% of the wall time of these runs). The heap was used in every
# frame.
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
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
/usr/bin/time -f "Whole process: %e s wall, %U s user, %S s system, %M KB peak resident" \
    "$root/build/Classes/RovedPlayer" --bundle "$bundle" --headless --frames "$frames" --timings "$@" |
    tee "$output"

# ---- Beside the baseline ----
# The figure after the label in the player's --timings lines.
figure()
{
    awk -v label="$1" 'index($0, label) { print $5; exit }' "$output"
}
cpu="$(figure "processor time per frame")"
wall="$(figure "wall time per frame")"
allocations="$(figure "heap allocations per frame")"
used="$(sed -n 's/.*the heap was used in \([0-9]*\) of the \([0-9]*\) frames.*/\1 of \2/p' "$output")"
if [ -z "$cpu" ] || [ -z "$wall" ] || [ -z "$used" ]; then
    echo "Too few frames for the frame figures." >&2
    exit 1
fi
share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f%%", 100 * a / b }'; }
echo
echo "Beside the baseline of $BASELINE_DATE (the tree before the quiet frame):"
printf '  %-34s %9s us   baseline %5s us   %s of it\n' "processor time per frame, mean" "$cpu" \
    "$BASELINE_CPU_US" "$(share "$cpu" "$BASELINE_CPU_US")"
printf '  %-34s %9s us   baseline %5s us   %s of it\n' "wall time per frame, median" "$wall" \
    "$BASELINE_WALL_US" "$(share "$wall" "$BASELINE_WALL_US")"
printf '  %-34s %12s   baseline every frame\n' "frames that used the heap" "$used"
printf '  %-34s %9s      baseline %5s\n' "heap allocations per frame, mean" "$allocations" "$BASELINE_ALLOCATIONS"
echo "goal: no heap use in a steady frame (the sample's script logs a line in every 60th);"
echo "      a steady frame's time down by a third (the median frame: a free-running frame's wall time"
echo "      is its processor time)"
