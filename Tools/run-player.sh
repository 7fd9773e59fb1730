#!/usr/bin/env bash
# Builds the player and runs it; extra arguments go to the player.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh" >/dev/null
exec "$root/build/Classes/RovedPlayer" "$@"
