#!/usr/bin/env bash
# Replays damaged copies of the sample bundle against the player built with
# AddressSanitizer and UndefinedBehaviorSanitizer (into build-asan/) and prints a
# summary by outcome. See --help.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'EOF'
Usage: Tools/run-damaged-data.sh [count] [options]

Writes the sample bundle, makes `count` damaged copies of it (default 2000:
truncations, flipped bytes, zeroed ranges, odd values in header fields and data
words, swapped, removed, emptied files and folders in their place; with
--kinds mutations flipped bits, runs of 0x00 or 0xFF, length words set huge and
duplicated blocks instead, --kinds all both) and runs the player headless on each
under AddressSanitizer and UndefinedBehaviorSanitizer with a time limit. Case i of
a seed and kinds is always the same damage, so a run is repeatable and a failed
case can be run on its own again with --first i and count 1.

Each run ends as one of: clean (nothing logged beyond what the undamaged sample
logs), clear message (the damage was reported), silent failure (a non-zero exit
status without a new message), crash, sanitizer (a sanitizer report) or hang.
The script exits non-zero when any run ends as one of the last four.

Options:
  --seed TEXT        the damage's seed (default 1)
  --first N          the first case index (default 0)
  --jobs N           runs at the same time (default 4)
  --frames N         frames each run plays (default 20)
  --time-limit S     seconds before a run counts as a hang (default 30)
  --keep DIR         keep the bundles and logs of failed runs in DIR
  --kinds KINDS      classic (the default), mutations or all
  --novel            the sample with its visual novel (the framework's managers
                     in the scene's files are damaged too)
  --help             this text

Needs python3. The default run takes a few minutes; give a larger count for a
longer one.
EOF
}

count=2000
options=()
sample_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --help | -h)
            usage
            exit 0
            ;;
        --novel)
            sample_options+=(--novel)
            shift
            ;;
        --seed | --first | --jobs | --frames | --time-limit | --keep | --kinds)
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

if ! command -v python3 >/dev/null; then
    echo "python3 is needed for the damaged-data replay (apt-get install python3)." >&2
    exit 1
fi
"$root/Tools/install-deps.sh"
build="$root/build-asan"
log="$(mktemp)"
sample="$(mktemp -d)"
trap 'rm -rf "$log" "$sample"' EXIT
# The sanitizer build folder is shared with the sanitizer test runs: its options
# other than the sanitizer are left as they are; only the player is built.
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVED_SANITIZE=ON &&
       cmake --build "$build" --target RovedPlayer roved-sample-data; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
# The engine's labelled allocators keep some blocks for the life of the process;
# leaks are the tests' concern. Sanitizer reports come with their stacks. The
# sample's writer is a sanitized program too (the novel's managed objects live
# until the process ends).
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
"$build/Tools/SampleData/roved-sample-data" "${sample_options[@]}" "$sample"
python3 "$root/Tools/DamagedData/damaged_data.py" --player "$build/Classes/RovedPlayer" --sample "$sample" \
    --count "$count" "${options[@]}"
