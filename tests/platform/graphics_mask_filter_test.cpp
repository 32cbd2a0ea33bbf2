#include <vector>

#include "graphics_fixture.h"
#include "platform/graph_filter.h"
#include "platform/image_codec.h"
#include "page_faults.h"

namespace {

std::vector<uint8_t> pngOf(int w, int h, const std::vector<uint32_t>& px) {
  std::vector<uint8_t> file;
  kitEncodePng(px.data(), w, h, w, true, 6, file);
  return file;
}

TEST_F(GraphicsTest, MaskLetsThroughAndBlocks) {
  int32_t g = image(1, 1, {0xFFFFFFFFu});
  auto drawAt = [&](int x) { kitDrawGraphStretched(x, 0, x + 1, 1, g, 1); };
  ASSERT_EQ(kitCreateMaskScreen(), 0);  // filled with 0 and in use
  EXPECT_TRUE(kitMaskScreenActive());
  drawAt(0);
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);  // 0 lets through
  kitFillMaskScreen(1);
  EXPECT_EQ(kitGetMaskScreenByte(3, 3), 255);
  drawAt(1);
  kitDrawBox(2, 0, 3, 1, kitMakeColor(255, 255, 255), 1);
  EXPECT_EQ(at(1, 0), 0u);  // 255 blocks graphs
  EXPECT_EQ(at(2, 0), 0u);  // and shapes
  kitEnableMaskScreen(0);
  drawAt(3);
  EXPECT_EQ(at(3, 0), 0xFFFFFFu);  // ignored while off
  kitEnableMaskScreen(1);
  kitFillMaskScreen(0);
  drawAt(4);
  EXPECT_EQ(at(4, 0), 0xFFFFFFu);
  kitDeleteMaskScreen();
  EXPECT_FALSE(kitMaskScreenActive());
}

TEST_F(GraphicsTest, MaskImagesOpenAndCloseTheMask) {
  // A 2 x 1 mask image: black then white.
  std::vector<uint8_t> file = pngOf(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  int32_t m = kitCreateMaskFromMemory(file.data(), file.size());
  ASSERT_GT(m, 0);
  int w = 0, h = 0;
  kitGetMaskSize(&w, &h, m);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  kitCreateMaskScreen();
  kitFillMaskScreen(1);
  EXPECT_EQ(kitDrawMask(4, 2, m, 0), 0);  // white is transparent: black opens
  EXPECT_EQ(kitGetMaskScreenByte(4, 2), 0);
  EXPECT_EQ(kitGetMaskScreenByte(5, 2), 255);
  kitFillMaskScreen(0);
  EXPECT_EQ(kitDrawMask(-1, 0, m, 1), 0);  // black is transparent: white closes; clipped
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), 255);
  EXPECT_EQ(kitGetMaskScreenByte(1, 0), 0);
  EXPECT_EQ(kitDrawMask(0, 0, m, 2), -1);
  EXPECT_EQ(kitDrawMask(0, 0, -1, 0), -1);
  EXPECT_EQ(kitLoadMask("/nonexistent/mask.png"), -1);
  kitDeleteAllMasks();
  EXPECT_EQ(kitGetMaskSize(&w, &h, m), -1);
}

// Made again at the same size after being written, made at a new screen
// size, or cleared: the mask screen holds 0 throughout each time.
TEST_F(GraphicsTest, MaskScreenMadeAgainIsClearEachTime) {
  auto allZero = [] {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (kitGetMaskScreenByte(x, y) != 0) return false;
    return true;
  };
  ASSERT_EQ(kitCreateMaskScreen(), 0);
  EXPECT_TRUE(allZero());
  EXPECT_EQ(kitFillMaskScreen(0), 0);
  EXPECT_TRUE(allZero());
  kitFillMaskScreen(1);
  kitCreateMaskScreen();
  EXPECT_TRUE(allZero()) << "made again over a written one";
  kitFillMaskScreen(1);
  kitSetScreenMode(kW + 4, kH + 2, 32, 60);
  kitClearDrawTarget();  // the back buffer, and the mask with it, follow the new size
  EXPECT_EQ(kitGetMaskScreenByte(kW + 3, kH + 1), 0);
  EXPECT_TRUE(allZero());
  kitFillMaskScreen(1);
  EXPECT_EQ(kitGetMaskScreenByte(kW + 3, kH + 1), 255);
  kitFillMaskScreen(0);
  EXPECT_TRUE(allZero());
  kitDeleteMaskScreen();
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), -1);
  EXPECT_EQ(kitFillMaskScreen(0), -1);
}

// The player makes the mask screen at start-up and leaves it unused until
// an effect needs it: making it (or clearing a clear one) must not write
// its screen of bytes, a page fault per 4 KiB. Counted in a child process,
// where every page written faults whether it was fresh or not.
TEST_F(GraphicsTest, MakingTheMaskScreenWritesNoneOfIt) {
  if (!kPageFaultsCountable) GTEST_SKIP() << "the sanitizer's shadow pages fault too";
  kitSetScreenMode(640, 480, 32, 60);
  kitClearDrawTarget();
  kitBackBufferPixels();  // the clear it owes paid here, not in the count
  const long faults = pageFaultsInChild([] {
    kitCreateMaskScreen();
    kitEnableMaskScreen(0);
    kitFillMaskScreen(0);
  });
  ASSERT_GE(faults, 0);
  EXPECT_LT(faults, 20) << "the mask screen is 75 pages";
}

