// Panorama and fog: the scroll arithmetic with speeds, frame units and
// parallax; the file text; applying a number or a file with its reports;
// and the pixels of the tiled, blended and zoomed drawing.

#include <gtest/gtest.h>

#include "i18n/translate.h"
#include "platform/graph.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/system_variables.h"
#include "world/scroll_layer.h"
#include "world/sprite_fixture.h"
#include "world/world_units.h"

namespace {

// A layer standing for a loaded 100 x 100 image.
ScrollLayer loadedLayer() {
  // The 100 x 100 size puts the wrap bound of the offsets at 800, because offsets count eighths of
  // a pixel (100 × 8).
  ScrollLayer layer;
  layer.graphic = 0;
  layer.width = layer.height = 100;
  return layer;
}

// Traced rows: a panorama at speed 8 moves 8 eighths per frame, and frame unit 2 doubles that to
// 16. A fog with the same settings moves only 4, and at speed 1 it loses the fraction and moves 0.
// A camera step of 40 quarter pixels is 80 eighths; divisor 1 moves the layer the other way (-80),
// 2 halves that, 0 stops the parallax and -1 reverses it. Speed 8 plus divisor 1 gives 8 - 80 =
// -72.
TEST(ScrollLayerArithmetic, SpeedsFrameUnitsAndParallaxMoveTheOffset) {
  struct Case {
    bool fog;
    int32_t speed, frameUnit, divisor,
        cameraStep;   // camera step in quarter pixels per frame
    int32_t perFrame; // offset change in eighths, modulo 800
  };
  const Case cases[] = {
      {false, 8, 1, 0, 0, 8},     {false, 8, 2, 0, 0, 16},
      {true, 8, 2, 0, 0, 4},      {true, 1, 2, 0, 0, 0},
      {false, -24, 1, 0, 0, -24}, {false, 0, 1, 1, 40, -80},
      {false, 0, 1, 2, 40, -40},  {false, 0, 1, 0, 40, 0},
      {false, 0, 1, -1, 40, 80},  {false, 8, 1, 1, 40, -72},
  };
  for (const Case &c : cases) {
    // Each case starts from a fresh system state, so no item, speed or option from an earlier row
    // leaks into it.
    systemState = SystemState();
    (c.fog ? systemState.fogItem : systemState.panoramaItem) = 0;
    (c.fog ? systemState.fogScrollX : systemState.panoramaScrollX) = c.speed;
    (c.fog ? systemState.fogScrollY : systemState.panoramaScrollY) = c.speed;
    (c.fog ? systemState.fogOption : systemState.panoramaOption) = c.divisor;
    ScrollLayer layer = loadedLayer();
    SceneView view;
    view.frameUnit = c.frameUnit;
    auto step = [&] {
      c.fog ? scrollFog(layer, view) : scrollPanorama(layer, view);
    };
    // The first step is not measured, so every checked frame compares against a layer that has
    // already stepped once.
    step();
    for (int frame = 0; frame < 4; ++frame) {
      const int32_t before = layer.offsetX, beforeY = layer.offsetY;
      view.displayX += c.cameraStep;
      step();
      // Both sides are wrapped into 0..799 because the offset itself wraps. A step of -24 from 0
      // lands on 776, and both sides then read 776.
      EXPECT_EQ(wrapInto(layer.offsetX - before, 800),
                wrapInto(c.perFrame, 800))
          << "speed " << c.speed << " unit " << c.frameUnit << " divisor "
          << c.divisor;
      // Only the camera's X moves, so Y shows the plain speed only in rows without a camera step.
      if (c.cameraStep == 0) {
        EXPECT_EQ(wrapInto(layer.offsetY - beforeY, 800),
                  wrapInto(c.perFrame, 800));
      }
      EXPECT_GE(layer.offsetX, 0);
      EXPECT_LT(layer.offsetX, 800);
    }
  }
  systemState = SystemState();
}

// The camera jumps between the int32 extremes and the divisors include -1 and 999. Each step must
// still leave both offsets inside 0..799.
TEST(ScrollLayerArithmetic, OffsetsStayInsideTheImageWhateverTheCameraDoes) {
  ScrollLayer layer = loadedLayer();
  SceneView view;
  for (int32_t display :
       {0, 40000, -40000, INT32_MAX, INT32_MIN, 7, INT32_MAX}) {
    view.displayX = view.displayY = display;
    for (int32_t divisor : {1, -1, 3, 999}) {
      stepScrollLayer(layer, 8, -8, divisor, view);
      EXPECT_GE(layer.offsetX, 0) << display << " / " << divisor;
      EXPECT_LT(layer.offsetX, 800);
      EXPECT_GE(layer.offsetY, 0);
      EXPECT_LT(layer.offsetY, 800);
    }
  }
  // An image without pixels divides nothing and does not scroll.
  ScrollLayer empty;
  empty.graphic = 0;
  empty.scrollX = 12;
  stepScrollLayer(empty, 8, 8, 1, view);
  EXPECT_EQ(empty.scrollX, 12);
  EXPECT_EQ(empty.offsetX, 0);
}

// The first line is the name. A trailing CR alone neither stays in the name nor makes the text
// multi-line. Empty lines still count as present and read 0. The divisor is held to ±999, so 5000
// reads 999, and a fifth line is ignored.
TEST(ScrollLayerArithmetic, FileTextsGiveTheNameAndThePresentLines) {
  struct Case {
    std::string text, name;
    bool multiLine, hasX, hasY, hasDivisor;
    int32_t x, y, divisor;
  };
  const Case cases[] = {
      {"pano.png", "pano.png", false, false, false, false, 0, 0, 0},
      {"", "", false, false, false, false, 0, 0, 0},
      {"pano.png\r\n8\r\n-4\r\n2", "pano.png", true, true, true, true, 8, -4,
       2},
      {"fog.png\r\n16", "fog.png", true, true, false, false, 16, 0, 0},
      {"fog.png\r", "fog.png", false, false, false, false, 0, 0, 0},
      {"a.png\n\n\n5000", "a.png", true, true, true, true, 0, 0, 999},
      {"a.png\n1\n2\n-5000\n9", "a.png", true, true, true, true, 1, 2, -999},
  };
  for (const Case &c : cases) {
    const LayerFileText got = parseLayerFileText(c.text);
    EXPECT_EQ(got.name, c.name) << c.text;
    EXPECT_EQ(got.multiLine, c.multiLine) << c.text;
    EXPECT_EQ(got.hasSpeedX, c.hasX) << c.text;
    EXPECT_EQ(got.hasSpeedY, c.hasY) << c.text;
    EXPECT_EQ(got.hasDivisor, c.hasDivisor) << c.text;
    EXPECT_EQ(got.speedX, c.x) << c.text;
    EXPECT_EQ(got.speedY, c.y) << c.text;
    EXPECT_EQ(got.divisor, c.divisor) << c.text;
  }
}

class ScrollLayerTest : public SpriteTest {
protected:
  // Pixel (x, y) of the pattern image: every pixel its own colour.
  static uint32_t patternAt(int x, int y) { return argb(x * 3, y * 3, 90); }
};

// The two numbers in each layer image entry are taken here as X speed, Y speed and option.
TEST_F(ScrollLayerTest, ANumberTakesTheEntrysImageAndSpeeds) {
  folder_.png("pano.png", 64, 64);
  setLayerImages({{"", {8, 4, 2}, {"pano.png"}}, {"", {1, 1, 1}, {"gone.png"}}},
                 3);
  systemState.panoramaItem = 0;
  ScrollLayer layer;
  changePanorama(layer, view());
  EXPECT_NE(layer.graphic, -1);
  EXPECT_EQ(layer.width, 64);
  EXPECT_EQ(layer.setting, 0);
  EXPECT_EQ(systemState.panoramaScrollX, 8);
  EXPECT_EQ(systemState.panoramaScrollY, 4);
  EXPECT_EQ(systemState.panoramaOption, 2);
  EXPECT_EQ(systemState.panoramaFile, "pano.png");
  EXPECT_EQ(layer.offsetX, 8); // the first scroll step ran
  EXPECT_TRUE(reports().empty());

  // A missing image is reported with the number; the layer shows nothing.
  systemState.panoramaItem = 1;
  changePanorama(layer, view());
  EXPECT_EQ(layer.graphic, -1);
  EXPECT_EQ(layer.setting, 1);
  EXPECT_EQ(systemState.panoramaFile, "");
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back().line2, "gone.png");

