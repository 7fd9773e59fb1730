#!/usr/bin/env bash
# The player's frame beside the same pictures drawn the plainest way, in one run:
# the sample (sky, quad, line of text, moon, novel text) drawn by the player headless
# and with --window (on Xvfb when there is no display), free-running and paced by
# the display's clock, and by roved-plain-frame (nothing but OpenGL ES on the
# player's EGL set-up and screen) the same ways, its --window presenting into the
# player's window the plain way (its OpenGL ES surface swapped, where the player
# goes through the X server's shared memory if it can); in interleaved rounds, the processor time of a
# steady frame of each (median of the rounds), llvmpipe held to the calling
# thread (LP_NUM_THREADS=0) so that the figures count the pixels' work once. A
# frame that waits for the display's refresh starts with cold caches: paced
# frames are compared with paced ones. Then where a steady frame's pixels go,
# each start-up phase (the time before main and to the first frame presented,
# the libraries mapped and the heap held then), the present's cost beside the
# plain program's, the heap use of the player's frames, and the same
# player with the sample's camera disabled (nothing drawn). Then the sample novel's
# steady story frame (the student speaking over the room, the message window, the
# menu) beside roved-plain-frame --story drawing the same layers: its pixels and
# processor time, headless and in a window. Last, the heap blocks of the sample
# novel's steady frames in each state a reader sees (the title left idle, a page
# being revealed while the student speaks, a page waiting, a choice shown), and the
# resident memory at frame 1000 and 20,000 of the novel left on its title and of
# the sample, with the least of a window of frames at each end, all of it and its
# anonymous part, by which the goal is judged. On a busy machine single runs differ
# by a fifth and more: many short rounds, interleaved, follow the machine's load
# best. Arguments: the number of frames (default 300), the number of rounds
# (default 9), then further player arguments.
#   Tools/run-player-benchmark.sh 600 5
set -euo pipefail

readonly GOAL_RATIO=1.3
readonly STORY_GOAL_SCREENS=1.6
readonly FIRST_FRAME_GOAL_MS=400

root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh" RovedPlayer roved-sample-data roved-plain-frame >/dev/null
frames=300
rounds=9
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    frames="$1"
    shift
fi
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    rounds="$1"
    shift
fi
export LP_NUM_THREADS=0
bundle="$root/build/SampleBundle"
"$root/build/Tools/SampleData/roved-sample-data" --text "$bundle"
unlit="$root/build/SampleBundleCameraOff"
"$root/build/Tools/SampleData/roved-sample-data" --camera-off "$unlit"
novel="$root/build/SampleNovelBundle"
"$root/build/Tools/SampleData/roved-sample-data" --novel "$novel" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- Runs ----
player=("$root/build/Classes/RovedPlayer" --frames "$frames" --timings)
plain=("$root/build/Tools/PlainFrame/roved-plain-frame" --frames "$frames")
# A window needs a display: the one there is, or a virtual one.
window=()
if [ -n "${DISPLAY:-}" ]; then
    window=(env)
elif command -v xvfb-run >/dev/null; then
    window=(xvfb-run -a -s "-screen 0 1600x900x24")
fi

# One run into a file, with the whole process's times and peak memory.
run()
{
    local into="$1"
    shift
    /usr/bin/time -f "Whole process: %e s wall, %U s user, %S s system, %M KB peak resident" "$@" >"$into" 2>&1
}

# ---- The story frame's runs ----
# The novel with its logo skipped and New Game tapped, then left on the story's
# first page, the student speaking and blinking: frames after story_from are the
# story's steady frames; the plain program draws the same layers.
readonly story_from=200
story_frames=$((frames + story_from))
story_input="$work/story-input.txt"
printf '%s\n' "10 began 1 333 187" "11 ended 1 333 187" "90 began 1 333 157" "91 ended 1 333 157" >"$story_input"
story=("$root/build/Classes/RovedPlayer" --bundle "$novel" --frames "$story_frames" --timings-from "$story_from"
    --input-file "$story_input")
