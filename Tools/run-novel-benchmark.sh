#!/usr/bin/env bash
# Novels that grow in pictures: the tutorial written out with 1, 10, 40 and 160
# backgrounds of 1334 x 750 (PNG, each its own picture), built with roved-novel
# and played headless with the tutorial's taps, every background shown in turn
# at the end of the story, each on a page of its own that a tap turns. For each:
# the build's peak memory, the bundle's size beside the author's picture files,
# the player's peak memory (the median of the rounds) and its start-up phases
# (the least of the rounds). The plain baseline is the novel of one background:
# the goals hold the others to it.
# Arguments: the background counts (default 1 10 40 160), then --rounds N (default 3).
#   Tools/run-novel-benchmark.sh 1 160 --rounds 5
set -euo pipefail

readonly WIDTH=1334 HEIGHT=750
readonly PEAK_GOAL_MB=64
readonly STARTUP_GOAL_PERCENT=10
readonly BUNDLE_GOAL_RATIO=1.5

root="$(cd "$(dirname "$0")/.." && pwd)"
counts=()
rounds=3
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    *) counts+=("$1"); shift ;;
    esac
done
[ ${#counts[@]} -eq 0 ] && counts=(1 10 40 160)
"$root/Tools/build.sh" RovedPlayer roved-novel >/dev/null
novelTool="$root/build/Tools/Novel/roved-novel"
player="$root/build/Classes/RovedPlayer"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- The novels ----
# N pictures of the screen's size: a vertical gradient whose colours differ from
# picture to picture, written as 8-bit RGB PNGs.
write_backgrounds()
{
    python3 - "$1" "$2" "$WIDTH" "$HEIGHT" <<'EOF'
import struct, sys, zlib
folder, count, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
for index in range(1, count + 1):
    rows = bytearray()
    for y in range(height):
        colour = bytes(((index * 53 + y * 255 // height) % 256, (index * 97) % 256, (255 - y * 255 // height)))
        rows += b"\0" + colour * width
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open("%s/bg%03d.png" % (folder, index), "wb") as out:
        out.write(png)
EOF
}

# The tutorial's folder with the backgrounds listed in its Texture sheet and
# shown before its story's end, each on a page of its own (a Bg and a line of
# text), as a reader goes through a novel; its taps, with one tap a page for the
# backgrounds and the quit after them.
readonly FIRST_SHOW_TAP=900 FRAMES_PER_PAGE=30
write_novel()
{
    local folder="$1" count="$2" index
    cp -r "$root/Tools/SampleData/tutorial" "$folder"
    write_backgrounds "$folder/Texture/BG" "$count"
    for index in $(seq -f '%03g' "$count"); do
        printf 'bg%s\tBg\tbg%s.png\n' "$index" "$index" >>"$folder/Texture.tsv"
    done
    local shows="$work/shows.tsv"
    : >"$shows"
    for index in $(seq -f '%03g' "$count"); do
        printf 'Bg\tbg%s\t\t\t\t\t\t\t\t\t\n' "$index" >>"$shows"
        printf '\t\t\t\t\t\t\t\t\tPicture %s.\t\n' "$index" >>"$shows"
    done
    awk -v shows="$shows" '/^StopBgm/ { while ((getline line < shows) > 0) print line } { print }' \
        "$folder/Main.tsv" >"$folder/Main.tsv.new"
    mv "$folder/Main.tsv.new" "$folder/Main.tsv"
    grep -v ' quit$' "$root/Tools/SampleData/tutorial/input.txt" >"$folder/input.txt"
    for index in $(seq 0 $((count - 1))); do
        local frame=$((FIRST_SHOW_TAP + index * FRAMES_PER_PAGE))
        printf '%d began 1 333 100\n%d ended 1 333 100\n' "$frame" $((frame + 1)) >>"$folder/input.txt"
    done
    echo "$(last_frame "$count") quit" >>"$folder/input.txt"
}
# The frame the run of that many backgrounds quits at: after the last page, the
# fade to black and the title.
last_frame() { echo $((FIRST_SHOW_TAP + $1 * FRAMES_PER_PAGE + 150)); }

# ---- Runs ----
peak_kb() { sed -n 's/.* \([0-9]*\) KB peak resident.*/\1/p' "$1"; }
# A start-up phase's milliseconds in a --timings output.
phase_ms() { awk -v phase="$1" 'index($0, "  " phase " ") == 1 { print $(NF - 1); exit }' "$2"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
least() { sort -g | head -1; }
readonly PHASES=("runtime" "no-graphics initialisation" "graphics and managers" "first scene" "total")

declare -A buildPeak bundleBytes pictureBytes playerPeak phase
for count in "${counts[@]}"; do
    echo "the novel of $count backgrounds" >&2
    folder="$work/novel-$count"
    write_novel "$folder" "$count"
    bundle="$work/bundle-$count"
    /usr/bin/time -f "Whole process: %M KB peak resident" "$novelTool" build "$folder" "$bundle" >"$work/build-$count" 2>&1 ||
        { cat "$work/build-$count" >&2; exit 1; }
    buildPeak[$count]="$(peak_kb "$work/build-$count")"
    bundleBytes[$count]="$(du -sb "$bundle" | cut -f1)"
    pictureBytes[$count]="$(du -cb "$folder"/Texture/BG/bg*.png | tail -1 | cut -f1)"
    frames=$(($(last_frame "$count") + 10))
    for round in $(seq "$rounds"); do
        XDG_DATA_HOME="$work/home-$count-$round" FONTCONFIG_FILE="$root/Tools/fonts.conf" /usr/bin/time \
            -f "Whole process: %M KB peak resident" "$player" --bundle "$bundle" --headless --frames "$frames" --timings \
            --input-file "$folder/input.txt" >"$work/play-$count-$round" 2>&1 ||
            { tail -20 "$work/play-$count-$round" >&2; exit 1; }
    done
    playerPeak[$count]="$(for round in $(seq "$rounds"); do peak_kb "$work/play-$count-$round"; done | median)"
    for name in "${PHASES[@]}"; do
        phase[$count,$name]="$(for round in $(seq "$rounds"); do phase_ms "$name" "$work/play-$count-$round"; done | least)"
    done
done

# ---- Figures ----
base="${counts[0]}"
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f\n", kb / 1024 }'; }
echo "Novels of ${counts[*]} backgrounds of $WIDTH x $HEIGHT (PNG), the tutorial's story showing each on a page;"
echo "of $rounds headless runs, the median peak and the least time of each start-up phase (a busy machine"
echo "only ever adds to a phase); the baseline is the novel of $base:"
printf '  %-34s' "backgrounds"
for count in "${counts[@]}"; do printf ' %12s' "$count"; done
echo
row()
{
    local label="$1" unit="$2"
    shift 2
    printf '  %-34s' "$label"
    for value in "$@"; do printf ' %9s %-2s' "$value" "$unit"; done
    echo
}
row "roved-novel build, peak memory" MB $(for c in "${counts[@]}"; do mb "${buildPeak[$c]}"; done)
row "the author's background files" KB $(for c in "${counts[@]}"; do echo $((pictureBytes[$c] / 1024)); done)
row "the bundle" KB $(for c in "${counts[@]}"; do echo $((bundleBytes[$c] / 1024)); done)
row "the bundle's growth over the baseline's" KB \
    $(for c in "${counts[@]}"; do echo $(((bundleBytes[$c] - bundleBytes[$base]) / 1024)); done)
row "  times the added background files" "" $(for c in "${counts[@]}"; do
    awk -v a="$((bundleBytes[$c] - bundleBytes[$base]))" -v b="$((pictureBytes[$c] - pictureBytes[$base]))" \
        'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "-" }'; done)
row "the player, peak memory" MB $(for c in "${counts[@]}"; do mb "${playerPeak[$c]}"; done)
row "  over the baseline's" MB $(for c in "${counts[@]}"; do mb $((playerPeak[$c] - playerPeak[$base])); done)
for name in "${PHASES[@]}"; do
    row "start-up: $name" ms $(for c in "${counts[@]}"; do echo "${phase[$c,$name]}"; done)
done
echo "goals: the player's peak at most $PEAK_GOAL_MB MB over the baseline's; each start-up phase within"
echo "  $STARTUP_GOAL_PERCENT% of the baseline's; the bundle's growth at most $BUNDLE_GOAL_RATIO times the background files added"
echo "  (the bundle keeps the author's PNG and JPEG files); the build's peak the same for every count"
