#!/bin/bash
# Exact instruction counts of the three script loops of bench/interpreter_bench.cpp,
# each way alone: the interpreter's general and bound forms, Lua 5.4 and plain C++.
# Counts hold on a loaded machine, where timings do not.
#
#   bash tools/count-script-loops.sh [path to kova_bench]   (default build/kova_bench)
#
# Prints instructions per pass (per whole run for the primes) and the
# interpreter's ratios to Lua. Without an argument it builds build/kova_bench
# when it is missing (in the build/ of the test command). It needs
# valgrind, which the set-up script does not install.
set -euo pipefail
given=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
if ! command -v valgrind >/dev/null; then
  echo "count-script-loops.sh: needs valgrind (sudo apt-get install valgrind)" >&2
  exit 1
fi
bench=${given:-build/kova_bench}
if [ -z "$given" ] && [ ! -x "$bench" ]; then
  # The same configuration as tools/run-tests.sh, so the two share build/.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_TESTS=ON -DKOVA_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build build -j "$(nproc)" --target kova_bench >/dev/null
fi
if [ ! -x "$bench" ]; then
  echo "count-script-loops.sh: no benchmark program $bench" >&2
  exit 1
fi
runs=10  # the "_count" benchmarks run exactly this many times
out=$(mktemp)
# Some valgrind versions cannot read the section table that our linker
# writes, and then count nothing without saying so: they read a copy that
# objcopy has rewritten.
readable=$(mktemp)
trap 'rm -f "$out" "$readable"' EXIT
objcopy "$bench" "$readable"
chmod +x "$readable"
bench=$readable
for loop in arithmetic strings database; do
  case $loop in
    arithmetic) passes=1 ;;
    strings) passes=20000 ;;
    database) passes=10000 ;;
  esac
  declare -A count
  for way in General Bound Lua PlainCpp; do
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*Loop::run*' \
      "$bench" --benchmark_filter="^BM_Script${way}/${loop}_count/" >/dev/null 2>&1 ||
      { echo "count-script-loops.sh: $bench failed under valgrind (BM_Script${way}/${loop}_count)" >&2; exit 1; }
    count[$way]=$(awk '/^(summary|totals):/ {print $2; exit}' "$out")
    if [ -z "${count[$way]}" ] || [ "${count[$way]}" = 0 ]; then
      echo "count-script-loops.sh: valgrind counted nothing in BM_Script${way}/${loop}_count" >&2
      exit 1
    fi
  done
  awk -v loop="$loop" -v runs="$runs" -v passes="$passes" -v g="${count[General]}" -v b="${count[Bound]}" \
    -v l="${count[Lua]}" -v c="${count[PlainCpp]}" 'BEGIN {
      d = runs * passes
      printf "%-10s general %.0f  bound %.0f  lua %.0f  c++ %.0f instructions; general/lua %.2f  bound/lua %.2f\n",
        loop, g / d, b / d, l / d, c / d, g / l, b / l
    }'
done
