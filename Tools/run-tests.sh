#!/usr/bin/env bash
# Builds everything and runs every test. CTest runs each test suite in one
# process; when some fail, the failed tests are listed by name at the end. Then
# every test binary runs whole, its suites shuffled together in one process with
# a seed printed first, so that state one suite leaves for another is found too
# (CTest alone never puts two suites in one process). ROVED_TEST_WHOLE_SEED=<n>
# repeats a run's order; ROVED_TEST_WHOLE=0 leaves the whole runs out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/Tools/build.sh"
cd "$root/build"
status=0
if ! ctest --output-on-failure -j "$(nproc)" --timeout 600; then
    echo "Failed tests:"
    grep -ho '^\[  FAILED  \] [^ ]*\.[^ ]*' Testing/Temporary/LastTest.log | sed 's/^\[  FAILED  \] /  /' | sort -u
    status=1
fi
if [ "${ROVED_TEST_WHOLE:-1}" = 0 ]; then
    exit "$status"
fi

seed="${ROVED_TEST_WHOLE_SEED:-$((RANDOM % 99999 + 1))}"
logs="$root/build/Testing/Whole"
rm -rf "$logs"
mkdir -p "$logs"
mapfile -t binaries < <(find Tests -maxdepth 1 -type f -executable -name '*Tests' -printf '%f\n' | sort)
echo "Each test binary whole, shuffled with seed $seed (ROVED_TEST_WHOLE_SEED=$seed repeats it):"
# The environment CTest gives each suite (cmake/RovedTestSuites.cmake); a skip
# (status 77) passes as it does there.
export ROVED_TEST_SKIPPED_STATUS=77 LP_NUM_THREADS=0
run_whole() {
    local binary="$1" result=0
    (cd Tests && timeout 1800 "./$binary" --gtest_shuffle "--gtest_random_seed=$seed") >"$logs/$binary.log" 2>&1 ||
        result=$?
    if [ "$result" = 0 ] || [ "$result" = 77 ]; then
        echo "  $binary: passed"
    else
        echo "  $binary: FAILED (status $result, log build/Testing/Whole/$binary.log)"
    fi
}
export -f run_whole
export seed logs
printf '%s\n' "${binaries[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_whole {}' | tee "$logs/summary.txt"
failed="$(grep -c ': FAILED' "$logs/summary.txt" || true)"
for log in $(grep ': FAILED' "$logs/summary.txt" | sed 's/^  \([^:]*\):.*/\1/'); do
    echo "$log, failed tests:"
    grep -ho '^\[  FAILED  \] [^ ]*\.[^ ]*' "$logs/$log.log" | sed 's/^\[  FAILED  \] /  /' | sort -u
    echo "  its last lines:"
    tail -n 15 "$logs/$log.log" | sed 's/^/    /'
done
# The closing line counts binaries, in the plain form any runner closes with.
echo "Whole: $(( ${#binaries[@]} - failed )) passed, $failed failed"
if [ "$failed" != 0 ]; then
    status=1
fi
exit "$status"
