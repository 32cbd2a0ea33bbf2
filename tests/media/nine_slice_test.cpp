// A window skin drawn from samples kept between frames must give the very
// pixels of drawing its nine cells one by one, and the kept samples must
// follow every change of the rectangle, the cells and their pixels.

#include <random>

#include "../platform/graphics_fixture.h"
#include "media/nine_slice.h"
#include "platform/blend.h"
#include "platform/draw_batch.h"
#include "platform/kept_pieces.h"

namespace {

// The screen size set in SetUp; the background noise graph is made exactly this size, so every
// draw starts by covering the whole screen.
constexpr int kSkinScreenW = 200;
constexpr int kSkinScreenH = 120;

// The whole skin, then its 3 x 3 cells, as the choice window holds them.
std::vector<int32_t> skinCells(int32_t skin, int cell) {
  // Element 0 is the whole skin and elements 1 to 9 are its cells in row order, each cell at (c *
  // cell, r * cell); a 24 x 24 skin with 8-pixel cells, or a 30 x 30 one with 10, splits into the
  // grid with nothing left over.
  std::vector<int32_t> cells{skin};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) cells.push_back(kitDeriveGraph(c * cell, r * cell, cell, cell, skin));
  return cells;
}

// One drawing's settings; blendMode and blendValue go to kitSetBlendMode, filter to
// kitSetDrawFilter and threads to kitSetDrawThreads, for the nine cells only.
struct SkinDraw {
  const char* what;
  ChoiceRect rect;
  int scale;
  int blendMode, blendValue;
  int filter;
  int threads;
};

class NineSliceTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    kitSetScreenMode(kSkinScreenW, kSkinScreenH, 32, 60);
    // A fixed seed gives the same noise on every run; the last argument is false only for the
    // background, the graph the second test uses as the source without alpha.
    std::mt19937 rng(31);
    background = noiseGraph(rng, kSkinScreenW, kSkinScreenH, false);
    skin = noiseGraph(rng, 24, 24, true);
    otherSkin = noiseGraph(rng, 30, 30, true);
    cells = skinCells(skin, 8);
    otherCells = skinCells(otherSkin, 10);
  }
  void TearDown() override {
    // Back to 0 so that a later test does not inherit the thread count of the last step.
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }

  // The screen after the skin is drawn over the background, kept or not.
  std::vector<uint32_t> drawn(const std::vector<int32_t>& with, const SkinDraw& d, KitKeptPieces* kept) {
    // The background is drawn with blend 0, 255 and no filter, so every call starts from the same
    // screen; the step's blend and filter then apply only to the skin, and both are reset before
    // the pixels are read.
    kitSetDrawThreads(d.threads);
    kitSetBlendMode(0, 255);
    kitSetDrawFilter(0);
    kitDrawGraph(0, 0, background, 0);
    kitSetBlendMode(d.blendMode, d.blendValue);
    kitSetDrawFilter(d.filter);
    // The cell size is chosen by comparing the vector with cells: 8 for the first skin, 10 for the
    // other, matching the sizes given to skinCells in SetUp.
    const int cell = with == cells ? 8 : 10;
    drawNineSlice(with, 1, cell, cell, d.rect, d.scale, kept);
    kitSetBlendMode(0, 255);
    kitSetDrawFilter(0);
    return pixelsOf(-2);
  }

  int32_t background = -1, skin = -1, otherSkin = -1;
  std::vector<int32_t> cells, otherCells;
};

