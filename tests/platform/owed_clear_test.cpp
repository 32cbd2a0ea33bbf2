// A clear of the whole screen is left owed while opaque chips cover it and
// paid only where something else is drawn, read or left uncovered. Every
// sequence here must leave the very pixels an eager clear leaves, whatever
// the screen held before: reference drawing clears at once and is the
// yardstick.

#include <functional>
#include <string>

#include "graphics_fixture.h"
#include "platform/blend.h"
#include "platform/opaque_colours.h"

namespace {

// 4 x 4 chips cut from one sheet: solid ones, one with a transparent
// hole, one half translucent.
struct Chips {
  // Each handle stays -1 until makeChips sets it. red, blue, hole and glass are derived from the
  // sheet, one per 4-pixel column band in that order, so they share its pixel store.
  int32_t sheet = -1;
  int32_t red = -1, blue = -1, hole = -1, glass = -1;
  int32_t solidNoAlpha = -1;  // a graph without alpha
};

// Pixels are chosen by column band. Every pixel first gets a position-dependent opaque colour,
// which the red chip keeps. The next two ifs give x 4 to 7 and x 8 to 11 their own colours, and x
// 12 to 15 get the translucent colour. The bands do not overlap, so each pixel takes exactly one
// pattern.
Chips makeChips() {
  std::vector<uint32_t> px(16 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t c = 0xFF000000u | uint32_t(x * 13) << 16 | uint32_t(y * 50) << 8;
      if (x >= 4 && x < 8) c = 0xFF0000C0u | uint32_t(x * 7 + y) << 8;
      // The one transparent pixel is sheet (9, 2), which is (1, 2) inside the hole chip. Drawn at
      // (4, 4), that chip therefore shows through at screen (5, 6).
      if (x >= 8 && x < 12) c = (x == 9 && y == 2) ? 0x00FFFFFFu : 0xFF20A020u;
      if (x >= 12) c = 0x80FFFF00u;
      px[size_t(y * 16 + x)] = c;
    }
  Chips c;
  // The sheet passes true and the solid graph passes false, the graph whose field comment calls it
  // without alpha.
  c.sheet = kitCreateGraphFromPixels(px.data(), 16, 4, true);
  // Each chip takes the 4 x 4 square at sheet columns 0, 4, 8 and 12, matching the colour bands
  // above.
  c.red = kitDeriveGraph(0, 0, 4, 4, c.sheet);
  c.blue = kitDeriveGraph(4, 0, 4, 4, c.sheet);
  c.hole = kitDeriveGraph(8, 0, 4, 4, c.sheet);
  c.glass = kitDeriveGraph(12, 0, 4, 4, c.sheet);
  std::vector<uint32_t> solid(16, 0xFF406080u);
  c.solidNoAlpha = kitCreateGraphFromPixels(solid.data(), 4, 4, false);
  return c;
}

// Chips over the 16 x 12 screen, a grid of 4 x 3 cells from (dx, dy).
void drawGrid(int32_t chip, int dx = 0, int dy = 0, int columns = 4, int rows = 3) {
  // With the defaults, 4 x 3 chips of 4 pixels cover exactly the 16 x 12 screen. An offset leaves
  // strips bare. For example, dx = -3 draws at x = -3, 1, 5 and 9 and covers up to x 12, so
  // columns 13 to 15 stay uncovered. The trailing 1 is the flag that the "transparent flag off"
  // sequence passes as 0.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) kitDrawGraph(dx + c * 4, dy + r * 4, chip, 1);
}

// One named scenario, run once with reference drawing and once without on the same chips and
// leftovers.
struct Sequence {
  const char* name;
  std::function<void(const Chips&)> draw;  // starts right after a whole-screen clear
};

class OwedClearTest : public GraphicsTest {
 protected:
  // Restores the draw settings the test changes before the fixture's own teardown, so later tests
  // start from defaults.
  void TearDown() override {
    kitSetReferenceDrawing(false);
    kitSetDrawThreads(0);
    GraphicsTest::TearDown();
  }

