#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then a build under
# the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

run() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run build/release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZEPT_SANITIZE=ON -DZEPT_BUILD_BENCH=OFF
