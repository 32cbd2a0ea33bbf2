#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# once as released (build/), then once more built with AddressSanitizer,
# its leak check and UndefinedBehaviorSanitizer (build-asan/), where any
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
jobs="$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Runs the whole suite of one build as shards, one process each, two per
# core: a test that waits on the clock leaves its core to the other shard.
# A process starts in a fifth of a second, so one per test would cost more
# than the tests themselves. A failing shard's whole output is shown.
run_shards() {
  local build="$1" shards=$((2 * jobs))
  echo "$build: running the suite in $shards shards"
  rm -f "$build"/shard-*.log
  seq 0 $((shards - 1)) | GTEST_TOTAL_SHARDS="$shards" BUILD="$build" xargs -P "$shards" -I{} bash -c \
    'GTEST_SHARD_INDEX={} timeout 900 "$BUILD/kova_tests" --gtest_brief=1 > "$BUILD/shard-{}.log" 2>&1 ||
     { echo "$BUILD: shard {} failed"; cat "$BUILD/shard-{}.log"; exit 1; }'
  # Each shard closes with "[  PASSED  ] N tests."; the sum is the suite.
  local passed
  passed=$(awk '/^\[  PASSED  \] [0-9]+ tests?\.$/ { n += $4 } END { print n + 0 }' "$build"/shard-*.log)
  echo "$build: $passed passed, 0 failed"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
run_shards build

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_SANITIZE=ON -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
# A sanitized process also runs the leak check as it ends.
run_shards build-asan
