// Drawing pictures onto a small back buffer: each expected pixel is worked
// out from the compositor's blend formulas and the picture's values.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "pictures/picture_argument_support.h"
#include "pictures/picture_draw_support.h"
#include "platform/opaque_colours.h"

namespace {

// A 4 x 4 image at zoom 200 becomes 8 x 8; anchor 1 centres it on (16, 16), so it spans 16 - 4 =
// 12 up to 20 (exclusive) on both axes.
TEST_F(PictureDrawTest, ZoomedCentreAnchoredPictureCoversExactlyItsBlock) {
  Picture p = filledPicture(4, 4, kOpaqueRed);
  p.anchor = 1;
  p.targetZoomX = p.startZoomX = p.targetZoomY = p.startZoomY = 200;
  placeAt(p, 16, 16);
  drawPicture(p, 1);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 12 && x < 20 && y >= 12 && y < 20;
      ASSERT_EQ(at(x, y), inside ? 0xFF0000u : 0u) << x << "," << y;
    }
  // The recorded edges are the block's left edge 12 and its exclusive bottom edge 20.
  EXPECT_EQ(p.drawnLeft, 12);
  EXPECT_EQ(p.drawnBottom, 20);
  EXPECT_EQ(p.lastDrawnOpacity, 255);
  // Every draw must leave blend, brightness and filter at their defaults, whatever it changed
  // while drawing.
  EXPECT_TRUE(kitStateRestored(0));
}

// One row per blend case: setUp changes the picture, and expected works out the covered pixel from
// the picture colour and the background.
struct BlendRow {
  std::string name;
  uint32_t picture;    // ARGB
  uint32_t background; // RGB
  std::function<void(Picture &)> setUp;
  std::function<uint32_t(uint32_t picture, uint32_t background)> expected;
};
// Rows print by name (their padding bytes are not worth printing).
void PrintTo(const BlendRow &row, std::ostream *os) { *os << row.name; }

// Pulls the 8-bit channel at the given shift (16 red, 8 green, 0 blue).
int channel(uint32_t c, int shift) { return (c >> shift) & 255; }
// Applies f to red, green and blue separately, passing the shift along so that f can treat one
// channel differently, and packs the results back into RGB; alpha is dropped.
uint32_t perChannel(const std::function<int(int s, int d, int shift)> &f,
                    uint32_t s, uint32_t d) {
  return rgb(f(channel(s, 16), channel(d, 16), 16),
             f(channel(s, 8), channel(d, 8), 8),
             f(channel(s, 0), channel(d, 0), 0));
}

class PictureBlendTable : public PictureDrawTest,
                          public ::testing::WithParamInterface<BlendRow> {};

// The 2 x 2 picture at (5, 5) covers (5, 5) and stops before (7, 7), so the second pixel must keep
// the background.
TEST_P(PictureBlendTable, PixelFollowsTheBlendFormulas) {
  const BlendRow &row = GetParam();
  fillScreen(row.background);
  Picture p = filledPicture(2, 2, row.picture);
  placeAt(p, 5, 5);
  row.setUp(p);
  drawPicture(p, 1);
  EXPECT_TRUE(colourNear(at(5, 5), row.expected(row.picture, row.background)))
      << row.name;
  EXPECT_EQ(at(7, 7), row.background);
  EXPECT_TRUE(kitStateRestored(0));
}

