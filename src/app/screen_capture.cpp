/*
 * Saves the back buffer as a PNG through a temporary graph, which ScopedGraph releases on every
 * return path, and builds screenshot file names from a broken-down local time. saveScreenPng puts
 * the caller's draw target back after the copy, so the caller's drawing state is unchanged
 * afterwards.
 */
#include "app/screen_capture.h"

#include <fmt/format.h>

#include "platform/capture.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"

namespace {

// Releases the temporary graph whatever path the save takes.
struct ScopedGraph {
  int32_t handle;
  // A handle of -1 marks a graph that was never made, so there is nothing to release.
  ~ScopedGraph() {
    if (handle != -1) kitReleaseHandle(handle);
  }
};

}  // namespace

bool saveScreenPng(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const ScopedGraph graph{kitMakeDrawableGraph(width, height, 0)};
  if (graph.handle == -1) return false;
  // The frame is in the back buffer whatever target the caller left set.
  const int32_t target = kitGetDrawTarget();
  kitSetDrawTarget(-2);
  kitCopyScreenToGraph(0, 0, width, height, graph.handle);
  kitSetDrawTarget(target);
  // Only a zero result from the save counts as success.
  return kitSaveGraphPng(graph.handle, 0, 0, width, height, path, 6) == 0;
}

std::string screenshotFileName(const std::tm& t) {
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets; {:02} pads month, day,
  // hour, minute and second to two digits.
  return fmt::format("ScreenShot_{}_{:02}{:02}_{:02}_{:02}_{:02}.png", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                     t.tm_hour, t.tm_min, t.tm_sec);
}

std::string screenshotFileNameAt(long long wallSeconds) {
  const std::time_t seconds = static_cast<std::time_t>(wallSeconds);
  std::tm local{};
  // localtime_r fills the caller's own struct rather than shared static storage.
  localtime_r(&seconds, &local);
  return screenshotFileName(local);
}
