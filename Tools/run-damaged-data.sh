#!/usr/bin/env bash
# Replays damaged copies of the files the player and the tools read against the
# programs built with AddressSanitizer and UndefinedBehaviorSanitizer (into
# build-asan/) and prints a summary by format and outcome. See --help.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'EOF'
Usage: Tools/run-damaged-data.sh [count] [options]

Writes the undamaged files of each format, makes `count` damaged copies of them
(default 200 a format: truncations, flipped bytes, zeroed ranges, odd values in
header fields and data words, swapped, removed, emptied files and folders in
their place; with --kinds mutations flipped bits, runs of 0x00 or 0xFF, length
words set huge and duplicated blocks instead, --kinds all both; --kinds mistakes
an author's named mistakes in the tutorial instead: a file named outside the
folder or by an absolute path, fade times nan, 1e999 and 0x1p3, numbers past
their range, a byte-order mark, CR-only line ends, bad UTF-8, a WAV named .mp3,
cut or claiming 4 GiB, a named pipe for a sheet, a picture 100000 pixels wide;
the byte-order mark and the CR line ends are read, so those two run clean) and
runs the programs that read them on each, under AddressSanitizer and
UndefinedBehaviorSanitizer with a time limit:

  serialized  the sample's serialized files, in the player (20 frames)
  movies      the sample movie, in roved-platform-demo movie and video
  bundles     the sample's asset bundles, in roved-bundle load (twice: converted,
              then from the cache)
  raw         the novel's files in the Raw data folder, in roved-adv assets
  saves       the sample novel's save slots, in roved-adv save decode and the
              player (the novel's save screen reads every slot)
  system      the sample novel's system save, in roved-adv save decode and the
              player (read at start-up)
  settings    the framework's sample book, in roved-adv settings, and the novel's
              preferences, in the player
  gi          the GI room's realtime GI data, in the player
  level0      the sample novel's first scene, in the player with the novel's taps
              (150 frames)
  skinned     the scene of the sample with a skinned strip, in the player (20 frames)
  marot2d     the sample Marot2D character, in roved-marot2d dump and render
  author      author's novel folders (the tutorial, the sample novel's), in
              roved-novel build

Case i of a seed, format and kinds is always the same damage, so a run is
repeatable and a failed case can be run on its own again with --formats F
--first i and count 1.

Each run ends as one of: clean (the undamaged run's exit status and nothing
logged beyond what it logs), clear message (the damage was reported), false
success (the player said a scene file is corrupted and still ended as the
undamaged run did), silent failure (another exit status without a new message),
crash, sanitizer (a sanitizer report) or hang. The script exits non-zero when any
run ends as one of the last five.

Options:
  --formats LIST     the formats, comma-separated (default all)
  --seed TEXT        the damage's seed (default 1)
  --first N          the first case index (default 0)
  --jobs N           runs at the same time (default 4)
  --frames N         frames each serialized-format run plays (default 20)
  --time-limit S     seconds before a command counts as a hang (default: each
                     format's own)
  --keep DIR         keep the files and logs of failed runs in DIR
  --kinds KINDS      classic (the default), mutations, all or mistakes (the
                     author format alone)
  --novel            the serialized format on the sample novel's bundle
                     (the framework's managers in the scene's files are damaged too)
  --help             this text

Needs python3. The default run takes about half an hour; give a smaller count
for a shorter one.
EOF
}

count=200
options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --help | -h)
            usage
            exit 0
            ;;
        --novel)
            options+=(--novel)
            shift
            ;;
        --formats | --seed | --first | --jobs | --frames | --time-limit | --keep | --kinds)
            if [ $# -lt 2 ]; then
                echo "$1 needs a value (see --help)" >&2
                exit 2
            fi
            options+=("$1" "$2")
            shift 2
            ;;
        *)
            if [[ "$1" =~ ^[0-9]+$ ]]; then
                count="$1"
                shift
            else
                echo "unknown argument $1 (see --help)" >&2
                exit 2
            fi
            ;;
    esac
done

"$root/Tools/install-deps.sh"
build="$root/build-asan"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The sanitizer build folder is shared with the sanitizer test runs: its options
# other than the sanitizer are left as they are; only the programs the replay
# runs are built.
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_SANITIZE=ON &&
       cmake --build "$build" --target RovedPlayer roved-sample-data roved-platform-demo roved-bundle roved-adv \
           roved-marot2d roved-novel; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
# The engine's labelled allocators keep some blocks for the life of the process;
# leaks are the tests' concern. Sanitizer reports come with their stacks. The
# sample's writer is a sanitized program too (the novel's managed objects live
# until the process ends).
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
python3 "$root/Tools/DamagedData/damaged_data.py" --build "$build" --count "$count" "${options[@]}"
