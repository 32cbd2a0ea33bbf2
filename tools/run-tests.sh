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

# Runs the whole suite of one build as shards, one process each, at most
# two at a time per core: a test that waits on the clock leaves its core to
# the other shard. A process starts in a fifth of a second, so one per test
# would cost more than the tests themselves; eight shards a core keep each
# shard a small part of the run, so its timeout holds with a wide margin
# on a slow, busy machine, and a shard that ends early frees its place for
# the next. A shard's limit (the second argument, in seconds) only stops a
# test that hangs. A failing shard's whole output is shown as it ends, and
# the other shards run on; the closing line counts the tests that failed,
# a shard that ended without its summary (a crash, a hang) counting as one.
# The tests that skipped are named with their reasons before that line.
run_shards() {
  local build="$1" limit="$2" shards=$((8 * jobs)) running=$((2 * jobs))
  if [ ! -x "$build/kova_tests" ]; then
    echo "$build: no test program $build/kova_tests was built" >&2
    failures=$((failures + 1))
    return
  fi
  echo "$build: running the suite in $shards shards"
  rm -f "$build"/shard-*.log "$build"/shard-*.xml "$build"/shard-*.failed
  seq 0 $((shards - 1)) | GTEST_TOTAL_SHARDS="$shards" BUILD="$build" LIMIT="$limit" xargs -P "$running" -I{} bash -c \
    'GTEST_SHARD_INDEX={} timeout "$LIMIT" "$BUILD/kova_tests" --gtest_brief=1 --gtest_output="xml:$BUILD/shard-{}.xml" \
       > "$BUILD/shard-{}.log" 2>&1 ||
     { touch "$BUILD/shard-{}.failed"; echo "$BUILD: shard {} failed"; cat "$BUILD/shard-{}.log"; }'
  # Each shard closes with "[  PASSED  ] N tests." and, when some skipped,
  # "[  SKIPPED ] N tests."; a test that failed ends with "[  FAILED  ]",
  # its name and its time. The sums are the suite's.
  local passed skipped failed=0 log
  passed=$(awk '/^\[  PASSED  \] [0-9]+ tests?\.$/ { n += $4 } END { print n + 0 }' "$build"/shard-*.log)
  skipped=$(awk '/^\[  SKIPPED \] [0-9]+ tests?\.$/ { n += $4 } END { print n + 0 }' "$build"/shard-*.log)
  for log in "$build"/shard-*.log; do
    [ -e "${log%.log}.failed" ] || continue
    local counted
    counted=$(awk '/^\[  FAILED  \] .* \([0-9]+ ms\)$/ { n++ } END { print n + 0 }' "$log")
    failed=$((failed + (counted > 0 ? counted : 1)))
  done
  # A shard that crashed or hung wrote no report.
  local reports=()
  for log in "$build"/shard-*.xml; do
    [ -e "$log" ] && reports+=("$log")
  done
  # The reports name each skipped test and give its reason after the
  # "file:line" of the skip.
  awk '
    /<testcase / && /result="skipped"/ {
      name = $0; sub(/.* name="/, "", name); sub(/".*/, "", name)
      suite = $0; sub(/.* classname="/, "", suite); sub(/".*/, "", suite)
      test = suite "." name
      next
    }
    /<skipped message="/ && test != "" {
      why = $0; sub(/.*<skipped message="/, "", why); sub(/".*/, "", why)
      sub(/^[^&]*&#x0A;/, "", why)
      gsub(/&#x0A;/, " ", why); gsub(/&quot;/, "\"", why); gsub(/&apos;/, "\047", why)
      gsub(/&lt;/, "<", why); gsub(/&gt;/, ">", why); gsub(/&amp;/, "\\&", why)
      print build ": skipped " test ": " why
      test = ""
    }' build="$build" /dev/null "${reports[@]}" | sort
  echo "$build: $passed passed, $failed failed, $skipped skipped"
  failures=$((failures + failed))
}

# Both builds run whatever failed in the first; the command fails at the
# end if any test did.
failures=0

# The options are named: a build/ that the demo script (or anyone) set up
# keeps its cache, and the tests and benchmarks must be switched on in it.
# Only the test program (and the player it starts) is built: the
# benchmarks and tools are built when asked for by name.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_TESTS=ON -DKOVA_BUILD_BENCHMARKS=ON
cmake --build build -j "$jobs" --target kova_tests
run_shards build 900

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_SANITIZE=ON -DKOVA_BUILD_TESTS=ON \
  -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs" --target kova_tests
# A sanitized process also runs the leak check as it ends. Some tests skip
# here, each saying why: the sanitizer serves large blocks from its own
# heap rather than from mapped pages, and its shadow memory takes page
# faults of its own, so the tests of huge pages and of page-fault counts
# have nothing to measure. The sanitized tests run several times slower,
# and their shards get a longer limit to match.
run_shards build-asan 1800
[ "$failures" -eq 0 ]
