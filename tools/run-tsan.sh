#!/usr/bin/env bash
# Builds the test program with ThreadSanitizer in build-tsan and runs the
# tests that use threads: the drawing threads and their band workers, the
# audio mixing thread, the spare threads with the data-file pieces and
# archive parts they read and unscramble, the thread that hands kept memory
# back, the save writer, the aside font scan, the windowing library loaded
# aside with the pads' and the sound part's start, the folder listings the
# threads share, the screen stores filled aside, the message texts made at
# first lookup, the handle table's lookups during fills, the ticker that
# lets a close reach a running script, the signals that end the program,
# the display contact, thread starts that fail, the title's first pass, and
# downloads. (The message box's watcher is not among them: its test forks a
# process that starts threads, which the thread check cannot follow.)
# The first report fails the run.
#   bash tools/run-tsan.sh [extra gtest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
jobs="${KOVA_BUILD_JOBS:-$(nproc)}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOVA_TSAN=ON -DKOVA_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target kova_tests

filter='DrawBatch*:DrawStateChangeTest.*:FastPathTest.*:BlendKernelTest.*:FilterGraphTest.*:GraphOpaqueTest.*'
filter+=':PremultipliedTest.*:OfflineMixTest.*:SoundSynthTest.*:MidiPlayerTest.*:MidiFontAsideTest.*:SpareThreadsTest.*'
filter+=':DataFilePiecesTest.*:DatabaseFilesTest.ALargeFile*:FilesStreams.ReadAtOffsets'
filter+=':*ScramblerReference.LongRangesInParts*:LargeMemoryTest.*'
filter+=':Download*:ApplyNetDownload.*'
filter+=':SaveWritesTest.*:QueuedWrites.*:OwedClearTest.*:FrameClearTest.*:FontFaces.*:SdlLibrary.*'
filter+=':WindowStart.*:HeadlessWindow.StartingAside*:FilesPaths.*'
filter+=':BandWorkers.*:ScreenStores*:SoftImageShareTest.*:*.FirstLookupsFromManyThreadsGetOneText'
filter+=':Handles.LookupsFromOtherThreads*:ScriptWatchTest.*:TimeAwayTest.*:CloseDuringScriptTest.*'
filter+=':SignalEnd*:DisplayContact*:ThreadStart*:QueuedWritesWithout*:TitlePass*'
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Reports go to files: tests that run the player catch its standard error,
# and a report written there would be lost with it.
rm -f build-tsan/tsan-report.*
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$PWD/build-tsan/tsan-report:suppressions=$PWD/tools/tsan-suppressions.txt:${TSAN_OPTIONS:-}"
status=0
build-tsan/kova_tests --gtest_filter="$filter" --gtest_brief=1 "$@" || status=$?
if compgen -G "build-tsan/tsan-report.*" > /dev/null; then
  cat build-tsan/tsan-report.*
  [ "$status" -ne 0 ] || status=1
fi
exit $status