TEST_F(GraphicsTest, FilterInvertIsExact) {
  int32_t g = kitMakeDrawableGraph(2, 1, 1);
  kitSetGraphPixel(g, 0, 0, 0x80123456u);
  kitSetGraphPixel(g, 1, 0, 0xFF00FF00u);
  ASSERT_EQ(kitFilterGraph(g, kKitFilterInvert), 0);
  EXPECT_EQ(kitGetGraphPixel(g, 0, 0), 0x80EDCBA9u);
  EXPECT_EQ(kitGetGraphPixel(g, 1, 0), 0xFFFF00FFu);
}

TEST_F(GraphicsTest, FilterHueTurnsAndSets) {
  struct Case {
    int mode, hue, saturation, brightness;
    uint32_t in, want;
  } table[] = {
      {0, 120, 0, 0, 0xFFFF0000u, 0x00FF00u},   // red turned 120 degrees is green
      {0, -120, 0, 0, 0xFFFF0000u, 0x0000FFu},
      {0, 360, 0, 0, 0xFF336699u, 0x336699u},
      {1, 240, 0, 0, 0xFF00FF00u, 0x0000FFu},   // hue set to blue
      {0, 0, -255, 0, 0xFFFF0000u, 0xFFFFFFu},  // no saturation: grey at the same value
      {0, 0, 0, -255, 0xFF808080u, 0x000000u},
      {0, 0, 0, 255, 0xFF000000u, 0xFFFFFFu},
  };
  for (const Case& c : table) {
    int32_t g = image(1, 1, {c.in});
    kitFilterGraph(g, kKitFilterHsb, c.mode, c.hue, c.saturation, c.brightness);
    EXPECT_TRUE(nearColour(kitGetGraphPixel(g, 0, 0), c.want, 1)) << c.mode << " " << c.hue;
  }
}

TEST_F(GraphicsTest, FilterBlurKeepsFlatFlatAndSpreadsAPoint) {
  std::vector<uint32_t> flat(9 * 9, 0xFF6496C8u);
  int32_t g = image(9, 9, flat);
  for (int width : {8, 16, 32}) kitFilterGraph(g, kKitFilterGauss, width, 1560);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(kitGetGraphPixel(g, x, y), 0xFF6496C8u);

  std::vector<uint32_t> dot(9 * 9, 0xFF000000u);
  dot[4 * 9 + 4] = 0xFFFFFFFFu;
  int32_t d = image(9, 9, dot);
  kitFilterGraph(d, kKitFilterGauss, 8, 100);
  uint32_t centre = at(4, 4, d) & 255, side = at(5, 4, d) & 255, corner = at(3, 3, d) & 255;
  EXPECT_LT(centre, 255u);
  EXPECT_GT(side, 0u);
  EXPECT_GT(centre, side);
  EXPECT_GT(side, corner);
  EXPECT_EQ(at(3, 4, d), at(5, 4, d));  // symmetric
  int32_t same = image(1, 1, {0xFF102030u});
  kitFilterGraph(same, kKitFilterGauss, 8, 0);
  EXPECT_EQ(at(0, 0, same), 0x102030u);
}

TEST_F(GraphicsTest, FilterLevels) {
  int32_t g = image(3, 1, {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu});
  kitFilterGraph(g, kKitFilterLevel, 0, 255, 100, 50, 150);  // squeeze into 50..150
  EXPECT_EQ(at(0, 0, g), 0x323232u);
  EXPECT_TRUE(nearColour(at(1, 0, g), 0x646464u, 1));
  EXPECT_EQ(at(2, 0, g), 0x969696u);
  int32_t h = image(2, 1, {0xFF404040u, 0xFFC0C0C0u});
  kitFilterGraph(h, kKitFilterLevel, 64, 192, 100, 0, 255);  // stretch 64..192 to full range
  EXPECT_EQ(at(0, 0, h), 0u);
  EXPECT_EQ(at(1, 0, h), 0xFFFFFFu);
  EXPECT_EQ(kitFilterGraph(h, 99), -1);
  EXPECT_EQ(kitFilterGraph(-5, kKitFilterInvert), -1);
}

TEST_F(GraphicsTest, FilterOnADerivedGraphStaysInItsRectangle) {
  int32_t g = image(2, 1, {0xFF000000u, 0xFF000000u});
  int32_t cell = kitDeriveGraph(1, 0, 1, 1, g);
  kitFilterGraph(cell, kKitFilterInvert);
  EXPECT_EQ(at(0, 0, g), 0u);
  EXPECT_EQ(at(1, 0, g), 0xFFFFFFu);
}

}  // namespace
