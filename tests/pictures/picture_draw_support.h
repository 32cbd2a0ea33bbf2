#pragma once
// Drawing pictures onto a small back buffer: the screen geometry, the data
// version, the screen tone and the mask record set per test and put back
// afterwards; pictures are records filled by the test, their images made
// from pixels the test gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture.h"
#include "pictures/picture_draw.h"
#include "platform/back_buffer_support.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "state/system_state.h"

// A shown, opaque picture numbered 1 at (0, 0), anchor 0, without a move.
inline Picture shownPicture() {
  Picture p;
  p.number = 1;
  p.hidden = 0;
  p.targetOpacity = p.startOpacity = 255;
  p.remainingFrames = -1;
  return p;
}
// A window or shape picture of that size.
inline Picture windowPicture(int32_t shapeKind, int width, int height) {
  Picture p = shownPicture();
  p.isWindow = 1;
  p.shapeKind = shapeKind;
  p.divisionsX = width;
  p.divisionsY = height;
  return p;
}

class PictureDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {screenWidth, screenHeight, screenScale, tileSize};
    savedData_ = gameBasicData;
    savedTone_ = {systemState.toneRed, systemState.toneGreen, systemState.toneBlue};
    setScreen(32, 32);
    setDataVersion(300);
    resetMask();
  }
  void TearDown() override {
    for (int32_t graph : graphs_) kitReleaseHandle(graph);
    resetMask();
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    screenScale = saved_[2];
    tileSize = saved_[3];
    gameBasicData = savedData_;
    systemState.toneRed = savedTone_[0];
    systemState.toneGreen = savedTone_[1];
    systemState.toneBlue = savedTone_[2];
    resetKitState();
  }

  static void resetMask() {
    maskScreen = MaskScreen();
    kitDeleteMaskScreen();
    kitDeleteAllMasks();
    kitEnableMaskScreen(0);
  }
  static void resetKitState() { resetKitDrawState(); }
  // A black back buffer of w x h at screen scale 1.
  static void setScreen(int w, int h) {
    useBackBuffer(w, h);
    tileSize = 16;
  }
  static void setDataVersion(int version) {
    gameBasicData.shortSettings[gameSetting::dataVersion] = static_cast<int16_t>(version);
  }
  static void fillScreen(uint32_t rgb) { fillBackBuffer(rgb); }
  static uint32_t at(int x, int y) { return backBufferAt(x, y); }
  static std::vector<uint32_t> screen() {
    std::vector<uint32_t> all;
    for (int y = 0; y < screenHeight; ++y)
      for (int x = 0; x < screenWidth; ++x) all.push_back(at(x, y));
    return all;
  }

  // A graph of w x h pixels (ARGB rows), released after the test.
  int32_t graph(int w, int h, const std::vector<uint32_t>& pixels) {
    const int32_t g = kitCreateGraphFromPixels(pixels.data(), w, h, true);
    graphs_.push_back(g);
    return g;
  }
  // A shown image picture of one cell.
  Picture imagePicture(int w, int h, const std::vector<uint32_t>& pixels) {
    Picture p = shownPicture();
    p.cellWidth = p.startCellWidth = w;
    p.cellHeight = p.startCellHeight = h;
    p.graphHandle = graph(w, h, pixels);
    p.cellHandles = {p.graphHandle};
    return p;
  }
  Picture filledPicture(int w, int h, uint32_t argb) {
    return imagePicture(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
  }
  static void placeAt(Picture& p, double x, double y) {
    p.targetX = p.startX = x;
    p.targetY = p.startY = y;
  }

  // What every draw leaves behind.
  static ::testing::AssertionResult kitStateRestored(int filter) {
    const KitDrawState& s = kitDrawState();
    if (s.blendMode != 0 || s.blendParam != 255) return ::testing::AssertionFailure() << "blend " << s.blendMode;
    if (s.red != 255 || s.green != 255 || s.blue != 255) return ::testing::AssertionFailure() << "brightness";
    if (s.filter != filter) return ::testing::AssertionFailure() << "filter " << s.filter;
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<int32_t> graphs_;
  std::array<int32_t, 4> saved_{};
  GameBasicData savedData_;
  std::array<int16_t, 3> savedTone_{};
};

// The kit's blend formulas (per channel, source already multiplied by the
// brightness), rounded; the compositor keeps within 1 of them.
inline int alphaBlend(int s, int d, int sourceAlpha, int opacity) {
  const double a = sourceAlpha / 255.0 * opacity / 255.0;
  return static_cast<int>(d + (s - d) * a + 0.5);
}
inline int addBlend(int s, int d, int sourceAlpha, int opacity) {
  const double a = sourceAlpha / 255.0 * opacity / 255.0;
  return static_cast<int>(std::min(255.0, d + s * a) + 0.5);
}
inline int bright(int channel, int brightness) { return channel * brightness / 255; }
inline uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Each channel of two colours within a tolerance.
inline ::testing::AssertionResult colourNear(uint32_t actual, uint32_t expected, int tolerance = 1) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got " << actual << ", want " << expected;
  }
  return ::testing::AssertionSuccess();
}