TEST_F(NineSliceTest, KeptSamplesGiveThePixelsOfTheCellsDrawnOneByOne) {
  // In turn, with one kept set of samples: each row says whether the
  // samples had to be made again.
  struct Step {
    SkinDraw draw;
    bool otherSkin;
    bool touchSkin;
    bool madeAgain;
  };
  // The rows run in order against one kept set, so madeAgain compares each row with the one before
  // it: a new rectangle, scale or skin makes new samples, while blend, threads or filter do not.
  // The three rows before the last leave the count alone even though their rectangles differ, so
  // the last row finds the samples from "scaled twice" and must make them again.
  const Step steps[] = {
      {{"first draw", {10, 10, 150, 90}, 1, 0, 255, 0, 1}, false, false, true},
      {{"the same again", {10, 10, 150, 90}, 1, 0, 255, 0, 1}, false, false, false},
      {{"half opaque", {10, 10, 150, 90}, 1, 1, 128, 0, 1}, false, false, false},
      {{"added", {10, 10, 150, 90}, 1, 2, 200, 0, 1}, false, false, false},
      {{"moved", {12, 14, 152, 94}, 1, 0, 255, 0, 1}, false, false, true},
      {{"wider", {12, 14, 180, 94}, 1, 0, 255, 0, 1}, false, false, true},
      {{"the skin's pixels changed", {12, 14, 180, 94}, 1, 0, 255, 0, 1}, false, true, true},
      {{"another skin", {12, 14, 180, 94}, 1, 0, 255, 0, 1}, true, false, true},
      {{"back to the first", {12, 14, 180, 94}, 1, 0, 255, 0, 1}, false, false, true},
      {{"scaled twice", {5, 5, 90, 55}, 2, 0, 255, 0, 1}, false, false, true},
      {{"with the drawing threads", {5, 5, 90, 55}, 2, 1, 90, 0, 4}, false, false, false},
      {{"past the screen's edge", {-6, 80, 120, 140}, 1, 0, 255, 0, 1}, false, false, false},
      {{"cells that overlap", {40, 40, 50, 52}, 1, 0, 255, 0, 1}, false, false, false},
      {{"filtered", {10, 10, 150, 90}, 1, 0, 255, 1, 1}, false, false, false},
      {{"after the others", {10, 10, 150, 90}, 1, 0, 255, 0, 1}, false, false, true},
  };
  KitKeptPieces kept;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.draw.what);
    // Writes into the skin itself, not into a cell, so the kept samples must see a change in a
    // source the cells were derived from.
    if (step.touchSkin) kitSetGraphPixel(skin, 3, 3, 0x80FF2040u);
    const std::vector<int32_t>& with = step.otherSkin ? otherCells : cells;
    // The draw without kept samples is the reference; the count of kept.made before and after the
    // kept draw shows whether new samples were made.
    const std::vector<uint32_t> want = drawn(with, step.draw, nullptr);
    const int64_t madeBefore = kept.made;
    EXPECT_EQ(drawn(with, step.draw, &kept), want);
    EXPECT_EQ(kept.made != madeBefore, step.madeAgain);
  }
}

TEST_F(NineSliceTest, PiecesThatCannotBeKeptAreLeftToTheCaller) {
  KitKeptPieces kept;
  // Each piece takes a graph and then two x, y corners; here the first ends at x 8 where the
  // second begins, which is the one layout that is accepted.
  const KitKeptPiece inside[] = {{cells[1], 0, 0, 8, 8}, {cells[2], 8, 0, 40, 8}};
  EXPECT_TRUE(kitDrawKeptPieces(kept, inside, 2));
  const KitKeptPiece past[] = {{cells[1], -2, 0, 6, 8}, {cells[2], 6, 0, 40, 8}};
  EXPECT_FALSE(kitDrawKeptPieces(kept, past, 2)) << "reaching past the target";
  const KitKeptPiece gap[] = {{cells[1], 0, 0, 8, 8}, {cells[2], 9, 0, 40, 8}};
  EXPECT_FALSE(kitDrawKeptPieces(kept, gap, 2)) << "a gap between the pieces";
  const KitKeptPiece mirrored[] = {{cells[1], 8, 0, 0, 8}, {cells[2], 8, 0, 40, 8}};
  EXPECT_FALSE(kitDrawKeptPieces(kept, mirrored, 2));
  const KitKeptPiece mixed[] = {{cells[1], 0, 0, 8, 8}, {background, 8, 0, 40, 8}};
  EXPECT_FALSE(kitDrawKeptPieces(kept, mixed, 2)) << "a source without alpha beside one with";
  // With reference drawing on, even the pieces accepted above are refused, and they are accepted
  // again once it is off.
  kitSetReferenceDrawing(true);
  EXPECT_FALSE(kitDrawKeptPieces(kept, inside, 2));
  kitSetReferenceDrawing(false);
  EXPECT_TRUE(kitDrawKeptPieces(kept, inside, 2));
}

}  // namespace
