// Text drawn by the kit itself into an off-screen graph: the glyph, its
// outline and its shadow land where and in the colours the codes ask for.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "media/text_test_support.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"

namespace {

struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  int count = 0;
  void add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    ++count;
  }
};

class TextPixelsTest : public TextTest {
 protected:
  static constexpr int kW = 140, kH = 70;
  static constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

  // Draws `text` at (10, 10) with the kit and returns the graph.
  int32_t drawWithKit(const std::string& text) {
    systemDatabase = Database();
    for (int t = 0; t < 13; ++t) {
      std::vector<DemoEntry> entries;
      if (t == 12)
        entries = {{"white", {255, 255, 255}, {}}, {"red", {255, 0, 0}, {}}, {"green", {0, 255, 0}, {}},
                   {"blue", {0, 0, 255}, {}}};
      addDatabaseType(systemDatabase, "t" + std::to_string(t), {"r", "g", "b"}, {1000, 1001, 1002}, entries);
    }
    const int32_t graph = kitMakeDrawableGraph(kW, kH, 0);
    TextKitScope kit(kitTextKit());
    selectDefaultFont();
    kitSetDrawTarget(graph);
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    TextRenderer r;
    r.originX = 10;
    r.originY = 10;
    r.shownText = text;
    drawText(r, false, 0, 1, 1);
    r.progress = 1000;
    drawText(r, true, 0, 1, 1);
    kitSetDrawTarget(-2);
    clearFontCache();
    return graph;
  }

  static Box boxOf(int32_t graph, uint32_t colour, int x0 = 0, int x1 = kW) {
    Box box;
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x)
        if ((kitGetGraphPixel(graph, x, y) & 0xFFFFFFu) == colour) box.add(x, y);
    return box;
  }
};

TEST_F(TextPixelsTest, OutlineAndShadowSurroundJapaneseAndLatinGlyphs) {
  systemState.defaultFontSize = 32;
  systemState.systemValue21 = 3;
  const std::string codes = block(kBlockAntialiasOff) + block(kBlockColor, 1) + block(kBlockOutlineOn) +
                            block(kBlockOutlineColor, 2) + block(kBlockShadowColor, 3);
  const int32_t graph = drawWithKit(codes + "あA");

  // The glyphs in their colour, each in its own cell: the Japanese one in
  // the first 32 pixels, the Latin one after it.
  const Box japanese = boxOf(graph, kRed, 10, 42);
  const Box latin = boxOf(graph, kRed, 42, kW);
  ASSERT_GT(japanese.count, 20);
  ASSERT_GT(latin.count, 10);
  EXPECT_GE(japanese.top, 10);
  EXPECT_LT(japanese.bottom, 10 + 32);
  EXPECT_LT(latin.right, 42 + 32);

  // The outline reaches one pixel beyond the glyphs on every side.
  const Box glyphs = boxOf(graph, kRed);
  const Box outline = boxOf(graph, kGreen);
  ASSERT_GT(outline.count, 20);
  EXPECT_EQ(outline.left, glyphs.left - 1);
  EXPECT_EQ(outline.right, glyphs.right + 1);
  EXPECT_EQ(outline.top, glyphs.top - 1);
  EXPECT_EQ(outline.bottom, glyphs.bottom + 1);

  // The shadow is the outlined glyphs moved 3 pixels right and down, under them.
  const Box shadow = boxOf(graph, kBlue);
  ASSERT_GT(shadow.count, 20);
  EXPECT_EQ(shadow.right, outline.right + 3);
  EXPECT_EQ(shadow.bottom, outline.bottom + 3);
  EXPECT_GT(shadow.left, outline.left);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if ((kitGetGraphPixel(graph, x, y) & 0xFFFFFFu) != kRed) continue;
      ASSERT_NE(kitGetGraphPixel(graph, x + 3, y + 3) & 0xFFFFFFu, 0u) << x << "," << y;
    }
  }
  kitReleaseHandle(graph);
}

}  // namespace