INSTANTIATE_TEST_SUITE_P(
    Picture, PictureBlendTable,
    ::testing::Values(
        BlendRow{"HalfOpacityOverBlue", kOpaqueRed, 0x0000FF,
                 [](Picture &p) { p.targetOpacity = p.startOpacity = 128; },
                 [](uint32_t s, uint32_t d) {
                   // a = 128/255: red becomes 0 + 255 * a + 0.5, giving 128, and blue becomes 255
                   // - 255 * a + 0.5, giving 127.
                   return perChannel(
                       [](int sc, int dc, int) {
                         return alphaBlend(sc, dc, 255, 128);
                       },
                       s, d);
                 }},
        BlendRow{"Additive", 0xFF643200u, 0x646464,
                 [](Picture &p) { p.targetBlend = 1; },
                 [](uint32_t s, uint32_t d) {
                   // Source (100, 50, 0) added to a grey of 100 gives (200, 150, 100), with no
                   // channel reaching the 255 cap.
                   return perChannel(
                       [](int sc, int dc, int) {
                         return addBlend(sc, dc, 255, 255);
                       },
                       s, d);
                 }},
        // The positive part of the colour comes from an additive second
        // pass at brightness (255, 0, 0).
        BlendRow{"PositiveRedOffsetOnGrey", 0xFF808080u, 0x000000,
                 [](Picture &p) { p.targetColor.red = 255; },
                 [](uint32_t s, uint32_t d) {
                   // The first pass draws grey 128 over black as 128; the second pass adds red
                   // only, and 128 + 128 is capped at 255, giving (255, 128, 128).
                   const uint32_t first = perChannel(
                       [](int sc, int dc, int) {
                         return alphaBlend(sc, dc, 255, 255);
                       },
                       s, d);
                   return perChannel(
                       [](int sc, int dc, int shift) {
                         return addBlend(bright(sc, shift == 16 ? 255 : 0), dc,
                                         255, 255);
                       },
                       s, first);
                 }},
        BlendRow{"NegativeRedOffsetOnGrey", 0xFF808080u, 0x000000,
                 [](Picture &p) { p.targetColor.red = -255; },
                 [](uint32_t s, uint32_t d) {
                   // A single pass at brightness (0, 255, 255) gives (0, 128, 128) over black.
                   return perChannel(
                       [](int sc, int dc, int shift) {
                         return alphaBlend(bright(sc, shift == 16 ? 0 : 255),
                                           dc, 255, 255);
                       },
                       s, d);
                 }},
        // A flash of (200, 100, 100) over 10 frames with 9 left adds 459 red.
        BlendRow{"FlashBrightensThroughTheSecondPass", 0xFF404040u, 0x000000,
                 [](Picture &p) {
                   p.flashColor = 200 << 16 | 100 << 8 | 100;
                   p.flashTotal = 10;
                   p.flashRemaining = 9;
                 },
                 [](uint32_t s, uint32_t d) {
                   // The expected pixel is the plain draw of 64, plus one more 64 on red through
                   // the additive pass, giving (128, 64, 64).
                   return perChannel(
                       [](int sc, int dc, int shift) {
                         const int first = alphaBlend(sc, dc, 255, 255);
                         return shift == 16 ? addBlend(sc, first, 255, 255)
                                            : first;
                       },
                       s, d);
                 }},
        // During an erase of 40 ticks, 10 left: opacity 200 x 10 / 40.
        BlendRow{"EraseFadesFromTheTargetOpacity", kOpaqueRed, 0x0000FF,
                 [](Picture &p) {
                   // startOpacity 17 plays no part here: the fade is taken from the target
                   // opacity, giving 50.
                   p.erasing = 1;
                   p.targetOpacity = 200;
                   p.startOpacity = 17;
                   p.totalFrames = 40;
                   p.remainingFrames = 10;
                 },
                 [](uint32_t s, uint32_t d) {
                   return perChannel(
                       [](int sc, int dc, int) {
                         // With opacity 50, red becomes 255 * 50/255 = 50 and blue becomes 255 -
                         // 50 = 205.
                         return alphaBlend(sc, dc, 255, 50);
                       },
                       s, d);
                 }}),
    [](const ::testing::TestParamInfo<BlendRow> &info) {
      // Tests are named after their rows, so a failure names its blend case.
      return info.param.name;
    });

