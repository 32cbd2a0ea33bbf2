#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it on the demo game
# that our own builder writes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target Game make_demo_game
rm -rf build/demo
./build/make_demo_game build/demo
cd build/demo
exec ../Game "$@"
