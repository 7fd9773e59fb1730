#!/usr/bin/env bash
# Builds the player and the writer of its sample data (nothing else), then runs
# the player headless on the sample for a number of frames (default 300) and
# quits. Arguments after the frame count go to the player (see
# build/Classes/RovedPlayer --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$root/Tools/build.sh" RovedPlayer roved-sample-data >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
frames=300
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    frames="$1"
    shift
fi
bundle="$root/build/SampleBundle"
"$root/build/Tools/SampleData/roved-sample-data" "$bundle"
exec "$root/build/Classes/RovedPlayer" --bundle "$bundle" --headless --frames "$frames" "$@"