TEST_F(PictureDrawTest, BarTurnedAQuarterStandsUpright) {
  setDataVersion(230);
  Picture p = imagePicture(3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  p.anchor = 1;
  p.targetAngle = p.startAngle = 900;
  placeAt(p, 16, 16);
  drawPicture(p, 1);
  // The graph's point (3 / 2, 1 / 2) = (1, 0) lands on (16, 16); turning
  // clockwise takes the bar's left end to the top.
  EXPECT_EQ(at(15, 15), 0xFF0000u);
  // The bar stands in column 15, from rows 15 to 17, red at the top.
  EXPECT_EQ(at(15, 16), 0x00FF00u);
  EXPECT_EQ(at(15, 17), 0x0000FFu);
  int lit = 0;
  for (uint32_t pixel : screen())
    lit += pixel != 0;
  // Exactly three lit pixels means the turned draw neither widened nor smeared the one-pixel bar.
  EXPECT_EQ(lit, 3);
  EXPECT_TRUE(kitStateRestored(0));
}

// At zooms 300 and 200, the 4 x 4 image at (3, 5) covers x 3 to 15 and y 5 to 13; a four-corner
// picture given those corners must match it pixel for pixel.
TEST_F(PictureDrawTest, UprightFourCornerPictureEqualsTheStretchedDraw) {
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 16; ++i)
    pixels.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i);
  Picture stretched = imagePicture(4, 4, pixels);
  stretched.targetZoomX = stretched.startZoomX = 300;
  stretched.targetZoomY = stretched.startZoomY = 200;
  placeAt(stretched, 3, 5);
  drawPicture(stretched, 1);
  const std::vector<uint32_t> want = screen();
  // Cleared so that the second screen holds only the four-corner draw.
  kitClearDrawTarget();

  Picture free = imagePicture(4, 4, pixels);
  free.isFree = 1;
  // Corners are given in the order top-left, top-right, bottom-left, bottom-right.
  const double xs[4] = {3, 15, 3, 15}, ys[4] = {5, 5, 13, 13};
  for (size_t i = 0; i < 4; ++i) {
    free.targetCornerX[i] = free.startCornerX[i] = xs[i];
    free.targetCornerY[i] = free.startCornerY[i] = ys[i];
  }
  drawPicture(free, 1);
  EXPECT_EQ(screen(), want);
  // The recorded corners start with the first x, 3, and end with the last y, 13.
  EXPECT_EQ(free.drawnCorners[0], 3);
  EXPECT_EQ(free.drawnCorners[7], 13);
}

// Nine cells of one colour each, cut from one 9 x 9 skin.
class SkinTest : public PictureDrawTest {
protected:
  // Cell 0 to 8 gives each cell a different colour, so any pixel shows which cell it came from.
  static uint32_t cellColour(int cell) {
    return 0xFF000000u | rgb(20 + cell * 25, 200 - cell * 20, cell * 10);
  }
  // Cell n is cut from column n % 3 and row n / 3 of the 9 x 9 skin, so for example cell 5 starts
  // at (6, 3). The derived handles follow the whole graph in cellHandles.
  Picture skinPicture(int width, int height) {
    std::vector<uint32_t> pixels(81);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        pixels[y * 9 + x] = cellColour(y / 3 * 3 + x / 3);
    Picture p = windowPicture(-1, width, height);
    p.cellWidth = p.startCellWidth = p.cellHeight = p.startCellHeight = 3;
    p.graphHandle = graph(9, 9, pixels);
    for (int cell = 0; cell < 9; ++cell)
      p.cellHandles.push_back(
          kitDeriveGraph(cell % 3 * 3, cell / 3 * 3, 3, 3, p.graphHandle));
    return p;
  }
  // Which cell covers (x, y) of a window at (4, 4) of 40 x 24.
  static int cellAt(int x, int y) {
    const int column = x < 7 ? 0 : x < 41 ? 1 : 2;
    const int row = y < 7 ? 0 : y < 25 ? 1 : 2;
    return row * 3 + column;
  }
};

