#!/usr/bin/env bash
# The player beside a peer engine on the same simple scene (a sky over the window,
# a 600 x 600 quad, a moon, a line of text; Tools/PeerScene for the peer), both in
# a window (on one Xvfb display when there is none), free-running, in interleaved
# rounds: the first frame's time from the process's launch, the processor time
# per frame (that of a run of 2N frames less that of a run of N, over N, so that
# the start-up drops out) and the peak resident memory, with the medians of the
# player's figures over the peer's. The peer is Godot 3 (its executable godot3 or
# godot on the PATH, or the one ROVED_PEER_ENGINE names); where it is not
# installed the script says so and compares nothing. Arguments: frames (default
# 300), rounds (default 5).
#   Tools/run-peer-comparison.sh 600 7
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-300}"
rounds="${2:-5}"
peer="${ROVED_PEER_ENGINE:-$(command -v godot3 || command -v godot || true)}"
if [ -z "$peer" ] || [ ! -x "$peer" ]; then
    echo "The peer engine (Godot 3: godot3 or godot on the PATH, or ROVED_PEER_ENGINE) is not installed here:"
    echo "no comparison was run."
    exit 0
fi
"$root/Tools/build.sh" RovedPlayer roved-sample-data >/dev/null
bundle="$root/build/SampleBundle"
"$root/build/Tools/SampleData/roved-sample-data" --text "$bundle" >/dev/null
work="$(mktemp -d)"
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb"; rm -rf "$work"' EXIT
# Without a display, one virtual display for every run, started before them, so
# that a run's time from its launch holds none of a display's start-up.
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "No display and no Xvfb: no window to compare in." >&2; exit 1; }
    Xvfb -displayfd 3 -screen 0 1600x900x24 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start." >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
fi

# One run into a file, with its launch time (ms of the wall clock) first and
# the process's times and peak memory last.
run()
{
    local into="$1"
    shift
    echo "launched at $(date +%s%3N) ms" >"$into"
    /usr/bin/time -f "cpu %U %S peak %M KB" "$@" >>"$into" 2>&1 || true
}
player_run() { run "$1" "$root/build/Classes/RovedPlayer" --bundle "$bundle" --window --pacing free \
    --frames "$2" --timings; }
peer_run() { PEER_FRAMES="$2" run "$1" "$peer" --path "$root/Tools/PeerScene"; }

for round in $(seq "$rounds"); do
    echo "round $round of $rounds" >&2
    player_run "$work/player-$round" "$frames"
    player_run "$work/player2-$round" $((frames * 2))
    peer_run "$work/peer-$round" "$frames"
    peer_run "$work/peer2-$round" $((frames * 2))
done

cpu() { sed -n 's/^cpu \([0-9.]*\) \([0-9.]*\) peak.*/\1 \2/p' "$1" | awk '{ print $1 + $2 }'; }
peak() { sed -n 's/.* peak \([0-9]*\) KB.*/\1/p' "$1"; }
# The peer prints the wall clock at its first frame (before drawing it, so its
# figure is if anything the shorter); the player its time from the process's start.
peer_first() { awk '/^launched at/ { start = $3 } /^first frame at/ { print $4 - start; exit }' "$1"; }
player_first() { sed -n 's/^  the first frame presented  *\([0-9]*\) ms.*/\1/p' "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
per_frame()
{
    local kind="$1" round
    for round in $(seq "$rounds"); do
        awk -v a="$(cpu "$work/${kind}2-$round")" -v b="$(cpu "$work/$kind-$round")" -v n="$frames" \
            'BEGIN { if (a != "" && b != "") printf "%.2f\n", (a - b) / n * 1000 }'
    done | median
}
each() { local get="$1" kind="$2" round; for round in $(seq "$rounds"); do "$get" "$work/$kind-$round"; done | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }'; }

playerFirst="$(each player_first player)"
peerFirst="$(each peer_first peer)"
playerCpu="$(per_frame player)"
peerCpu="$(per_frame peer)"
playerPeak="$(each peak player2)"
peerPeak="$(each peak peer2)"
echo "The sample's scene in a window, the player beside $("$peer" --version 2>/dev/null | head -n 1 || echo the peer), $frames and $((frames * 2)) frames, $rounds rounds (medians):"
printf '  %-40s %12s %12s %10s\n' "" "the player" "the peer" "ratio"
printf '  %-40s %9s ms %9s ms %10s\n' "the first frame, from the launch" "$playerFirst" "$peerFirst" \
    "$(ratio "$playerFirst" "$peerFirst")"
printf '  %-40s %9s ms %9s ms %10s\n' "processor time per frame" "$playerCpu" "$peerCpu" "$(ratio "$playerCpu" "$peerCpu")"
printf '  %-40s %9s KB %9s KB %10s\n' "peak memory (resident)" "$playerPeak" "$peerPeak" "$(ratio "$playerPeak" "$peerPeak")"
echo "goals: the first frame within 0.2 x the peer's, processor time per frame within 0.5 x, peak memory within 0.25 x"
