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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_SANITIZE=ON -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
# A sanitized process starts slowly, so the suite runs as one shard of tests
# per core rather than one process per test; the leak check runs as each
# shard ends. A failing shard's whole output is shown.
echo "sanitizers: running the suite in $jobs shards"
export GTEST_TOTAL_SHARDS="$jobs"
seq 0 $((jobs - 1)) | xargs -P "$jobs" -I{} bash -c \
  'GTEST_SHARD_INDEX={} timeout 900 build-asan/kova_tests --gtest_brief=1 > build-asan/shard-{}.log 2>&1 ||
   { echo "sanitizers: shard {} failed"; cat build-asan/shard-{}.log; exit 1; }'
echo "sanitizers: every shard passed"
