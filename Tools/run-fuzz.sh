#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs the serialized-file reader
# target for a while (default 300 seconds; Tools/run-fuzz.sh 60 for one minute),
# starting from a corpus of files of every readable format. Any crash or sanitizer
# report stops the run and leaves the input in build-fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
if ! command -v clang++ >/dev/null; then
    echo "clang++ is needed for the fuzzing targets (apt-get install clang)." >&2
    exit 1
fi
"$root/Tools/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROVED_BUILD_FUZZERS=ON -DROVED_SANITIZE=ON -DROVED_BUILD_TESTS=OFF -DROVED_BUILD_BENCHMARKS=OFF
cmake --build "$root/build-fuzz" --target SerializedFileFuzzer

# The engine's labelled allocators serve new/delete and keep some blocks for the
# life of the process; leaks are the tests' concern.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
corpus="$root/build-fuzz/corpus/serialized-file"
mkdir -p "$corpus" "$root/build-fuzz/artifacts"
# Seeds: a file of every readable format, written by the regular build's tool.
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target roved-serialized-fixtures
"$root/build/Tools/SerializedFile/roved-serialized-fixtures" "$corpus/seeds" >/dev/null
"$root/build-fuzz/Tools/Fuzz/SerializedFileFuzzer" "$corpus" "$corpus/seeds" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
    -artifact_prefix="$root/build-fuzz/artifacts/" -print_final_stats=1
