#!/usr/bin/env bash
# A smoke run of one fuzz target: its seeds, then mutations of them, a fixed
# number of runs in all with a fixed random seed.  Usage:
#   smoke.sh BINARY TARGET WORKDIR RUNS
# (TARGET without its "fuzz_" prefix).  Inputs found new go to WORKDIR/new
# and an input that fails to WORKDIR, as crash-..., timeout-... or oom-....
set -euo pipefail
bin=$1
name=$2
work=$3
runs=$4
rm -rf "$work"
mkdir -p "$work/seeds" "$work/new"
"$(dirname "$0")/seeds.sh" "$name" "$work/seeds"
# Long seeds (a whole design.m) are cut: a smoke run is about breadth.
exec "$bin" -runs="$runs" -seed=1 -max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/new" "$work/seeds"
