#!/usr/bin/env bash
# Builds the archive reader's libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, makes a seed corpus of archives
# packed by roved-archive, and fuzzes for the given number of seconds (default 300).
#   Tools/Archive/fuzz-archive-reader.sh [seconds] [extra libFuzzer options...]
# Crashes are written to build-fuzz/crashes/; the script exits non-zero on one.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-300}"
shift || true
build="$root/build-fuzz"

if ! command -v clang++ >/dev/null; then
    echo "clang++ is needed for the fuzzer (Debian package clang)" >&2
    exit 1
fi
"$root/Tools/install-deps.sh"
# The configuration Tools/run-fuzz.sh builds too (ROVED_BUILD_FUZZERS adds the
# coverage flags), so the two share build-fuzz/.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROVED_BUILD_TESTS=OFF -DROVED_BUILD_BENCHMARKS=OFF -DROVED_BUILD_FUZZERS=ON -DROVED_SANITIZE=ON >/dev/null
cmake --build "$build" --target archive-reader-fuzzer roved-archive

# A corpus of its own: the other targets keep theirs beside it in build-fuzz/corpus.
corpus="$build/corpus/archive"
mkdir -p "$corpus" "$build/crashes"
if [ -z "$(ls -A "$corpus")" ]; then
    seeds="$(mktemp -d)"
    trap 'rm -rf "$seeds"' EXIT
    mkdir -p "$seeds/folder/sub"
    printf 'serialized' >"$seeds/folder/level0"
    seq 1 3000 >"$seeds/folder/sub/data.assets"
    head -c 5000 /dev/urandom >"$seeds/folder/sub/blob.resS"
    tool="$build/Tools/Archive/roved-archive"
    "$tool" pack "$seeds/folder" "$corpus/lz4.roved" --block-size 4096 >/dev/null
    "$tool" pack "$seeds/folder" "$corpus/first.roved" --block-size 4096 --blocks-info-first >/dev/null
    "$tool" pack "$seeds/folder" "$corpus/stored.roved" --stored >/dev/null
fi

# libFuzzer writes its job logs (fuzz-N.log) into the working folder.
cd "$build"
export ASAN_OPTIONS="allocator_may_return_null=1:${ASAN_OPTIONS:-}"
"$build/Tools/Archive/archive-reader-fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$build/crashes/" "$@"
