#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) if needed and runs
# each for FUZZ_SECONDS (default 20). Seeds: fuzz/regress/<target>/ when it exists, and for a
# target whose source says "seeds: modules", every demo module as every kind (fuzzseeds).
# Fails on any crash or sanitizer report. FUZZ_BUILD names the build directory
# (default build-fuzz), FUZZ_TARGETS a subset of targets, e.g. "fuzz_probe".
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f "$build/CMakeCache.txt" ]; then
    CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DBW_FUZZ=ON -DBW_BENCH=OFF \
        -DBW_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j "$jobs" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/blurbwright-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/fuzzseeds" "$work/module-seeds"

targets=${FUZZ_TARGETS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')}
failed=""
for t in $targets; do
    corpus="$work/corpus-$t"
    mkdir -p "$corpus" "$work/artifacts"
    set -- "$corpus"
    [ -d "$root/fuzz/regress/$t" ] && set -- "$@" "$root/fuzz/regress/$t"
    grep -q 'seeds: modules' "$root/fuzz/$t.cpp" && set -- "$@" "$work/module-seeds"
    log="$work/$t.log"
    if "$build/fuzz/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" \
        "$@" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$t: ${runs:-?} executions in ${seconds} s, no crash"
    else
        echo "$t: FAILED"
        grep -E 'ERROR|runtime error|SUMMARY|Test unit written|deadly signal' "$log" | head -20
        # The suite replays fuzz/regress on every run, so a found input stays fixed once mended.
        keep="$root/fuzz/regress/$t"
        mkdir -p "$keep"
        cp "$work"/artifacts/"$t"-* "$keep"/ 2>/dev/null && echo "  input kept in $keep: commit it"
        failed="$failed $t"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing found faults in:$failed"
    exit 1
fi
