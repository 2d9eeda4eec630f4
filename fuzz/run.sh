#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) if needed and runs
# each for FUZZ_SECONDS (default 20). Seeds: fuzz/corpus/<target>/ when it exists, and for a
# target whose source says "seeds: modules", the demo modules with their kind byte in front.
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

# The kind byte of each extension, in the order of fuzz/module_input.h.
kind_byte() {
    case $1 in
    mod) echo 0 ;; s3m) echo 1 ;; stm) echo 2 ;; 669) echo 3 ;;
    mtm) echo 4 ;; xm) echo 5 ;; ult) echo 6 ;; far) echo 7 ;;
    *) echo "" ;;
    esac
}

"$build/mkdemo" "$work/demo"
mkdir "$work/module-seeds"
for f in "$work"/demo/*; do
    ext=${f##*.}
    byte=$(kind_byte "$ext")
    [ -n "$byte" ] || continue
    { printf "\\$(printf '%03o' "$byte")"; cat "$f"; } >"$work/module-seeds/$(basename "$f")"
    # The same bytes read as every other kind, so each reader starts from real modules.
    for other in 0 1 2 3 4 5 6 7; do
        [ "$other" = "$byte" ] && continue
        { printf "\\$(printf '%03o' "$other")"; cat "$f"; } >"$work/module-seeds/$(basename "$f").$other"
    done
done

targets=${FUZZ_TARGETS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')}
failed=""
for t in $targets; do
    corpus="$work/corpus-$t"
    mkdir -p "$corpus" "$work/artifacts"
    set -- "$corpus"
    [ -d "$root/fuzz/corpus/$t" ] && set -- "$@" "$root/fuzz/corpus/$t"
    grep -q 'seeds: modules' "$root/fuzz/$t.cpp" && set -- "$@" "$work/module-seeds"
    log="$work/$t.log"
    if "$build/fuzz/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" \
        "$@" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$t: ${runs:-?} executions in ${seconds} s, no crash"
    else
        echo "$t: FAILED"
        grep -E 'ERROR|runtime error|SUMMARY|Test unit written|deadly signal' "$log" | head -20
        keep="$build/fuzz-crashes"
        mkdir -p "$keep"
        cp "$work"/artifacts/"$t"-* "$keep"/ 2>/dev/null && echo "  input kept in $keep"
        failed="$failed $t"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing found faults in:$failed"
    exit 1
fi
