#!/usr/bin/env bash
# Builds and runs every benchmark (or those named as arguments, e.g. MemoryBenchmark).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh" >/dev/null
cd "$root/build/Tools/Benchmarks"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for binary in *Benchmark; do names+=("$binary"); done
fi
for name in "${names[@]}"; do
    echo "== $name"
    "./$name"
done
