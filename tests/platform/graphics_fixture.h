#pragma once
// Shared set-up for the compositor tests: a small back buffer, default draw
// state, no graphs, no mask; helpers to build tiny images and read pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/capture.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/mask_screen.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/window.h"

// A graph of random pixels: a quarter clear, some half-clear, the rest
// opaque, so every blend path meets every kind of pixel.
inline int32_t noiseGraph(std::mt19937& rng, int w, int h, bool withAlpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) {
    const uint32_t a = rng() % 4 == 0 ? 0u : rng() % 3 == 0 ? rng() & 255u : 255u;
    p = (a << 24) | (rng() & 0xFFFFFFu);
  }
  return kitCreateGraphFromPixels(px.data(), w, h, withAlpha);
}

class GraphicsTest : public ::testing::Test {
 protected:
  static constexpr int kW = 16;
  static constexpr int kH = 12;

  void SetUp() override {
    kitSetScreenMode(kW, kH, 32, 60);
    kitDeleteAllGraphs();
    kitDeleteAllSoftImages();
    kitDeleteMaskScreen();
    kitDeleteAllMasks();
    kitEnableMaskScreen(0);
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    kitSetDrawFilter(0);
    kitClearDrawTarget();
  }
  void TearDown() override { SetUp(); }

  static int32_t image(int w, int h, std::vector<uint32_t> px, bool alpha = true) {
    return kitCreateGraphFromPixels(px.data(), w, h, alpha);
  }
  static void fillScreen(uint32_t argb) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, argb);
  }
  static uint32_t at(int x, int y, int32_t graph = -2) { return kitGetGraphPixel(graph, x, y) & 0xFFFFFFu; }
  static std::vector<uint32_t> screenRow(int y, int x0, int x1) {
    std::vector<uint32_t> r;
    for (int x = x0; x < x1; ++x) r.push_back(at(x, y));
    return r;
  }
  // Every pixel of a graph (or the back buffer, -2), alpha included, rows packed.
  static std::vector<uint32_t> pixelsOf(int32_t graph) {
    KitView v;
    EXPECT_TRUE(kitGraphView(graph, v));
    std::vector<uint32_t> out;
    for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.row(y), v.row(y) + v.width);
    return out;
  }
  static std::vector<uint32_t> screen() {
    std::vector<uint32_t> all;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) all.push_back(kitGetGraphPixel(-2, x, y));
    return all;
  }
};

// Each channel of two colours within a tolerance.
inline ::testing::AssertionResult nearColour(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << "got " << (actual & 0xFFFFFF) << ", want " << (expected & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

// A 24-bit bottom-up BMP of w x h with every pixel byte zero, for the caller
// to fill: row y (from the bottom) starts at 54 + y * bmp24RowBytes(w).
inline int bmp24RowBytes(int w) { return (w * 3 + 3) & ~3; }
inline std::vector<uint8_t> bmp24Blank(int w, int h) {
  const uint32_t dataSize = static_cast<uint32_t>(bmp24RowBytes(w) * h);
  std::vector<uint8_t> f(54 + dataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  put32(34, dataSize);
  return f;
}
