// Pixel stores and scratch rows start on a 64-byte cache line however they
// are made: a 16-pixel chip's row, or sixteen samples written at once,
// then spans one line and not two halves.

#include <cstdint>
#include <random>
#include <vector>

#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/draw_views.h"
#include "platform/image_codec.h"
#include "platform/premultiplied.h"

namespace {

class PixelStoreAlignmentTest : public GraphicsTest {};

bool onLine(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

const uint32_t* graphBase(int32_t graph) {
  KitView source, target;
  return kitDrawViews(graph, source, target) ? source.base : nullptr;
}

TEST_F(PixelStoreAlignmentTest, EveryKindOfStoreStartsOnACacheLine) {
  std::mt19937 rng(64);
  for (int w : {3, 17, 640}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(onLine(graphBase(noiseGraph(rng, w, 9, true))));
    EXPECT_TRUE(onLine(graphBase(kitMakeGraph(w, 9))));
    EXPECT_TRUE(onLine(graphBase(kitMakeDrawableGraph(w, 9, 1))));
  }
  kitSetScreenMode(640, 480, 32, 60);
  EXPECT_TRUE(onLine(kitBackBufferPixels().data.data()));

  std::vector<uint8_t> png;
  const std::vector<uint32_t> px(5 * 3, 0x80FF4020u);
  ASSERT_TRUE(kitEncodePng(px.data(), 5, 3, 5, true, 1, png));
  KitImage image;
  ASSERT_TRUE(kitDecodeImage(png.data(), png.size(), image));
  EXPECT_TRUE(onLine(image.pixels.data()));

  KitView source, target, premultiplied;
  ASSERT_TRUE(kitDrawViews(noiseGraph(rng, 33, 5, true), source, target));
  ASSERT_TRUE(kitPremultipliedView(source, premultiplied));
  EXPECT_TRUE(onLine(premultiplied.base));

  for (int n : {1, 100, 5000}) EXPECT_TRUE(onLine(kitScratchRow(0, n))) << n;
  // A row of some megabytes comes from huge pages, and goes back there
  // when it grows, its pixels kept.
  constexpr int kBig = 1 << 20;
  uint32_t* big = kitScratchRow(7, kBig);
  EXPECT_TRUE(onLine(big));
  big[kBig - 1] = 0x12345678u;
  EXPECT_EQ(kitScratchRow(7, 2 * kBig)[kBig - 1], 0x12345678u);
}

}  // namespace
