#!/usr/bin/env bash
# Sets up, builds and runs every test; then runs them again under the sanitizers and runs each fuzzer for a while.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BRINDLOW_BUILD_DIR:-$here/build-test}

# Runs ctest in a build folder and counts what passed, for the one closing line at the end.
passed=0
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
run_tests() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@") | tee "$summary"
  local n
  n=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$summary")
  passed=$((passed + ${n:-0}))
}

"$here/scripts/setup.sh" "$build"
run_tests "$build"

# The whole tree again with AddressSanitizer and UndefinedBehaviorSanitizer (gcc); every test, with leak checks.
asan=${BRINDLOW_ASAN_BUILD_DIR:-$here/build-asan}
"$here/scripts/setup.sh" "$asan" -DBRINDLOW_SANITIZE=ON
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Two kinds of test run apart, each without the one check that cannot work for it: LeakSanitizer
# cannot run in a program under ptrace, as the strace tests run brindlow; and the soak tests bound
# the growth of resident memory, which would count the freed blocks AddressSanitizer holds back to
# catch late uses.
apart='Strace\.|^Soak\.'
ASAN_OPTIONS=detect_leaks=1 run_tests "$asan" -E "$apart"
ASAN_OPTIONS=detect_leaks=0 run_tests "$asan" -R 'Strace\.'
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0 run_tests "$asan" -R '^Soak\.'

# The readers' fuzzers (clang, libFuzzer), each for a bounded time from its seed corpus. New inputs go
# to a scratch folder so the committed corpus stays as it is; a crash leaves its input in the build folder.
fuzz=${BRINDLOW_FUZZ_BUILD_DIR:-$here/build-fuzz}
CC=clang CXX=clang++ BRINDLOW_BUILD_TARGET=fuzzers "$here/scripts/setup.sh" "$fuzz" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINDLOW_FUZZ=ON -DBRINDLOW_BENCH=OFF -DBRINDLOW_X11=OFF
fuzz_seconds=${BRINDLOW_FUZZ_SECONDS:-30}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$summary"' EXIT
for src in "$here"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  mkdir -p "$scratch/$name"
  log=$fuzz/$name.log
  if ! "$fuzz/tests/fuzz/$name" "$scratch/$name" "$here/tests/fuzz/corpus/${name#fuzz_}" \
       -max_total_time="$fuzz_seconds" -runs=5000000 -max_len=4096 -print_final_stats=1 \
       -artifact_prefix="$fuzz/$name-" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$name failed; its input is $fuzz/$name-*" >&2
    exit 1
  fi
  echo "$name: $(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
done

# Every test of both builds, and every fuzzer, has passed when the script gets here.
echo "tests: $passed passed, 0 failed"
