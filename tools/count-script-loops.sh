#!/bin/bash
# Exact instruction counts of the three script loops of bench/interpreter_bench.cpp,
# each way alone: the interpreter's general and bound forms, Lua 5.4 and plain C++.
# Counts hold on a loaded machine, where timings do not.
#
#   tools/count-script-loops.sh [path to kova_bench]   (default build-bench/kova_bench)
#
# Prints instructions per pass (per whole run for the primes) and the
# interpreter's ratios to Lua.
set -euo pipefail
bench=${1:-build-bench/kova_bench}
runs=10  # the "_count" benchmarks run exactly this many times
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for loop in arithmetic strings database; do
  case $loop in
    arithmetic) passes=1 ;;
    strings) passes=20000 ;;
    database) passes=10000 ;;
  esac
  declare -A count
  for way in General Bound Lua PlainCpp; do
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*Loop::run*' \
      "$bench" --benchmark_filter="^BM_Script${way}/${loop}_count/" >/dev/null 2>&1
    count[$way]=$(awk '/^(summary|totals):/ {print $2; exit}' "$out")
  done
  awk -v loop="$loop" -v runs="$runs" -v passes="$passes" -v g="${count[General]}" -v b="${count[Bound]}" \
    -v l="${count[Lua]}" -v c="${count[PlainCpp]}" 'BEGIN {
      d = runs * passes
      printf "%-10s general %.0f  bound %.0f  lua %.0f  c++ %.0f instructions; general/lua %.2f  bound/lua %.2f\n",
        loop, g / d, b / d, l / d, c / d, g / l, b / l
    }'
done
