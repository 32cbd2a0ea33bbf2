// The row-paired copies turned bilinear draws read: made at the second
// asking since the store last changed, each pixel beside the one below it,
// rows an odd number of cache lines apart, and a view of part of a store
// placed on its own pixels.

#include <algorithm>
#include <random>

#include "graphics_fixture.h"
#include "platform/row_pairs.h"

namespace {

class RowPairsTest : public GraphicsTest {};

std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> px(n);
  for (uint32_t& p : px) p = rng();
  return px;
}

// kitGraphView opens the store for writing, as any write does.
KitView writtenView(int32_t graph, const std::vector<uint32_t>& px) {
  KitView v;
  EXPECT_TRUE(kitGraphView(graph, v));
  for (int y = 0; y < v.height; ++y) std::copy_n(px.data() + static_cast<size_t>(y) * v.width, v.width, v.row(y));
  return v;
}

// Each pixel beside the one below it; a border a pixel wide repeating
// the edges all round (the bottom row paired with itself); zeros past each
// row's border.
void expectPairedAs(const KitRowPairsView& pairs, const std::vector<uint32_t>& px, int w, int h) {
  ASSERT_NE(pairs.base, nullptr);
  EXPECT_TRUE(pairs.whole);
  auto pixel = [&](int x, int y) {
    return px[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  };
  auto word = [&](int x, int y) { return pairs.base + 2 * (static_cast<ptrdiff_t>(y) * pairs.pitch + x); };
  for (int y = -1; y < h; ++y) {
    for (int x = -1; x <= w; ++x) {
      ASSERT_EQ(word(x, y)[0], pixel(x, y)) << x << ", " << y;
      ASSERT_EQ(word(x, y)[1], pixel(x, y + 1)) << x << ", " << y;
    }
    // The room past the border is read by nothing, and holds zeros.
    for (int x = w + 1; x < pairs.pitch - 1; ++x) ASSERT_EQ(word(x, y)[0] | word(x, y)[1], 0u) << x << ", " << y;
  }
}

TEST_F(RowPairsTest, MadeAtTheSecondAskingAndAgainAfterEachChange) {
  std::mt19937 rng(5);
  constexpr int w = 13, h = 5;
  std::vector<uint32_t> px = randomPixels(rng, w * h);
  const int32_t graph = image(w, h, px);
  const KitView v = writtenView(graph, px);
  // A one-off turned draw costs no copy.
  EXPECT_EQ(kitRowPairsOf(v).base, nullptr);
  const KitRowPairsView pairs = kitRowPairsOf(v);
  expectPairedAs(pairs, px, w, h);
  EXPECT_GE(pairs.pitch, w + 2);
  EXPECT_EQ(pairs.pitch % 8, 0);
  EXPECT_EQ(pairs.pitch / 8 % 2, 1);
  EXPECT_EQ(kitRowPairsOf(v).base, pairs.base);

  px = randomPixels(rng, w * h);
  const KitView again = writtenView(graph, px);
  EXPECT_EQ(kitRowPairsOf(again).base, nullptr);
  expectPairedAs(kitRowPairsOf(again), px, w, h);
}

TEST_F(RowPairsTest, APartOfAStoreStartsAtItsOwnPixel) {
  std::mt19937 rng(6);
  constexpr int w = 40, h = 9;
  const std::vector<uint32_t> px = randomPixels(rng, w * h);
  const int32_t sheet = image(w, h, px);
  const int32_t part = kitDeriveGraph(17, 3, 11, 5, sheet);
  KitView v;
  ASSERT_TRUE(kitGraphView(part, v));
  kitRowPairsOf(v);
  const KitRowPairsView pairs = kitRowPairsOf(v);
  ASSERT_NE(pairs.base, nullptr);
  // The sheet's pixels lie round it, not its own edges again.
  EXPECT_FALSE(pairs.whole);
  // Its last row is paired with the sheet's row below it.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x) {
      const uint32_t* at = pairs.base + 2 * (static_cast<size_t>(y) * pairs.pitch + x);
      ASSERT_EQ(at[0], px[static_cast<size_t>(3 + y) * w + 17 + x]);
      ASSERT_EQ(at[1], px[static_cast<size_t>(4 + y) * w + 17 + x]);
    }
}

TEST_F(RowPairsTest, PitchesAreAnOddNumberOfLines) {
  const std::pair<int, int> cases[] = {{1, 8}, {8, 8}, {9, 24}, {64, 72}, {1280, 1288}, {1288, 1288}, {1289, 1304}};
  for (const auto& [width, pitch] : cases) EXPECT_EQ(kitRowPairsPitch(width), pitch) << width;
}

}  // namespace
