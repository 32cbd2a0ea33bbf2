#pragma once
// What the whole-frame drawing benchmarks share: a back buffer drawn on
// one thread, the time per frame reported beside a memcpy of the frame, and
// a System Database whose colour type (12) gives texts eight colours.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/draw_state.h"
#include "platform/window.h"

// A width x height screen at scale 1, drawn on one thread, as the target.
inline void setUpFrameScreen(int width, int height) {
  kitSetScreenMode(width, height, 32, 60);
  screenWidth = width;
  screenHeight = height;
  screenScale = 1;
  kitSetDrawThreads(1);
  kitSetDrawTarget(-2);
}

// "ms_per_frame" (perFrame seconds), "memcpy_ms" (a memcpy of the frame's
// bytes) and their ratio "frame_over_memcpy".
inline void reportFrameTimeBesideMemcpy(benchmark::State& state, double perFrame, int width, int height) {
  const double copy = memcpySeconds(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  state.counters["ms_per_frame"] = perFrame * 1e3;
  state.counters["memcpy_ms"] = copy * 1e3;
  state.counters["frame_over_memcpy"] = perFrame / copy;
}

// The same for the loop timed by `clock`; gives the seconds per frame.
inline double reportFrameBesideMemcpy(benchmark::State& state, const LoopClock& clock, int width, int height) {
  const double perFrame = clock.secondsPerIteration(state);
  reportFrameTimeBesideMemcpy(state, perFrame, width, height);
  return perFrame;
}

// Types 0 to 12 of the System Database, type 12 holding eight colours.
inline void fillTextPalette() {
  systemDatabase = Database();
  for (int t = 0; t < 13; ++t) {
    std::vector<DemoEntry> entries;
    if (t == 12)
      for (int i = 0; i < 8; ++i) entries.push_back({"c", {255 - i * 20, 80 + i * 20, 40 * i}, {}});
    addDatabaseType(systemDatabase, "t" + std::to_string(t), {"r", "g", "b"}, {1000, 1001, 1002}, entries);
  }
}