TEST_F(SkinTest, NineSlicesCoverTheWindowStretchedOrTiled) {
  setScreen(48, 32);
  // Each cell is one solid colour, so stretched edges and tiled edges must give the same pixels.
  for (uint8_t tiled : {0, 1}) {
    kitClearDrawTarget();
    Picture p = skinPicture(40, 24);
    p.tileWindowEdges = tiled;
    placeAt(p, 4, 4);
    drawPicture(p, 1);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const bool inside = x >= 4 && x < 44 && y >= 4 && y < 28;
        // Alpha is masked off because the back buffer holds RGB.
        const uint32_t want =
            inside ? cellColour(cellAt(x, y)) & 0xFFFFFFu : 0u;
        ASSERT_EQ(at(x, y), want)
            << "tiled " << int(tiled) << " at " << x << "," << y;
      }
    // The derived cell handles are not in the fixture's release list, so each pass releases them
    // itself.
    for (int32_t cell : p.cellHandles)
      kitReleaseHandle(cell);
  }
  EXPECT_TRUE(kitStateRestored(0));
}

TEST_F(SkinTest, SkinWithoutNineCellsDrawsNothing) {
  Picture p = skinPicture(20, 20);
  for (int32_t cell : p.cellHandles)
    kitReleaseHandle(cell);
  // Only four of the nine cell entries are kept, and the screen must stay black.
  p.cellHandles.resize(4);
  drawPicture(p, 1);
  for (uint32_t pixel : screen())
    ASSERT_EQ(pixel, 0u);
}

Picture shapePicture(int32_t kind, int32_t variant, int width, int height) {
  Picture p = windowPicture(kind, width, height);
  p.shapeVariant = variant;
  return p;
}

// Strip i of 100 is 255 - 255 * i / 100 with integer division, so i = 1 gives 253 and i = 99 gives
// 3; x 100 and row 4 lie outside the 100 x 4 shape.
TEST_F(PictureDrawTest, GradientStripsStepFromStartToEndColour) {
  setScreen(128, 8);
  // "<GRADX-999-000>": 9 x 29 is held at 255, so white to black.
  Picture p = shapePicture(4, 999000, 100, 4);
  drawPicture(p, 1);
  auto grey = [](int v) { return rgb(v, v, v); };
  EXPECT_EQ(at(0, 2), grey(255));
  EXPECT_EQ(at(1, 2), grey(255 - 255 * 1 / 100));
  EXPECT_EQ(at(99, 2), grey(255 - 255 * 99 / 100));
  EXPECT_EQ(at(100, 2), 0u);
  EXPECT_EQ(at(50, 4), 0u);
  EXPECT_TRUE(kitStateRestored(0));

  // At screen scale 2 each strip is two drawing pixels wide.
  setScreen(128, 8);
  // setScreen gives a fresh black buffer, and the scale is then raised by hand.
  screenScale = 2;
  Picture down = shapePicture(5, 9, 2, 3); // black to blue 9 x 29 = 261 -> 255
  // Three strips of the 3-high shape each take two drawing rows: 0 to 1 black, 2 to 3 blue 85, 4
  // to 5 blue 170. The 2-wide shape is 4 pixels wide, so x 3 still lies inside it.
  drawPicture(down, 1);
  EXPECT_EQ(at(1, 0), rgb(0, 0, 0));
  EXPECT_EQ(at(1, 2), rgb(0, 0, 255 * 1 / 3));
  EXPECT_EQ(at(3, 5), rgb(0, 0, 255 * 2 / 3));
  EXPECT_EQ(at(3, 6), 0u);
}

TEST_F(PictureDrawTest, ShapesAreWhiteUnderThePictureColour) {
  Picture box = shapePicture(0, -1, 6, 4);
  box.targetColor = {-255, 0, -55};
  placeAt(box, 2, 2);
  drawPicture(box, 1);
  // White with offsets (-255, 0, -55) gives (0, 255, 200) across x 2 to 7 and y 2 to 5.
  EXPECT_EQ(at(2, 2), rgb(0, 255, 200));
  EXPECT_EQ(at(7, 5), rgb(0, 255, 200));
  EXPECT_EQ(at(8, 5), 0u);

  kitClearDrawTarget();
  Picture flat = shapePicture(2, -1, 0, 10); // an oval without width
  drawPicture(flat, 1);
  Picture triangle = shapePicture(3, 0, 10, 10); // no direction
  drawPicture(triangle, 1);
  for (uint32_t pixel : screen())
    ASSERT_EQ(pixel, 0u);

  // Variant 1 at 10 x 10 from the origin.
  Picture down = shapePicture(3, 1, 10, 10);
  drawPicture(down, 1);
  EXPECT_EQ(at(5, 1), 0xFFFFFFu); // the wide top
  EXPECT_EQ(at(0, 8), 0u);        // the tip points down
}