plainStory=("$root/build/Tools/PlainFrame/roved-plain-frame" --story --frames "$frames")
# Each run in user folders of its own, so that no stored setting changes the story.
story_runs()
{
    local round="$1"
    XDG_DATA_HOME="$work/story-home-$round" run "$work/story-$round" "${story[@]}" --headless
    run "$work/plainstory-$round" "${plainStory[@]}"
    if [ ${#window[@]} -gt 0 ]; then
        XDG_DATA_HOME="$work/story-window-home-$round" run "$work/storywindow-$round" "${window[@]}" "${story[@]}" \
            --window --pacing free
        run "$work/plainstorywindow-$round" "${window[@]}" "${plainStory[@]}" --window
    fi
}

for round in $(seq "$rounds"); do
    echo "round $round of $rounds" >&2
    run "$work/headless-$round" "${player[@]}" --bundle "$bundle" --headless "$@"
    run "$work/plain-$round" "${plain[@]}"
    story_runs "$round"
    if [ ${#window[@]} -gt 0 ]; then
        run "$work/window-$round" "${window[@]}" "${player[@]}" --bundle "$bundle" --window --pacing free "$@"
        run "$work/plainwindow-$round" "${window[@]}" "${plain[@]}" --window
        run "$work/paced-$round" "${window[@]}" "${player[@]}" --bundle "$bundle" --window "$@"
        run "$work/plainpaced-$round" "${window[@]}" "${plain[@]}" --window --pacing clock
    fi
done
run "$work/unlit" "${player[@]}" --bundle "$unlit" --headless "$@"

# ---- Figures ----
# The figure after the label in a --timings line (its fifth word).
figure()
{
    awk -v label="$1" 'index($0, label) { print $5; exit }' "$2"
}
# A figure over the rounds of one kind of run, sorted.
rounds_of()
{
    local label="$1" kind="$2" round
    for round in $(seq "$rounds"); do
        [ -f "$work/$kind-$round" ] && figure "$label" "$work/$kind-$round"
    done | grep -v '^$' | sort -g
}
median() { rounds_of "$@" | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
least() { rounds_of "$@" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }'; }
peak() { sed -n 's/.* \([0-9]*\) KB peak resident.*/\1/p' "$1"; }
heapFrames() { sed -n 's/.*the heap was used in \([0-9]*\) of the \([0-9]*\) frames.*/\1 of \2/p' "$1"; }
quietHeapFrames() { sed -n 's/.*, in \([0-9]*\) of the \([0-9]*\) that logged nothing.*/\1 of \2/p' "$1"; }
# "KB at frame 1000 -> KB at the last frame" (runs of more than 1000 frames).
resident() { sed -n 's/.*resident memory *\([0-9]*\) KB at frame 1000, \([0-9]*\) KB at frame [0-9]* (\(.*\) KB).*/\1 -> \2 (\3)/p' "$1"; }

readonly CPU="processor time per frame"
headlessCpu="$(median "$CPU" headless)"
plainCpu="$(median "$CPU" plain)"
windowCpu="$(median "$CPU" window)"
plainWindowCpu="$(median "$CPU" plainwindow)"
pacedCpu="$(median "$CPU" paced)"
plainPacedCpu="$(median "$CPU" plainpaced)"
if [ -z "$plainCpu" ] || [ -z "$headlessCpu" ]; then
    echo "Too few frames for the frame figures:" >&2
    cat "$work/headless-1" "$work/plain-1" >&2
    exit 1
fi

echo "The sample's frame (sky, quad, moon, line of rich text, novel text), $frames frames, LP_NUM_THREADS=0, $rounds rounds:"
printf '  %-36s %14s %14s %14s\n' "processor time per frame" "headless" "window, free" "window, paced"
printf '  %-36s %11s us %11s us %11s us\n' "the player" "$headlessCpu" "${windowCpu:--}" "${pacedCpu:--}"
printf '  %-36s %11s us %11s us %11s us\n' "the plain OpenGL ES program" "$plainCpu" "${plainWindowCpu:--}" \
    "${plainPacedCpu:--}"
printf '  %-36s %14s %14s %14s\n' "the player, times the plain program" "$(ratio "$headlessCpu" "$plainCpu")" \
    "$(ratio "$windowCpu" "$plainWindowCpu")" "$(ratio "$pacedCpu" "$plainPacedCpu")"
printf '  %-36s %14s %14s %14s\n' "the same of the least of the rounds" \
    "$(ratio "$(least "$CPU" headless)" "$(least "$CPU" plain)")" \
    "$(ratio "$(least "$CPU" window)" "$(least "$CPU" plainwindow)")" \
    "$(ratio "$(least "$CPU" paced)" "$(least "$CPU" plainpaced)")"
echo "  (the medians of the rounds, then the least; in a window both present into it: the frame copied"
echo "  into the window's picture, which the player hands over in shared memory where the display"
echo "  allows and the plain program swaps; paced: the display's clock, the player's 30 frames a"
echo "  second, the plain program's 60)"
[ ${#window[@]} -eq 0 ] && echo "  (no display and no xvfb-run: no run with --window)"
echo "goal: the player's frame at most $GOAL_RATIO times the plain program's, headless and in a window"

echo
echo "Where a steady frame's pixels go:"
sed -n '/^Frame [0-9]*, where its pixels went:/,/^  the frame: /p' "$work/headless-1" | sed 's/^/  /'
echo "  the plain program's: $(grep -o 'the frame:.*' "$work/plain-1")"
[ -f "$work/plainwindow-1" ] && echo "  in a window: $(grep -o 'the frame:.*' "$work/plainwindow-1")"

echo
echo "The player headless, round 1:"
sed -n '/^Start-up to the first frame/,/^Frames/p' "$work/headless-1" | grep -v '^Frames' | sed 's/^/  /'
grep "^Whole process" "$work/headless-1" | sed 's/^/  /'

# ---- Start-up and the present ----
# The number after a start-up line's label, in one run.
after() { sed -n "s/^  $1  *\([0-9.]*\).*/\1/p" "$2" | head -n 1; }
# The same over the rounds of one kind of run: the median.
median_after()
{
    local label="$1" kind="$2" round
    for round in $(seq "$rounds"); do
        [ -f "$work/$kind-$round" ] && after "$label" "$work/$kind-$round"
    done | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'
}
difference() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b != "") printf "%.0f", a - b; else print "-" }'; }
echo
echo "Start-up of the sample, medians of the $rounds rounds (from the process's start, to the kernel's 10 ms tick):"
printf '  %-40s %14s %14s\n' "" "headless" "--window"
printf '  %-40s %11s ms %11s ms\n' "loading, before main" "$(median_after "loading, before main" headless)" \
    "$(median_after "loading, before main" window)"
printf '  %-40s %11s ms %11s ms\n' "the first frame presented" "$(median_after "the first frame presented" headless)" \
    "$(median_after "the first frame presented" window)"
printf '  %-40s %14s %14s\n' "shared libraries mapped at the first frame" \
    "$(median_after "shared libraries mapped" headless)" "$(median_after "shared libraries mapped" window)"
echo "goal: the first frame presented in a window within $FIRST_FRAME_GOAL_MS ms"
if [ ${#window[@]} -gt 0 ]; then
    echo
    echo "The present into the window, processor time per frame (a free-running window's less a headless run's):"
    printf '  %-36s %11s us\n' "the player" "$(difference "$windowCpu" "$headlessCpu")"
    printf '  %-36s %11s us\n' "the plain OpenGL ES program" "$(difference "$plainWindowCpu" "$plainCpu")"
    echo "  (the player $(sed -n 's/^  presented  *//p' "$work/window-1"); the plain program through its"
    echo "  OpenGL ES window surface, the plain way, whose pixels a software driver sends down the X connection)"
fi

echo
# The window's figures are those of a run paced by the display, as a person runs it.
printf '  %-34s %16s %16s %16s\n' "" "headless" "--window" "camera disabled"
printf '  %-34s %13s us %13s us %13s us\n' "main-thread time per frame" \
    "$(figure "main-thread time per frame" "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && figure "main-thread time per frame" "$work/paced-1")" \
    "$(figure "main-thread time per frame" "$work/unlit")"
printf '  %-34s %13s KB %13s KB %13s KB\n' "peak memory (resident)" "$(peak "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && peak "$work/paced-1")" "$(peak "$work/unlit")"
printf '  %-34s %16s %16s %16s\n' "resident KB, frame 1000 -> last" "$(resident "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && resident "$work/paced-1")" "$(resident "$work/unlit")"
printf '  %-34s %16s %16s %16s\n' "heap allocations per frame, mean" \
    "$(figure "heap allocations per frame" "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && figure "heap allocations per frame" "$work/paced-1")" \
    "$(figure "heap allocations per frame" "$work/unlit")"
printf '  %-34s %16s %16s %16s\n' "frames that used the heap" "$(heapFrames "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && heapFrames "$work/paced-1")" "$(heapFrames "$work/unlit")"
printf '  %-34s %16s %16s %16s\n' "of the frames that logged nothing" "$(quietHeapFrames "$work/headless-1")" \
    "$( [ -f "$work/paced-1" ] && quietHeapFrames "$work/paced-1")" "$(quietHeapFrames "$work/unlit")"
echo "goal: no heap use in a steady frame that logs nothing (the sample's script logs a line at every 60th"
echo "      update, late update and fixed step; a logged line takes heap blocks for its texts)"

# ---- The story frame ----
report_story()
{
    local storyCpu plainStoryCpu storyWindowCpu plainStoryWindowCpu
    storyCpu="$(median "$CPU" story)"
    plainStoryCpu="$(median "$CPU" plainstory)"
    storyWindowCpu="$(median "$CPU" storywindow)"
    plainStoryWindowCpu="$(median "$CPU" plainstorywindow)"
    echo
    echo "The sample novel's story frame (the student speaking over the room, the message window, the menu),"
    echo "frames $((story_from + 1)) to $story_frames of the novel, $rounds rounds:"
    printf '  %-36s %14s %14s\n' "processor time per frame" "headless" "window, free"
    printf '  %-36s %11s us %11s us\n' "the player" "${storyCpu:--}" "${storyWindowCpu:--}"
    printf '  %-36s %11s us %11s us\n' "the plain OpenGL ES program" "${plainStoryCpu:--}" "${plainStoryWindowCpu:--}"
    printf '  %-36s %14s %14s\n' "the player, times the plain program" "$(ratio "$storyCpu" "$plainStoryCpu")" \
        "$(ratio "$storyWindowCpu" "$plainStoryWindowCpu")"
    printf '  %-36s %14s %14s\n' "the same of the least of the rounds" \
        "$(ratio "$(least "$CPU" story)" "$(least "$CPU" plainstory)")" \
        "$(ratio "$(least "$CPU" storywindow)" "$(least "$CPU" plainstorywindow)")"
    echo "goal: the player's story frame at most $GOAL_RATIO times the plain program's, headless and in a window"
    echo
    echo "Where a steady story frame's pixels go:"
    sed -n '/^Frame [0-9]*, where its pixels went:/,/^  the frame: /p' "$work/story-1" | sed 's/^/  /'
    # The passes into the screen against the goal; those into render textures (the
    # character's clipping mask, whose size and layout its clip manager fixes) beside them.
    local onScreen offScreen screen
    read -r onScreen offScreen < <(sed -n '/^Frame [0-9]*, where its pixels went:/,/^  its draws:/p' "$work/story-1" |
        awk '/^  render pass [0-9]* into / { target = ($0 ~ / into the screen,/) ? "screen" : "texture" }
             /^    drawn [0-9,]* pixels/ { n = $2; gsub(",", "", n); sum[target] += n }
             END { printf "%d %d\n", sum["screen"], sum["texture"] }')
    screen="$(sed -n 's/^  render pass [0-9]* into the screen, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p' "$work/story-1" |
        head -n 1 | awk '{ print $1 * $2 }')"
    printf '  %s screens of pixels drawn on the screen (%s pixels, the screen %s), %s pixels into render textures,\n' \
        "$(awk -v a="${onScreen:-}" -v b="${screen:-0}" 'BEGIN { if (a != "" && b > 0) printf "%.3f", a / b; else print "-" }')" \
        "${onScreen:--}" "${screen:--}" "${offScreen:--}"
    printf '  %s screens in all\n' \
        "$(awk -v a="${onScreen:-}" -v c="${offScreen:-0}" -v b="${screen:-0}" 'BEGIN { if (a != "" && b > 0) printf "%.3f", (a + c) / b; else print "-" }')"
    echo "  the plain program's: $(grep -o 'the frame:.*' "$work/plainstory-1")"
    echo "  the plain program's character: $(grep -o 'the character:.*' "$work/plainstory-1")"
    echo "  the plain program's clips: $(grep -o 'the clips:.*' "$work/plainstory-1")"
    echo "goal: a steady story frame draws at most $STORY_GOAL_SCREENS screens of pixels on the screen; its clipping mask's"
    echo "  pass (a 256 x 256 texture, each clip group filling a channel) beside it"
}
report_story

# ---- The novel's steady frames and long runs ----
# The story played with the sample's taps, and the novel left on its title after
# the logo's tap, each with user folders of its own (a second run would skip
# what the first read); the sample run long. The three long runs go side by
# side, after the rounds whose times they would disturb.
readonly LONG_FRAMES=20100
readonly RESIDENT_GOAL_KB=1024
# Frames of the story run (with the sample's taps, from fresh user folders) in
# each state; the title's come from the run left on it.
readonly NOVEL_STATES=(
    "the title, idle|title|100|$LONG_FRAMES"
    "a page being revealed as she speaks|story|103|133"
    "a page waiting, she blinks and sways|story|144|239"
    "a choice shown|story|245|299"
    "her voice replayed, the backlog open|story|1384|1393"
)

# A run of the novel with user folders of its own; further arguments go to the player.
run_novel()
{
    local into="$1" home
    shift
    home="$(mktemp -d "$work/home.XXXXXX")"
    XDG_DATA_HOME="$home" FONTCONFIG_FILE="$root/Tools/fonts.conf" \
        run "$into" "${player[@]}" --bundle "$novel" --headless "$@"
}

run_long_runs()
{
    printf '10 began 1 333 187\n11 ended 1 333 187\n' >"$work/logo-tap.txt"
    run_novel "$work/story" --frames 3000 --frame-heap "$work/story-heap" --input-file "$novel/NovelInput.txt" &
    run_novel "$work/title" --frame-heap "$work/title-heap" --frames "$LONG_FRAMES" \
        --input-file "$work/logo-tap.txt" &
    run "$work/long" "${player[@]}" --bundle "$bundle" --headless --frames "$LONG_FRAMES" &
    wait
}

# "<mean blocks> <quiet frames> <of them with blocks>" over the quiet frames first..last
# of a frame heap file (its lines: frame, heap blocks, 1 when the frame logged).
quiet_heap()
{
    awk -v first="$2" -v last="$3" '
        $1 >= first && $1 <= last && $3 == 0 { n++; blocks += $2; used += $2 > 0 }
        END { if (n) printf "%.3f %d %d\n", blocks / n, n, used; else print "- 0 0" }' "$1"
}

report_novel_heap()
{
    local state name run first last mean quiet used
    echo
    echo "The sample novel's steady frames, heap blocks per frame that logged nothing (headless):"
    for state in "${NOVEL_STATES[@]}"; do
        IFS='|' read -r name run first last <<<"$state"
        read -r mean quiet used < <(quiet_heap "$work/$run-heap" "$first" "$last")
        printf '  %-38s %8s   (%s frames %s-%s: %s quiet, %s used the heap)\n' "$name" "$mean" "$run" \
            "$first" "$last" "$quiet" "$used"
    done
    echo "goal: 0 in each state"
}

# "KB at 1000 -> KB at frame N (+KB)" and whether it keeps within the goal.
report_resident()
{
    local label="$1" file="$2" line
    line="$(sed -n 's/.*resident memory *\([0-9]*\) KB at frame 1000, \([0-9]*\) KB at frame \([0-9]*\) (\(.*\) KB).*/\1 \2 \3 \4/p' "$file")"
    if [ -z "$line" ]; then
        printf '  %-38s %s\n' "$label" "- (no reading: the run ended early)"
        return
    fi
    read -r atStart atEnd endFrame change <<<"$line"
    printf '  %-38s %9s KB at frame 1000, %9s KB at frame %s (%s KB)\n' "$label" "$atStart" "$atEnd" \
        "$endFrame" "$change"
    # The least readings of a window of frames at each end, all and anonymous.
    line="$(sed -n 's/.*resident memory, least *\([0-9]*\) KB over frames [0-9-]*, \([0-9]*\) KB over the last [0-9]* (\(.*\) KB); anonymous \([0-9]*\) KB, \([0-9]*\) KB (\(.*\) KB).*/\1 \2 \3 \4 \5 \6/p' "$file")"
    [ -z "$line" ] && return
    read -r leastStart leastEnd leastChange anonStart anonEnd anonChange <<<"$line"
    printf '  %-38s %9s KB, frames 1000-1999, %9s KB, the last 1000 (%s KB)\n' "  least of a window" "$leastStart" \
        "$leastEnd" "$leastChange"
    printf '  %-38s %9s KB, frames 1000-1999, %9s KB, the last 1000 (%s KB)\n' "  anonymous, least of a window" \
        "$anonStart" "$anonEnd" "$anonChange"
}

report_long_runs()
{
    report_novel_heap
    echo
    echo "Resident memory of long runs (headless, $LONG_FRAMES frames):"
    report_resident "the novel left on its title" "$work/title"
    report_resident "the sample (sky, quad, moon, line of rich text, novel text)" "$work/long"
    echo "goal: within $RESIDENT_GOAL_KB KB from frame 1000 to frame 20,000, in the anonymous memory (heap, stacks,"
    echo "      the driver's blocks): the rest maps the program's and the libraries' files, whose pages the"
    echo "      kernel drops and reads back as the machine needs its memory, a megabyte and more either way"
}

echo "the long runs: the story, the novel's title and the sample, $LONG_FRAMES frames each" >&2
run_long_runs
report_long_runs
