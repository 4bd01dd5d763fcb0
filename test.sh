#!/usr/bin/env bash
# Builds and runs every test, in four stages:
#   release   an optimised build of the library, the programs, the tests and
#             the benchmarks, and its tests;
#   examples  the programs of docs/examples built on their own against the
#             optimised build installed, as a user builds them, and run;
#   sanitize  a build under the address and undefined-behaviour sanitizers,
#             and its tests;
#   fuzz      a short smoke run of each fuzz target of the readers
#             (fuzz/README.md), when clang 14 and its libFuzzer are there.
# The library and the programs are built with -Werror (ZEPT_WERROR).
# It ends with one line that gives each stage's tests passed and failed and
# its time, names a stage skipped and why, and names the stages that failed.
# A stage whose tests fail does not stop the later ones; a build that fails
# does.
#
#   ./test.sh           every stage
#   ./test.sh --quick   the release stage alone
#   JOBS=2 ./test.sh    at most 2 compile and test jobs at a time
#                       (default: the number of processors)
set -uo pipefail
cd "$(dirname "$0")"

usage="usage: [JOBS=n] ./test.sh [--quick]"
quick=false
for arg in "$@"; do
  case $arg in
    --quick) quick=true ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number, not '$jobs'; $usage" >&2
  exit 2
fi

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

summary=()   # one entry a stage
failed=()    # the stages that failed
stopped=""  # the stage whose build failed, which stops the later ones

# stage NAME [-S source] build-dir cmake-options...: configure, build, test,
# and add the stage's entry to the summary.  Fails when the build fails.
stage() {
  local name=$1; shift
  local src=.
  if [[ $1 == -S ]]; then src=$2; shift 2; fi
  local dir=$1; shift
  local start=$SECONDS
  echo "==== $name: building in $dir with $jobs jobs"
  if ! cmake -S "$src" -B "$dir" -G Ninja "$@" >/dev/null || ! cmake --build "$dir" -j "$jobs"; then
    summary+=("$name build failed ($(minutes $((SECONDS - start))))")
    failed+=("$name")
    return 1
  fi
  echo "==== $name: testing"
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$log"
  local status=${PIPESTATUS[0]}
  # ctest ends with "100% tests passed, 0 tests failed out of 861".
  local counts
  counts=$(sed -n -E 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log" | tail -n 1)
  rm -f "$log"
  local entry
  if [[ -n $counts ]]; then
    local nfailed=${counts% *} total=${counts#* }
    entry="$name $((total - nfailed)) passed, $nfailed failed"
  else
    entry="$name gave no test count"
  fi
  summary+=("$entry ($(minutes $((SECONDS - start))))")
  if ((status != 0)) || [[ -z $counts ]]; then failed+=("$name"); fi
  return 0
}

# run_stage NAME COMMAND...: runs the stage unless a build before it failed.
run_stage() {
  local name=$1; shift
  if [[ -n $stopped ]]; then summary+=("$name not run: the $stopped build failed"); return; fi
  "$@" || stopped=$name
}

release() { stage release build/release -DCMAKE_BUILD_TYPE=Release -DZEPT_WERROR=ON; }

examples() {
  if ! cmake --install build/release --prefix "$installed/prefix" >/dev/null; then
    summary+=("examples install failed"); failed+=(examples); return 1
  fi
  stage examples -S docs/examples "$installed/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$installed/prefix"
}

sanitize() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    stage sanitize build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZEPT_SANITIZE=ON -DZEPT_BUILD_BENCH=OFF -DZEPT_WERROR=ON
}

fuzz() {
  if command -v clang++-14 >/dev/null &&
     [[ -e "$(clang++-14 -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]]; then
    stage fuzz build/fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 -DZEPT_FUZZ=ON \
      -DZEPT_BUILD_TESTS=OFF -DZEPT_BUILD_BENCH=OFF -DZEPT_WERROR=ON
  else
    local why="no clang++-14 with libFuzzer (apt-get install clang-14 libclang-rt-14-dev)"
    echo "fuzz skipped: $why" >&2
    summary+=("fuzz skipped: $why")
  fi
}

installed=$(mktemp -d)
trap 'rm -rf "$installed"' EXIT

run_stage release release
if ! $quick; then
  run_stage examples examples
  run_stage sanitize sanitize
  run_stage fuzz fuzz
fi

total="total $(minutes "$SECONDS")"
$quick && total="$total, quick: release only"
line=$(printf '%s; ' "${summary[@]}")
echo
if ((${#failed[@]})); then
  echo "Summary: ${line}${total}; FAILED: ${failed[*]}"
  exit 1
fi
echo "Summary: ${line}${total}; all passed"