TEST_F(PictureDrawTest, MaskedPictureUnderABlockingFillLeavesTheTarget) {
  fillScreen(0x0000FF);
  fillMaskScreen(1);
  Picture masked = filledPicture(4, 4, kOpaqueRed);
  masked.maskFlag = 1;
  // The mask is filled with 1, and a picture with flag 1 does not reach the target, so the blue
  // fill stays.
  drawPicture(masked, 1);
  EXPECT_EQ(at(1, 1), 0x0000FFu);

  // Flag 2 leaves the switch as the last draw set it (on).
  Picture other = filledPicture(4, 4, kOpaqueRed);
  other.maskFlag = 2;
  drawPicture(other, 1);
  EXPECT_EQ(at(1, 1), 0x0000FFu);

  // With the default flag, the picture draws red despite the filled mask.
  Picture open = filledPicture(4, 4, kOpaqueRed);
  drawPicture(open, 1);
  EXPECT_EQ(at(1, 1), 0xFF0000u);
}

// The tone applies only to the negative-numbered picture and only at version 306: red 255 - 100 =
// 155, while blue +50 stays at 255.
TEST_F(PictureDrawTest, ScreenToneDarkensLowerLayerPicturesFromVersion306) {
  systemState.toneRed = -100;
  systemState.toneGreen = 0;
  systemState.toneBlue = 50;
  struct Row {
    int32_t number;
    int version;
    uint32_t want;
  } rows[] = {{-5, 306, rgb(155, 255, 255)},
              {-5, 305, rgb(255, 255, 255)},
              {5, 306, rgb(255, 255, 255)}};
  for (const Row &row : rows) {
    kitClearDrawTarget();
    setDataVersion(row.version);
    Picture p = filledPicture(2, 2, 0xFFFFFFFFu);
    p.number = row.number;
    drawPicture(p, 1);
    EXPECT_EQ(at(0, 0), row.want) << row.number << " at " << row.version;
    EXPECT_TRUE(kitStateRestored(0));
  }
}

TEST_F(PictureDrawTest, NearestSamplingIsUndoneToTheGamesFilter) {
  // The game setting and the kit filter both start at 1; after a nearest-sampling draw, the filter
  // must be back at 1.
  gameBasicData.byteSettings[gameSetting::drawFilterSetting] = 1;
  kitSetDrawFilter(1);
  Picture p = filledPicture(2, 2, kOpaqueRed);
  p.nearestSampling = 1;
  drawPicture(p, 1);
  EXPECT_TRUE(kitStateRestored(1));
}