  // -1 empties the text.
  systemState.fogFile = "x.png";
  systemState.fogItem = -1;
  changeFog(layer, view());
  EXPECT_EQ(systemState.fogFile, "");
  EXPECT_EQ(layer.setting, -1);
}

// Writing system variable 66 applies the panorama and 61 applies the fog, both at once. The scroll
// speeds are back in the system state before any draw.
TEST_F(ScrollLayerTest, WritingTheNumberAppliesItAtOnceToTheSceneLayer) {
  folder_.png("pano.png", 64, 64);
  setLayerImages({{"", {8, 4, 2}, {"pano.png"}}}, 3);
  ScrollLayer panorama, fog;
  screenState.panoramaLayer = &panorama;
  screenState.fogLayer = &fog;
  writeSystemVariable(variableStore, 66, 0);
  EXPECT_EQ(panorama.setting, 0);
  EXPECT_NE(panorama.graphic, -1);
  EXPECT_EQ(systemState.panoramaScrollX, 8); // read back before any draw
  writeSystemVariable(variableStore, 61, 0);
  EXPECT_EQ(fog.setting, 0);
  EXPECT_EQ(systemState.fogOption, 2);
  // The same number again starts the layer afresh.
  panorama.offsetX = 77;
  // Rewriting the same number resets the offset to 8 (one first step from 0), not to the 77 set
  // just before.
  writeSystemVariable(variableStore, 66, 0);
  EXPECT_EQ(panorama.offsetX, 8);

  // A snapshot's state changes nothing on the screen.
  SystemState snapshot;
  VariableStore other;
  // This store is linked to another system state, so writing -1 through it leaves the scene's
  // panorama setting at 0.
  other.linkedSystemState = &snapshot;
  writeSystemVariable(other, 66, -1);
  EXPECT_EQ(panorama.setting, 0);
  screenState.panoramaLayer = screenState.fogLayer = nullptr;
  // With no scene layers attached, the write still stores the number.
  writeSystemVariable(variableStore, 66, -1);
  EXPECT_EQ(systemState.panoramaItem, -1);
}

