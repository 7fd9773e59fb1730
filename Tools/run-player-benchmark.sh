#!/usr/bin/env bash
# Start-up and frame cost of the player on the sample data: the player's own
# figures (each start-up phase, processor time and heap allocations of a steady
# frame) beside the whole process's times from /usr/bin/time. Arguments: the
# number of frames (default 600), then further player arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh" RovedPlayer roved-sample-data >/dev/null
frames=600
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    frames="$1"
    shift
fi
bundle="$root/build/SampleBundle"
"$root/build/Tools/SampleData/roved-sample-data" "$bundle"
/usr/bin/time -f "Whole process: %e s wall, %U s user, %S s system, %M KB peak resident" \
    "$root/build/Classes/RovedPlayer" --bundle "$bundle" --headless --frames "$frames" --timings "$@"
