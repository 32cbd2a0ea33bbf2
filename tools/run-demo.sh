#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it on the demo game
# that our own builder writes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
# The same configuration as tools/run-tests.sh in the same build/, of which
# only the two programs below are built: switching the tests or benchmarks
# off here would stay in build/'s cache and leave the test script without
# its test program.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target Game make_demo_game
rm -rf build/demo
./build/make_demo_game build/demo
cd build/demo
exec ../Game "$@"
