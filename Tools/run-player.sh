#!/usr/bin/env bash
# Builds the player and the writer of its sample data (nothing else), then runs
# the player headless on the sample with the sample novel's taps for a number of
# frames (default 3000; the sample's input quits the application long before,
# after the story and the title's gallery). Arguments after the frame count go to the player (see
# build/Classes/RovedPlayer --help; --window shows the novel in a window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$root/Tools/build.sh" RovedPlayer roved-sample-data >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
frames=3000
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    frames="$1"
    shift
fi
bundle="$root/build/SampleBundle"
# Text resolves fonts only among those install-deps.sh installs, whatever else
# the machine has.
export FONTCONFIG_FILE="$root/Tools/fonts.conf"
"$root/build/Tools/SampleData/roved-sample-data" --novel "$bundle"
exec "$root/build/Classes/RovedPlayer" --bundle "$bundle" --headless --frames "$frames" \
    --input-file "$bundle/NovelInput.txt" "$@"
