#!/usr/bin/env bash
# Renders the sample novel's spoken line (espeak-ng, 22050 Hz mono) into
# Tools/SampleData/student_0001.ogg, which the sample's writer stores. The file
# is kept in the sources, so that every run of the sample plays the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/Tools/build.sh" roved-voice-encode >/dev/null
wav="$(mktemp --suffix=.wav)"
trap 'rm -f "$wav"' EXIT
espeak-ng -w "$wav" "Good morning."
"$root/build/Tools/SampleData/roved-voice-encode" "$wav" "$root/Tools/SampleData/student_0001.ogg"
