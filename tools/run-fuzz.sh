#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer under AddressSanitizer and UBSan:
#   bash tools/run-fuzz.sh [seconds per target] [target ...]
# Builds the clang fuzz build in build-fuzz, writes the builder's seed
# corpus there, and runs each target (all of them by default) in turn. The
# growing corpus stays in build-fuzz/corpus/<target>; an input that fails
# lands in build-fuzz/findings/<target>/, to be fixed and then moved to
# tests/fuzz/findings/<target>/ so the test suite replays it for good.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh --fuzz
seconds="${1:-600}"
shift || true
jobs="${KOVA_BUILD_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOVA_FUZZ=ON -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$jobs"
build-fuzz/make_fuzz_corpus build-fuzz/seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(game_dat database common_events map tile_sets archive key_file save game_ini csv image sound loop_file midi
    movie text_codes event_commands save_apply archive_disk download_apply)
fi
# A hostile file must be refused long before it costs this much memory.
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
status=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target" "build-fuzz/findings/$target"
  echo "fuzz: $target for $seconds s"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "build-fuzz/fuzz_$target" \
    "build-fuzz/corpus/$target" "build-fuzz/seeds/$target" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=10 \
    -artifact_prefix="build-fuzz/findings/$target/" -print_final_stats=1 || status=1
done
exit $status
