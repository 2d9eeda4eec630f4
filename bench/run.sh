#!/bin/sh
# Runs every benchmark of the build directory given (default: build) and prints its figures.
set -e
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.5 --benchmark_color=false 2>/dev/null
done