TEST_F(PictureDrawTest, CutRegionDrawsOnlyThatPartOfTheImage) {
  Picture p =
      imagePicture(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  p.cutActive = 1;
  p.cutX = 1;
  // Columns 1 and 2 of the 4 x 1 image are cut out, so green and blue land at x 0 and 1, and x 2
  // stays black.
  p.cutWidth = 2;
  p.cutHeight = 1;
  p.cellWidth = p.startCellWidth = 2;
  const int graphs = kitGetGraphCount();
  drawPicture(p, 1);
  EXPECT_EQ(at(0, 0), 0x00FF00u);
  EXPECT_EQ(at(1, 0), 0x0000FFu);
  EXPECT_EQ(at(2, 0), 0u);
  EXPECT_EQ(kitGetGraphCount(), graphs); // the derived graph is released
}

// Drawing flag 0 still records where the picture would go, but keeps lastDrawnOpacity at -1 and
// leaves the kit's blend and brightness and the screen as they were.
TEST_F(PictureDrawTest, PlacingWithDrawingOffRecordsButLeavesTheKitAlone) {
  kitSetBlendMode(2, 77);
  kitSetDrawBrightness(10, 20, 30);
  Picture p = filledPicture(4, 4, kOpaqueRed);
  placeAt(p, 6, 7);
  drawPicture(p, 0);
  EXPECT_EQ(p.drawnLeft, 6);
  EXPECT_EQ(p.drawnTop, 7);
  EXPECT_EQ(p.lastDrawnOpacity, -1);
  EXPECT_EQ(kitDrawState().blendMode, 2);
  EXPECT_EQ(kitDrawState().blendParam, 77);
  EXPECT_EQ(kitDrawState().red, 10);
  for (uint32_t pixel : screen())
    ASSERT_EQ(pixel, 0u);
}

// lastDrawnOpacity becomes something other than -1 only when the draw goes ahead. A 4-high picture
// at y -9 ends 5 above the top and is still drawn; at -15 it ends 11 above and is skipped. A
// turned picture is not culled.
TEST_F(PictureDrawTest, CullingSkipsOnlyUnturnedImagesOffTheScreen) {
  struct Row {
    std::string name;
    double x, y;
    int32_t angle;
    bool drawn;
  } rows[] = {
      {"EndsFiveAboveTheTop", 0, -9, 0, true},
      {"EndsElevenAboveTheTop", 0, -15, 0, false},
      {"StartsRightOfTheScreen", 33, 0, 0, false},
      {"TurnedRightOfTheScreenIsStillPassed", 33, 0, 3599, true},
  };
  for (const Row &row : rows) {
    kitSetBlendMode(2, 77);
    Picture p = filledPicture(4, 4, kOpaqueRed);
    placeAt(p, row.x, row.y);
    p.targetAngle = p.startAngle = row.angle;
    drawPicture(p, 1);
    EXPECT_EQ(p.lastDrawnOpacity != -1, row.drawn) << row.name;
  }
}

// Hidden and erased pictures keep drawnLeft at -100, while the transparent one records its left
// edge 0. None of the three touches the blend mode or the screen.
TEST_F(PictureDrawTest, HiddenErasedAndTransparentPicturesChangeNothing) {
  for (int kind = 0; kind < 3; ++kind) {
    kitSetBlendMode(3, 9);
    Picture p = filledPicture(4, 4, kOpaqueRed);
    if (kind == 0)
      p.hidden = 1;
    if (kind == 1)
      p.erased = 1;
    if (kind == 2)
      p.targetOpacity = p.startOpacity = 0;
    drawPicture(p, 1);
    EXPECT_EQ(kitDrawState().blendMode, 3) << kind;
    EXPECT_EQ(p.lastDrawnOpacity, -1) << kind;
    EXPECT_EQ(p.drawnLeft, kind == 2 ? 0 : -100) << kind;
  }
  for (uint32_t pixel : screen())
    ASSERT_EQ(pixel, 0u);
}

// Two cells, red then green: current 0 draws nothing, 1 and 2 pick those cells, and 7 or -1 show
// the last cell.
TEST_F(PictureDrawTest, AutoPatternShowsItsCurrentCellCappedAtTheLast) {
  Picture p = filledPicture(1, 1, kOpaqueRed);
  p.cellHandles.push_back(graph(1, 1, {0xFF00FF00u}));
  struct Row {
    int32_t current;
    uint32_t want;
  } rows[] = {
      {0, 0u}, {1, 0xFF0000u}, {2, 0x00FF00u}, {7, 0x00FF00u}, {-1, 0x00FF00u}};
  for (const Row &row : rows) {
    kitClearDrawTarget();
    p.autoPatternInterval = 3;
    p.autoPatternCurrent = row.current;
    drawPicture(p, 1);
    EXPECT_EQ(at(0, 0), row.want) << row.current;
  }
}

} // namespace

