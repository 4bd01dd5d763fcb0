#!/usr/bin/env bash
# Long fuzzing campaigns.  Usage:
#   fuzz/campaign.sh [-t SECONDS] [-j PARALLEL] [-b BUILD_DIR] [TARGET...]
# Builds the targets (clang, in BUILD_DIR, build/fuzz by default), then runs
# each TARGET (without its "fuzz_" prefix; all of them when none is named)
# for SECONDS (1800), PARALLEL at a time (1).  Everything a campaign keeps
# lives under fuzz/work/, which git ignores: the corpus grown so far
# (corpus/TARGET, reused by the next campaign), the seeds (seeds/TARGET), an
# input that fails (findings/TARGET/crash-..., timeout-..., oom-...) and the
# log (logs/TARGET.log).  Each run ends with one summary line: the commit,
# the time, executions per second, coverage (cov: edges, ft: features), the
# corpus size and the findings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=1800
parallel=1
build="$root/build/fuzz"
while getopts "t:j:b:" opt; do
    case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    b) build=$(realpath -m "$OPTARG") ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

# The commit the targets are built from ("+changes" when the sources differ from it).
commit=$(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- library programs fuzz || echo "+changes")
cxx=${CXX:-$(command -v clang++-14 || command -v clang++)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
    -DZEPT_FUZZ=ON -DZEPT_BUILD_TESTS=OFF -DZEPT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
    for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi
work="$root/fuzz/work"

run() {
    local t=$1 log="$work/logs/$1.log"
    mkdir -p "$work/corpus/$t" "$work/findings/$t" "$work/logs"
    rm -rf "$work/seeds/$t"
    "$root/fuzz/seeds.sh" "$t" "$work/seeds/$t"
    local start=$SECONDS status=0
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/findings/$t/" "$work/corpus/$t" "$work/seeds/$t" >"$log" 2>&1 || status=$?
    local done_line rate findings
    done_line=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo "cov: ? ft: ?")
    rate=$(grep -oE 'average_exec_per_sec: +[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    findings=$(find "$work/findings/$t" -type f | wc -l)
    printf '%-16s commit %s  %5ds  %6s exec/s  %-22s corpus %6d files  findings %d%s\n' "$t" "$commit" \
        $((SECONDS - start)) "$rate" "$done_line" "$(find "$work/corpus/$t" -type f | wc -l)" "$findings" \
        "$( ((status == 0)) || echo "  (exit $status: see $log)")"
}

running=0
for t in "${targets[@]}"; do
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
    run "$t" &
    running=$((running + 1))
done
wait