  // What the screen shows after the previous frame's leftovers, a clear
  // and the sequence.
  std::vector<uint32_t> run(const Sequence& s, const Chips& chips, bool reference) {
    // Reference drawing pays every clear at once, so the first call gives the yardstick and the
    // second gives the owed path.
    kitSetReferenceDrawing(reference);
    // Fills the screen with position-dependent opaque colours that stand in for the previous
    // frame. Any pixel whose owed clear is never paid keeps a colour that differs from the
    // reference.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) kitSetGraphPixel(-2, x, y, 0xFF000000u | uint32_t(x * 977 + y * 31337 + 1));
    // The whole-screen clear under test. Outside reference drawing, this is the clear left owed.
    kitClearDrawTarget();
    s.draw(chips);
    // Blend mode and brightness are put back before reading. The sequences change them, and the
    // next run would otherwise start with another sequence's state.
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    // Reading the screen is itself a read of the target, so any clear still owed has to be settled
    // by this point.
    std::vector<uint32_t> out = screen();
    // Leaves reference drawing off, so the next run chooses its mode explicitly.
    kitSetReferenceDrawing(false);
    return out;
  }
};

TEST_F(OwedClearTest, LeavesThePixelsOfAnEagerClear) {
  const Sequence sequences[] = {
      {"nothing drawn", [](const Chips&) {}},
      {"covered by chips", [](const Chips& c) { drawGrid(c.red); }},
      {"a chip with a hole", [](const Chips& c) {
         // The hole chip lies over the red cover, so its transparent pixel must show red beneath
         // it, not black.
         drawGrid(c.red);
         kitDrawGraph(4, 4, c.hole, 1);
       }},
      {"the hole chip laid first", [](const Chips& c) {
         // The hole chip goes onto the still-uncleared leftovers. The blue rows at y 0 and y 8
         // never cover the band y 4 to 7, so pixel (5, 6) must show the cleared black.
         kitDrawGraph(4, 4, c.hole, 1);
         drawGrid(c.blue, 0, 0, 4, 1);
         drawGrid(c.blue, 0, 8, 4, 1);
       }},
      {"a map smaller than the screen", [](const Chips& c) { drawGrid(c.blue, 0, 0, 2, 2); }},
      {"a map smaller in the middle", [](const Chips& c) { drawGrid(c.red, 5, 3, 2, 1); }},
      {"shaken left and down", [](const Chips& c) { drawGrid(c.red, -3, 2); }},
      {"shaken right and up", [](const Chips& c) { drawGrid(c.blue, 2, -1, 4, 3); }},
      {"laid right to left, bottom to top", [](const Chips& c) {
         for (int r = 2; r >= 0; --r)
           for (int col = 3; col >= 0; --col) kitDrawGraph(col * 4, r * 4, (r + col) % 2 ? c.red : c.blue, 1);
       }},
      {"a gap filled later", [](const Chips& c) {
         // These chips leave bare columns between and after them, for example x 4 and x 9, so part
         // of the clear must still be paid there.
         kitDrawGraph(0, 0, c.red, 1);
         kitDrawGraph(10, 0, c.red, 1);
         kitDrawGraph(5, 2, c.blue, 1);
       }},
      {"a chip left of a gap", [](const Chips& c) {
         kitDrawGraph(10, 2, c.red, 1);
         kitDrawGraph(1, 0, c.blue, 1);
         kitDrawGraph(-2, 5, c.blue, 1);
       }},
      {"translucent chips over the covered screen", [](const Chips& c) {
         // The red rows cover y 0 to 7. The glass chips span y 2 to 9, so they blend over red
         // above y 8 and over the cleared black below it.
         drawGrid(c.red, 0, 0, 4, 2);
         drawGrid(c.glass, 2, 2, 3, 2);
       }},
      {"an alpha blend before any cover", [](const Chips& c) {
         // The blended chip lands before any opaque cover, so it must blend onto the clear rather
         // than the leftovers.
         kitSetBlendMode(1, 128);
         kitDrawGraph(3, 3, c.red, 1);
         kitSetBlendMode(0, 255);
         drawGrid(c.blue, 0, 0, 2, 3);
       }},
      {"an added box over a part cover", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 2, 2);
         kitSetBlendMode(2, 200);
         kitDrawBox(1, 1, 14, 11, 0xFF303030u, 1);
       }},
      {"a pixel read midway", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 2, 1);
         // Pixel (12, 10) lies outside the 8 x 4 red cover. The read must already see black, so
         // the read itself settles the clear.
         EXPECT_EQ(kitGetGraphPixel(-2, 12, 10), 0xFF000000u);
         drawGrid(c.blue, 0, 4, 4, 1);
       }},
      {"cleared again after a cover", [](const Chips& c) {
         drawGrid(c.red);
         // A second whole-screen clear after a full cover, followed by one small chip. The rest of
         // the screen must come out cleared.
         kitClearDrawTarget();
         drawGrid(c.blue, 4, 4, 1, 1);
       }},
      {"a rectangle cleared midway", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 3, 2);
         // A partial clear while the whole-screen clear may still be owed elsewhere.
         kitClearDrawTarget(2, 2, 7, 9);
         drawGrid(c.blue, 8, 8, 1, 1);
       }},
      {"darkened chips", [](const Chips& c) {
         // Brightness changes the chips' drawn colours, and the result must still match the
         // reference pixel for pixel.
         kitSetDrawBrightness(100, 30, 200);
         drawGrid(c.red, 0, 0, 3, 3);
       }},
      {"the transparent flag off", [](const Chips& c) {
         for (int r = 0; r < 3; ++r)
           for (int col = 0; col < 4; ++col) kitDrawGraph(col * 4, r * 4, col == 1 ? c.hole : c.glass, 0);
       }},
      {"a graph without alpha", [](const Chips& c) { drawGrid(c.solidNoAlpha, 1, 1, 3, 2); }},
      {"under the mask screen", [](const Chips& c) {
         kitCreateMaskScreen();
         kitEnableMaskScreen(1);
         drawGrid(c.red);
         kitEnableMaskScreen(0);
       }},
      {"the screen copied onto a graph and back", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 2, 3);
         // The screen is used as a draw source, so the copy has to read cleared pixels in its
         // uncovered right half. The copy is then blended back over the later blue chips.
         const int32_t copy = kitMakeDrawableGraph(16, 12, 0);
         kitSetDrawTarget(copy);
         kitDrawGraph(0, 0, -2, 0);
         kitSetDrawTarget(-2);
         drawGrid(c.blue, 8, 0, 2, 3);
         kitSetBlendMode(1, 100);
         kitDrawGraph(0, 0, copy, 0);
       }},
      {"a stretched chip", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 4, 1);
         kitDrawGraphStretched(2, 2, 9, 11, c.blue, 1);
       }},
      {"a chip turned in place", [](const Chips& c) {
         drawGrid(c.red, 0, 0, 4, 2);
         kitDrawGraphRotated(8.0, 10.0, 1.0, 0.0, c.blue, 1);
       }},
  };
  // Every sequence runs under one and under three drawing threads.
  for (int threads : {1, 3})
    for (const Sequence& s : sequences) {
      SCOPED_TRACE(::testing::Message() << s.name << ", " << threads << " threads");
      kitSetDrawThreads(threads);
      // Fresh chips for each case, because the end of the loop deletes all graphs. Both runs share
      // these chips.
      const Chips chips = makeChips();
      const std::vector<uint32_t> eager = run(s, chips, true);
      EXPECT_EQ(run(s, chips, false), eager);
      // Removes the mask screen that one sequence creates, along with every graph, before the next
      // case.
      kitDeleteMaskScreen();
      kitDeleteAllGraphs();
    }
}