// A 16-pixel-wide image still loads but gets one report. A missing name and any name with ".." or
// an absolute path give two reports and load nothing.
TEST_F(ScrollLayerTest,
       FileTextsLoadByNameAndReportMissingSmallOrOutsideImages) {
  folder_.png("fog.png", 64, 64);
  folder_.png("small.png", 16, 64);
  struct Case {
    std::string text;
    bool loads;
    size_t reportCount;
    std::string loadedName;
  };
  const Case cases[] = {
      {"fog.png\r\n16\r\n8\r\n1", true, 0,
       "fog.png"}, // the CR LF of a fog text names the same file
      {"small.png", true, 1, "small.png"},
      {"missing.png", false, 2, "missing.png"},
      {"../fog.png", false, 2, "../fog.png"},
      {"/tmp/fog.png", false, 2, "/tmp/fog.png"},
  };
  for (const Case &c : cases) {
    reports().clear();
    releaseAllGraphics();
    systemState.fogFile = c.text;
    screenState.fogChanged = 1;
    ScrollLayer layer;
    loadFogImage(layer, view());
    // Loading consumes the change flag, and every file text leaves -2 as both the item and the
    // layer setting.
    EXPECT_EQ(screenState.fogChanged, 0);
    EXPECT_EQ(layer.graphic != -1, c.loads) << c.text;
    EXPECT_EQ(reports().size(), c.reportCount) << c.text;
    if (!reports().empty()) {
      EXPECT_EQ(reports().back().line2, c.loadedName) << c.text;
    }
    // A name leaving the game folder is reported as a missing image is.
    if (c.reportCount == 2) {
      EXPECT_EQ(reports().front().line1, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません")) << c.text;
    }
    EXPECT_EQ(systemState.fogItem, -2);
    EXPECT_EQ(layer.setting, -2);
    // Nothing outside the game folder reached the registry.
    for (const auto &[name, index] : graphicRegistry.indexByName)
      EXPECT_EQ(name.find(".."), std::string::npos);
  }
  // The later one-line texts have no speed lines, so the 16 and 1 from the first case's text are
  // still kept.
  EXPECT_EQ(systemState.fogScrollX, 16);
  EXPECT_EQ(systemState.fogOption, 1);

  // -2 with an empty text shows nothing and keeps -2.
  systemState.fogFile = "";
  systemState.fogItem = -2;
  ScrollLayer layer;
  drawFog(layer, view());
  EXPECT_EQ(layer.graphic, -1);
  EXPECT_EQ(systemState.fogItem, -2);
}

// Five eighths on top of ox whole pixels fall away, so screen pixel x shows image column (x - ox)
// mod 64. For ox 13, x 0 that is column 51. The expected colour is masked to its RGB bytes.
TEST_F(ScrollLayerTest, ThePanoramaTilesTheScreenFromItsOffset) {
  folder_.png("pano.png", 64, 64, patternAt);
  systemState.panoramaFile = "pano.png";
  screenState.panoramaChanged = 1;
  ScrollLayer layer;
  drawPanorama(layer, view());
  ASSERT_NE(layer.graphic, -1);
  for (auto [ox, oy] : {std::pair{0, 0}, std::pair{13, 40}, std::pair{63, 1}}) {
    kitClearDrawTarget();
    layer.offsetX = ox * 8 + 5; // fractions of a pixel fall away
    layer.offsetY = oy * 8;
    drawPanorama(layer, view());
    for (int y = 0; y < 64; y += 3)
      for (int x = 0; x < 64; x += 3)
        ASSERT_EQ(at(x, y),
                  patternAt((x - ox + 64) % 64, (y - oy + 64) % 64) & 0xFFFFFF)
            << "offset " << ox << "," << oy << " at " << x << "," << y;
  }
}

// The screen is filled with 100 in each channel and the fog is drawn at opacity 128 (a ≈ 0.502).
// For alpha red, 100 + 100 × 0.502 + 0.5 gives 150. Type -5 draws as alpha and type 9 as multiply.
// The point (63, 63) is the image's last pixel.
TEST_F(ScrollLayerTest, TheFogBlendsByItsTypeAtItsOpacity) {
  folder_.png("fog.png", 64, 64, argb(200, 60, 20));
  const int s[3] = {200, 60, 20}, d = 100;
  const double a = 128 / 255.0;
  struct Case {
    int32_t type;
    int expected[3];
  };
  auto alpha = [&](int c) { return int(d + (s[c] - d) * a + 0.5); };
  auto add = [&](int c) { return std::min(255, int(d + s[c] * a + 0.5)); };
  auto subtract = [&](int c) { return std::max(0, int(d - s[c] * a + 0.5)); };
  auto multiply = [&](int c) {
    return int(d + (d * s[c] / 255.0 - d) * a + 0.5);
  };
  const Case cases[] = {{0, {alpha(0), alpha(1), alpha(2)}},
                        {1, {add(0), add(1), add(2)}},
                        {2, {subtract(0), subtract(1), subtract(2)}},
                        {3, {multiply(0), multiply(1), multiply(2)}},
                        {-5, {alpha(0), alpha(1), alpha(2)}},
                        {9, {multiply(0), multiply(1), multiply(2)}}};
  systemState.fogFile = "fog.png";
  screenState.fogChanged = 1;
  systemState.fogOpacity = 128;
  ScrollLayer layer;
  for (const Case &c : cases) {
    fillScreen(0x646464);
    systemState.fogBlend = c.type;
    drawFog(layer, view());
    EXPECT_TRUE(pixelNear(10, 10, c.expected[0], c.expected[1], c.expected[2]))
        << "type " << c.type;
    EXPECT_TRUE(pixelNear(63, 63, c.expected[0], c.expected[1], c.expected[2]))
        << "type " << c.type;
  }
}

// At zoom 200, offsets 5 and 7 leave the layer at 8, while 0, 2 and 12 stay as they are. The graph
// count must not grow, so every temporary piece is released.
TEST_F(ScrollLayerTest, ZoomedPiecesWithoutPixelsAreSkipped) {
  folder_.png("pano.png", 64, 64, patternAt);
  systemState.panoramaFile = "pano.png";
  screenState.panoramaChanged = 1;
  ScrollLayer layer;
  drawPanorama(layer, view());
  mapState.zoomPercent = 200;
  const int graphs = kitGetGraphCount();
  struct Case {
    int32_t offset, drawnOffset;
  };
  for (const Case c :
       {Case{2, 2}, Case{5, 8}, Case{7, 8}, Case{12, 12}, Case{0, 0}}) {
    kitClearDrawTarget();
    layer.offsetX = layer.offsetY = c.offset;
    drawPanorama(layer, view());
    EXPECT_EQ(layer.offsetX, c.drawnOffset) << c.offset;
    EXPECT_EQ(kitGetGraphCount(), graphs) << "every piece is released";
    // Zoom 200 about (0, 0) doubles the image from its drawn offset.
    const int ox = c.drawnOffset / 8;
    EXPECT_EQ(at(2 * ox + 2 * 5, 2 * ox + 2 * 9), patternAt(5, 9) & 0xFFFFFF)
        << c.offset;
  }
}

} // namespace