namespace {

// Records as a damaged save or a hostile script can leave them: each is
// drawn without reading past a table or dividing by zero, and either draws
// like its clean twin or draws nothing.
struct HostileRow {
  // likeClean compares the screen with the clean draw, nothing compares it with the untouched
  // background, and anything checks only that the kit state is restored.
  std::string name;
  std::function<void(Picture &)> damage;
  enum { likeClean, nothing, anything } outcome;
};
// Rows print by name (their padding bytes are not worth printing).
void PrintTo(const HostileRow &row, std::ostream *os) { *os << row.name; }

class HostileRecordTable : public PictureDrawTest,
                           public ::testing::WithParamInterface<HostileRow> {};

TEST_P(HostileRecordTable, DrawsCleanly) {
  const HostileRow &row = GetParam();
  fillScreen(0x202020);
  // Four cells that all use the same graph make patterns 1 to 4 valid for the clean draw.
  Picture clean = filledPicture(4, 4, kOpaqueRed);
  clean.cellHandles.resize(4, clean.graphHandle);
  placeAt(clean, 3, 3);
  drawPicture(clean, 1);
  const std::vector<uint32_t> cleanScreen = screen();

  // The background is filled again so that a row expecting nothing can be compared with it.
  fillScreen(0x202020);
  const std::vector<uint32_t> untouched = screen();
  Picture p = clean;
  // Reset so the copy does not carry over the clean draw's record.
  p.lastDrawnOpacity = -1;
  row.damage(p);
  drawPicture(p, 1);
  if (row.outcome == HostileRow::likeClean) {
    EXPECT_EQ(screen(), cleanScreen);
  }
  if (row.outcome == HostileRow::nothing) {
    EXPECT_EQ(screen(), untouched);
  }
  EXPECT_TRUE(kitStateRestored(0));
}

INSTANTIATE_TEST_SUITE_P(
    Picture, HostileRecordTable,
    ::testing::Values(
        HostileRow{"PatternNineOfFourCells",
                   [](Picture &p) { p.targetPattern = 9; },
                   HostileRow::nothing},
        HostileRow{"NoCells", [](Picture &p) { p.cellHandles.clear(); },
                   HostileRow::nothing},
        HostileRow{"AutoPatternWithoutCells",
                   [](Picture &p) {
                     // An auto pattern that points at cell 3 with no cells at all must draw
                     // nothing.
                     p.cellHandles.clear();
                     p.autoPatternInterval = 1;
                     p.autoPatternCurrent = 3;
                   },
                   HostileRow::nothing},
        HostileRow{"FlashPulseOfOneFrame",
                   [](Picture &p) {
                     // A pulse lasting one frame still leaves the pixels of the clean draw.
                     p.flashPulseColor = 200 << 16 | 200 << 8 | 200;
                     p.flashPulseTotal = 1;
                     p.flashPulseRemaining = 1;
                   },
                   HostileRow::likeClean},
        HostileRow{"BlendSeven", [](Picture &p) { p.targetBlend = 7; },
                   HostileRow::likeClean},
        HostileRow{"BlendNegative", [](Picture &p) { p.targetBlend = -3; },
                   HostileRow::likeClean},
        HostileRow{"ToneTotalZeroWithFiveLeft",
                   [](Picture &p) {
                     // A zero total with frames remaining is the case that would divide by zero;
                     // any picture is accepted as long as the kit state comes back.
                     p.toneStart = 150 << 16 | 100 << 8 | 100;
                     p.toneTotal = 0;
                     p.toneRemaining = 5;
                   },
                   HostileRow::anything},
        HostileRow{"PointZoomTotalZeroWithFiveLeft",
                   [](Picture &p) {
                     p.pointZoomStart = 300;
                     p.pointZoomTotal = 0;
                     p.pointZoomRemaining = 5;
                   },
                   HostileRow::anything},
        HostileRow{"OtherTotalsZeroWithFiveLeft",
                   [](Picture &p) {
                     p.shiftTotal = p.zoomScaleTotal = p.angleOffsetTotal =
                         p.opacityOffsetTotal = 0;
                     p.rotationCentreTotal = p.flashTotal = 0;
                     p.shiftRemaining = p.zoomScaleRemaining =
                         p.angleOffsetRemaining = 5;
                     p.opacityOffsetRemaining = p.rotationCentreRemaining =
                         p.flashRemaining = 5;
                     p.zoomScaleActive = p.offsetEffectActive =
                         p.rotationCentreActive = 1;
                     p.shakeCount = 1;
                     p.shakeHalfPeriod = 0;
                   },
                   HostileRow::anything},
        HostileRow{"AnchorNine", [](Picture &p) { p.anchor = 9; },
                   HostileRow::likeClean},
        HostileRow{"ExtremeSavedValues",
                   [](Picture &p) {
                     // Each field is pushed to an int32 limit; only the restored kit state is
                     // checked.
                     p.targetX = kInt32Max;
                     p.startX = kInt32Min;
                     p.targetZoomX = kInt32Max;
                     p.startZoomY = kInt32Min;
                     p.remainingFrames = kInt32Max;
                     p.totalFrames = 1;
                     p.targetColor = {kInt32Max, kInt32Min, kInt32Max};
                     p.targetAngle = kInt32Max;
                     p.followsMap = 1;
                     p.pointZoomTarget = kInt32Max;
                     p.pointZoomTargetX = kInt32Min;
                     p.zoomPulseHalfPeriod = kInt32Min;
                     p.zoomPulseX = kInt32Max;
                     p.blinkPeriod = 1;
                     p.blinkPhase = kInt32Min;
                     p.blinkColor = -1;
                   },
                   HostileRow::anything},
        HostileRow{"ExtremeFourCorners",
                   [](Picture &p) {
                     // The corners are set to the extremes, with a long move and a turn.
                     p.isFree = 1;
                     p.targetCornerX = {kInt32Max, kInt32Min, kInt32Max, kInt32Min};
                     p.startCornerY = {kInt32Min, kInt32Max, kInt32Min, kInt32Max};
                     p.remainingFrames = kInt32Max;
                     p.targetAngle = 900;
                   },
                   HostileRow::anything},
        HostileRow{"GradientOfHugeSize",
                   [](Picture &p) {
                     // A gradient with the widest width and variant, starting at the far left.
                     p.isWindow = 1;
                     p.shapeKind = 4;
                     p.shapeVariant = kInt32Min;
                     p.divisionsX = kInt32Max;
                     p.targetX = p.startX = kInt32Min;
                   },
                   HostileRow::anything},
        HostileRow{"TiledSkinWithEmptyCells",
                   [](Picture &p) {
                     // Nine cells of zero size with tiled edges; the only demand is that the draw
                     // returns with the kit state restored.
                     p.isWindow = 1;
                     p.tileWindowEdges = 1;
                     p.cellHandles.resize(9, p.graphHandle);
                     p.cellWidth = p.cellHeight = 0;
                     p.divisionsX = 30;
                   },
                   HostileRow::anything}),
    [](const ::testing::TestParamInfo<HostileRow> &info) {
      return info.param.name;
    });

} // namespace

namespace {

// A whole turn still takes the rotated draw when the start angle differs;
// the top-edge anchor's centre comes back under its point only in games
// from version 230 on.
TEST_F(PictureDrawTest, TurnedTopEdgeAnchorIsCorrectedFromVersion230) {
  // At version 230 the 4 x 2 block is centred on x 16 (left 14) with its top at y 10; at 229 it
  // lands at (16, 9) instead.
  struct Row {
    int version;
    int left, top;
  } rows[] = {{230, 14, 10}, {229, 16, 9}};
  for (const Row &row : rows) {
    kitClearDrawTarget();
    setDataVersion(row.version);
    Picture p = filledPicture(4, 2, kOpaqueRed);
    p.anchor = 5;
    p.targetAngle = 3600;
    p.startAngle = 0;
    placeAt(p, 16, 10);
    drawPicture(p, 1);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= row.left && x < row.left + 4 && y >= row.top &&
                            y < row.top + 2;
        ASSERT_EQ(at(x, y), inside ? 0xFF0000u : 0u)
            << row.version << " at " << x << "," << y;
      }
  }
}

} // namespace