// A chip seen opaque and changed since covers no more: its new hole shows
// the cleared black, not the frame before.
TEST_F(OwedClearTest, AChangedChipIsLookedAtAgain) {
  // Three ways of making the chip's pixel (1, 2) transparent: setting the pixel, clearing a
  // rectangle while drawing into the sheet, and writing through a view of its store.
  const std::function<void(int32_t)> changes[] = {
      [](int32_t sheet) { kitSetGraphPixel(sheet, 1, 2, 0x00000000u); },
      [](int32_t sheet) {
        kitSetDrawTarget(sheet);
        kitClearDrawTarget(1, 2, 2, 3);
        kitSetDrawTarget(-2);
      },
      [](int32_t sheet) {
        // This write goes straight into the store through the view, with no draw call involved.
        KitView v;
        ASSERT_TRUE(kitGraphView(sheet, v));
        v.row(2)[1] = 0x00FFFFFFu;
      },
  };
  for (int threads : {1, 3})
    for (size_t i = 0; i < std::size(changes); ++i) {
      SCOPED_TRACE(::testing::Message() << "change " << i << ", " << threads << " threads");
      kitSetDrawThreads(threads);
      const int32_t sheet = kitMakeDrawableGraph(8, 4, 1);
      kitSetDrawTarget(sheet);
      // The sheet's other half stays transparent: the chip alone is opaque.
      kitDrawBox(0, 0, 4, 4, 0xFF00FF00u, 1);
      kitSetDrawTarget(-2);
      // The chip is the sheet's left half, the only part that received the opaque box.
      const int32_t chip = kitDeriveGraph(0, 0, 4, 4, sheet);
      kitClearDrawTarget();
      // The first frame draws the chip opaque everywhere and so covers the clear. At (5, 6), chip
      // pixel (1, 2) shows green, which at() reports without the top byte.
      drawGrid(chip);
      ASSERT_EQ(at(5, 6), 0x00FF00u);
      changes[i](sheet);
      // After the change, a new clear and the same grid must pay the clear under the new hole.
      // Pixel (5, 6) therefore reads 0, while its unchanged neighbour (6, 6) stays green.
      kitClearDrawTarget();
      drawGrid(chip);
      EXPECT_EQ(at(5, 6), 0u);
      EXPECT_EQ(at(6, 6), 0x00FF00u);
      kitDeleteAllGraphs();
    }
}

}  // namespace
