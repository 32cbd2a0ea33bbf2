// Text pictures drawn by the kit itself with the installed Japanese Gothic
// face onto a black back buffer: the zoom stretches the text over its
// measured width, the turn keeps every glyph inside the turned box (from
// data version 230 on), and colour codes colour the glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "pictures/picture_draw.h"
#include "pictures/picture_text_support.h"
#include "pictures/picture_update.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/window.h"

namespace {

struct Ink {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  int count = 0;
  int width() const { return count ? right - left + 1 : 0; }
  int height() const { return count ? bottom - top + 1 : 0; }
};

class TextPictureDrawTest : public PictureTextTest {
 protected:
  static constexpr int kScreenW = 320, kScreenH = 160;

  void SetUp() override {
    PictureTextTest::SetUp();
    // The pretend fonts go before the kit makes real ones.
    clearFontCache();
    kit_.emplace(kitTextKit());
    selectDefaultFont();
    kitSetScreenMode(kScreenW, kScreenH, 32, 60);
    screenWidth = kScreenW;
    screenHeight = kScreenH;
    screenScale = 1;
    setVersion(300);
  }
  void TearDown() override {
    clearFontCache();
    kit_.reset();
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
    PictureTextTest::TearDown();
  }

  // The frame after the show: the text revealed, drawn on black.
  static void drawFrame(Picture& p) {
    updatePicture(p);
    kitSetDrawTarget(-2);
    kitClearDrawTarget();
    drawPicture(p, 1);
  }
  // Every pixel that is not black, or only those of one colour.
  static Ink inkOf(std::optional<uint32_t> colour = std::nullopt) {
    Ink ink;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) {
        const uint32_t rgb = kitGetGraphPixel(-2, x, y) & 0xFFFFFFu;
        if (rgb == 0 || (colour && rgb != *colour)) continue;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
    return ink;
  }

  std::optional<TextKitScope> kit_;
};

TEST_F(TextPictureDrawTest, TheZoomStretchesTheTextOverItsMeasuredWidth) {
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = "■■■";
  show.x = 10;
  show.y = 10;
  int zoom100Width = 0;
  for (int32_t zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    show.zoomX = show.zoomY = zoom;
    show.on(p);
    ASSERT_GT(p.cellWidth, 0);
    const int measured = p.cellWidth * zoom / 100;
    drawFrame(p);
    const Ink ink = inkOf();
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + measured);
    EXPECT_GE(ink.width(), measured * 8 / 10);
    EXPECT_LE(ink.bottom, 10 + p.cellHeight * zoom / 100);
    if (zoom == 100) zoom100Width = ink.width();
    else EXPECT_NEAR(ink.width(), 2 * zoom100Width, 3);
  }
}

TEST_F(TextPictureDrawTest, ATurnedTextStaysInsideItsTurnedBoxFromVersion230) {
  systemState.defaultFontSize = 20;
  struct Case {
    int version;
    bool turned;
  };
  for (const Case c : {Case{300, true}, Case{230, true}, Case{229, false}}) {
    SCOPED_TRACE(c.version);
    setVersion(c.version);
    clearAll();
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.text = "■■■■■";
    show.x = 50;
    show.y = 50;
    show.angle = 900;
    show.on(p);
    ASSERT_EQ(p.cellWidth, 100);
    ASSERT_EQ(p.cellHeight, 20);
    drawFrame(p);
    // Turned about the box's centre (100, 60): the origin, the text's own
    // top-left corner, lands at the top right.
    EXPECT_NEAR(p.textRenderer.originX, 110, 0.01);
    EXPECT_NEAR(p.textRenderer.originY, 10, 0.01);
    const Ink ink = inkOf();
    ASSERT_GT(ink.count, 200);
    if (c.turned) {
      // The box of 20 x 100 at (90, 10), one pixel of anti-aliasing allowed.
      EXPECT_GE(ink.left, 89);
      EXPECT_LE(ink.right, 110);
      EXPECT_GE(ink.top, 9);
      EXPECT_LE(ink.bottom, 111);
      EXPECT_GE(ink.height(), 90);
    } else {
      // Older games draw the text upright from the same origin.
      EXPECT_GE(ink.left, 110);
      EXPECT_LE(ink.right, 210);
      EXPECT_GE(ink.top, 10);
      EXPECT_LE(ink.height(), 21);
      EXPECT_GE(ink.width(), 90);
    }
  }
}

TEST_F(TextPictureDrawTest, AColourCodeColoursTheGlyphsBehindIt) {
  systemState.defaultFontSize = 20;
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = "■" + block(kBlockColor, 1) + "■" + block(kBlockColor, 2) + "■";
  show.on(p);
  ASSERT_EQ(p.cellWidth, 60);
  drawFrame(p);
  const Ink white = inkOf(0xFFFFFFu), red = inkOf(0xFF0000u), green = inkOf(0x00FF00u);
  ASSERT_GT(white.count, 100);
  ASSERT_GT(red.count, 100);
  ASSERT_GT(green.count, 100);
  EXPECT_LT(white.right, 20);
  EXPECT_GE(red.left, 20);
  EXPECT_LT(red.right, 40);
  EXPECT_GE(green.left, 40);
  EXPECT_LT(green.right, 60);
}

}  // namespace
