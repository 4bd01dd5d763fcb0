#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then a build under
# the address and undefined-behaviour sanitizers; between them the examples
# of docs/examples built on their own against the optimised build installed,
# as a user builds them; then a short smoke run of each fuzz target of the
# readers (fuzz/README.md) when clang 14 and its libFuzzer are there.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

# run [-S source] build-dir cmake-options...: configure, build, test.
run() {
  local src=.
  if [[ $1 == -S ]]; then src=$2; shift 2; fi
  local dir=$1; shift
  cmake -S "$src" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run build/release -DCMAKE_BUILD_TYPE=Release

installed=$(mktemp -d)
trap 'rm -rf "$installed"' EXIT
cmake --install build/release --prefix "$installed/prefix" >/dev/null
run -S docs/examples "$installed/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$installed/prefix"

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZEPT_SANITIZE=ON -DZEPT_BUILD_BENCH=OFF

if command -v clang++-14 >/dev/null &&
  [[ -e "$(clang++-14 -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ]]; then
  run build/fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 -DZEPT_FUZZ=ON \
    -DZEPT_BUILD_TESTS=OFF -DZEPT_BUILD_BENCH=OFF
else
  echo "clang++-14 or its libFuzzer runtime (libclang-rt-14-dev) is missing: the fuzz targets are not run" >&2
fi
