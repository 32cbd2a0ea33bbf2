// A standing text picture is not walked again every frame: its drawing is
// kept and replayed while nothing it depends on changes, and a change of
// the text or of anything in its look draws exactly what a fresh walk
// draws. The texts that text pictures hold are bounded, and a close stops
// the drawing of a layer of them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "data/database_access.h"
#include "interpreter/script_watch.h"
#include "media/font_cache.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_text.h"
#include "pictures/picture_text_bytes.h"
#include "pictures/picture_text_draw.h"
#include "pictures/picture_text_support.h"
#include "pictures/picture_update.h"
#include "platform/attention.h"
#include "state/screen_state.h"

namespace {

int64_t measuredGlyphs = 0;

int countedWidth(std::string_view text, int32_t font) {
  ++measuredGlyphs;
  return recordedWidth(text, font);
}

// How a close comes to the walk of a long text.
void (*keepTestClose)() = nullptr;

// Another kit's glyphs: twice as wide.
int doubledWidth(std::string_view text, int32_t font) { return 2 * countedWidth(text, font); }

auto drawFields(const Draw& d) {
  return std::make_tuple(d.call, d.x, d.y, d.rateX, d.rateY, d.angle, d.text, d.colour, d.edge, d.handle);
}

std::vector<decltype(drawFields(Draw()))> drawsOf(const std::vector<Draw>& draws) {
  std::vector<decltype(drawFields(Draw()))> out;
  for (const Draw& d : draws) out.push_back(drawFields(d));
  return out;
}

class PictureTextKeepTest : public PictureTextTest {
 protected:
  void SetUp() override {
    PictureTextTest::SetUp();
    setVersion(300);
    TextKit counting = textKit;
    counting.textWidth = countedWidth;
    counting_.emplace(counting);
    measuredGlyphs = 0;
  }
  void TearDown() override {
    counting_.reset();
    screenState.sceneState = 1;
    kitClearAttention();
    PictureTextTest::TearDown();
  }

  // Many lines, most of them below the screen.
  static std::string longText() {
    std::string text;
    for (int line = 0; line < 400; ++line) text += "line " + std::to_string(line) + " of the long text\n";
    return text;
  }
  // One frame of the picture: its update, then its drawing; the draws made.
  static std::vector<Draw> frame(Picture& p) {
    updatePicture(p);
    recorder().draws.clear();
    drawPicture(p, 1);
    return recorder().draws;
  }
  // What a walk from scratch draws for the picture as it stands; the
  // recorder is left empty for the picture's own drawing.
  static std::vector<Draw> freshWalk(const Picture& p) {
    Picture fresh = p;
    fresh.textDrawing.reset();
    recorder().draws.clear();
    drawPicture(fresh, 1);
    std::vector<Draw> walked = recorder().draws;
    recorder().draws.clear();
    return walked;
  }

  std::optional<TextKitScope> counting_;
};

TEST_F(PictureTextKeepTest, AStandingTextPictureCostsItsFramesNoLayoutWork) {
  Picture& p = addPicture(1);
  TextShowArguments show;
  show.text = longText();
  show.on(p);
  // The text is revealed in the first frame; the next walks it once more
  // with the reveal at rest.
  frame(p);
  const std::vector<Draw> standing = frame(p);
  ASSERT_FALSE(standing.empty());
  const int64_t measuredBefore = measuredGlyphs;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(drawsOf(frame(p)), drawsOf(standing)) << "frame " << i;
  EXPECT_EQ(measuredGlyphs, measuredBefore) << "no glyph was measured while the picture stood";
}

// Each change of the text or of anything the walk reads; the picture's
// drawing afterwards must be the drawing of a fresh walk.
TEST_F(PictureTextKeepTest, EveryChangeOfTextOrLookDrawsAsAFreshWalk) {
  struct Case {
    const char* what;
    void (*change)(Picture&);
    bool shows = true;  // the change moves or recolours a glyph of this text
    std::string text = "abc\ndef";
  } cases[] = {
      {"the same-length text shown again", [](Picture& p) {
         TextShowArguments show;
         show.text = "xyz\nuvw";
         show.on(p);
       }},
      {"the position", [](Picture& p) { p.targetX = p.startX = 40; }},
      {"the zoom", [](Picture& p) { p.targetZoomX = p.startZoomX = 150; }},
      {"the angle", [](Picture& p) { p.targetAngle = p.startAngle = 300; }},
      {"the default font size", [](Picture&) { systemState.defaultFontSize = 16; }},
      {"the shadow", [](Picture&) { systemState.systemValue21 = 2; }},
      {"the letter spacing", [](Picture&) { gameBasicData.byteSettings[10] = 3; }},
      {"the line spacing", [](Picture&) { gameBasicData.byteSettings[11] = 20; }},
      {"the screen scale", [](Picture&) { screenScale = 2; }},
      {"the fonts made anew", [](Picture&) { clearFontCache(); }},
      {"a font slot's face", [](Picture&) {
         fontCache.slotFontNames[0] = "Other";
         clearFontCache();
       }},
      {"the palette", [](Picture& p) {
         setDatabaseInt(systemDatabase, 12, 0, 1, 10);
         p.textRenderer.paletteDirty = true;
       }},
      {"the smoothing", [](Picture&) { fontCache.smoothingIndex = 0; }},
      {"software drawing", [](Picture&) { gameIniSettings.softModeFlag = 1; }, false},
      {"the text's data version", [](Picture&) { setVersion(200); }, false},
      {"the palette type grown by a write past its last row", [](Picture&) {
         // Colour 5 was clamped to the last of three rows; now it is a row
         // the palette, made before, does not have.
         resizeDatabaseType(systemDatabase, 12, 6);
         setDatabaseInt(systemDatabase, 12, 5, 1, 200);
       },
       true, "abc" + block(kBlockColor, 5) + "\ndef"},
      {"a text replaced by an equal-length different text at the same address", [](Picture& p) {
         // Written in place, its layout made again by a move's measuring,
         // the kept drawing not told.
         std::string& shown = p.textRenderer.shownText;
         const char* const at = shown.data();
         shown.replace(0, 3, "xyz");
         p.textRenderer.laidOutText.clear();
         int32_t width = 0, height = 0;
         measurePictureText(p, width, height);
         EXPECT_EQ(shown.data(), at);
       }},
      {"the line widths measured again under another font size", [](Picture& p) {
         // The second line grows, the widest does not: its centring moves.
         const int32_t size = systemState.defaultFontSize;
         systemState.defaultFontSize = 2 * size;
         int32_t width = 0, height = 0;
         measurePictureText(p, width, height);
         systemState.defaultFontSize = size;
       },
       true, block(kBlockAlignCenter) + block(kBlockPenX, 400) + "\nab"},
      {"the platform's font sizes", [](Picture&) { screenState.osVersion.platformId = 1; }, true,
       block(kBlockFontSize, 18) + "abc\ndef"},
      {"the kit's glyph widths", [](Picture&) { textKit.textWidth = doubledWidth; }, true,
       block(kBlockAlignCenter) + "abc\nde"},
  };
  const SystemState system = systemState;
  const GameBasicData basic = gameBasicData;
  const FontCache fonts = fontCache;
  const Database database = systemDatabase;
  const int32_t scale = screenScale;
  const int32_t platform = screenState.osVersion.platformId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    systemState = system;
    gameBasicData = basic;
    clearFontCache();
    fontCache = fonts;
    clearFontCache();
    systemDatabase = database;
    screenScale = scale;
    screenState.osVersion.platformId = platform;
    textKit.textWidth = countedWidth;
    gameIniSettings.softModeFlag = 0;
    setVersion(300);
    pictureList = PictureList();
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.text = c.text;
    show.x = show.y = 8;
    show.on(p);
    frame(p);
    const std::vector<Draw> before = frame(p);
    frame(p);
    c.change(p);
    updatePicture(p);
    const std::vector<Draw> walked = freshWalk(p);
    drawPicture(p, 1);
    EXPECT_EQ(drawsOf(recorder().draws), drawsOf(walked));
    if (c.shows) {
      EXPECT_NE(drawsOf(walked), drawsOf(before)) << "the change shows";
    }
  }
}

// A look that changes every frame would have its drawing thrown away every
// frame: such walks are not noted to be kept, each still draws what a fresh
// walk draws, and the picture is kept again once its look stands.
TEST_F(PictureTextKeepTest, ALookThatChangesEveryFrameIsWalkedWithoutKeeping) {
  constexpr int kFrames = 12;
  struct Case {
    const char* what;
    void (*step)(Picture&, int frame);
    bool reveals = false;  // the text is revealed a character a frame
    int64_t maxRecordings = 2;
    int64_t replays = 0;
  } cases[] = {
      {"moved", [](Picture& p, int f) { p.targetX = p.startX = 8 + f; }},
      {"zoomed", [](Picture& p, int f) { p.targetZoomX = p.startZoomX = 100 + 5 * f; }},
      {"turned", [](Picture& p, int f) { p.targetAngle = p.startAngle = 30 * f; }},
      {"revealed", [](Picture&, int) {}, true},
      // Each place stands for a frame: it is kept, and replayed.
      {"moved every other frame", [](Picture& p, int f) { p.targetX = p.startX = 8 + f / 2; }, false, kFrames / 2,
       kFrames / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pictureList = PictureList();
    systemState.systemValue11 = c.reveals ? 30 : 1000000;
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.text = c.reveals ? longText() : "abc\ndef";
    show.x = show.y = 8;
    show.on(p);
    frame(p);
    frame(p);
    int64_t recorded = 0;
    const int64_t replaysBeforeSteps = pictureTextReplays();
    for (int f = 1; f <= kFrames; ++f) {
      c.step(p, f);
      updatePicture(p);
      const std::vector<Draw> walked = freshWalk(p);
      const int64_t recordingsBefore = pictureTextRecordings();
      drawPicture(p, 1);
      recorded += pictureTextRecordings() - recordingsBefore;
      ASSERT_EQ(drawsOf(recorder().draws), drawsOf(walked)) << "frame " << f;
    }
    EXPECT_LE(recorded, c.maxRecordings) << "a changing look is not kept";
    EXPECT_EQ(pictureTextReplays() - replaysBeforeSteps, c.replays);
    if (c.reveals) {
      continue;
    }
    frame(p);
    const std::vector<Draw> standing = frame(p);
    const int64_t replaysBefore = pictureTextReplays();
    const int64_t measuredBefore = measuredGlyphs;
    EXPECT_EQ(drawsOf(frame(p)), drawsOf(standing));
    EXPECT_EQ(pictureTextReplays(), replaysBefore + 1) << "the standing look is kept again";
    EXPECT_EQ(measuredGlyphs, measuredBefore);
  }
}

// A text show or a copy that would take the texts of the text pictures past
// their bound is refused; the bytes are counted afresh every frame.
TEST_F(PictureTextKeepTest, TextsPastTheirBoundAreRefused) {
  const std::string text(1000, 'a');
  Picture& p = addPicture(1);
  notePictureTextBytes(kMaxPictureTextBytes - 2999);
  TextShowArguments show;
  show.text = text;
  show.on(p);
  EXPECT_TRUE(takePictureTextRefusal());
  EXPECT_EQ(p.erased, 1) << "a picture made for the show has nothing to show";
  EXPECT_TRUE(p.textRenderer.shownText.empty());

  updatePictures();
  EXPECT_EQ(pictureTextBytesHeld(), 0);
  Picture& q = addPicture(2);
  show.on(q);
  EXPECT_FALSE(takePictureTextRefusal());
  EXPECT_EQ(q.textRenderer.shownText, text);
  updatePictures();
  EXPECT_GE(pictureTextBytesHeld(), 3 * 1000);
  EXPECT_EQ(pictureTextBytesHeld(), pictureTextBytes(pictureList.pictures[0]));
}

// A close that comes while a layer is drawn stops the layer before its next
// picture; the frame loop then ends the game.
TEST_F(PictureTextKeepTest, ACloseStopsTheDrawingOfALayer) {
  TextShowArguments show;
  show.text = longText();
  for (int32_t n = 1; n <= 5; ++n) show.on(addPicture(n));
  for (Picture& p : pictureList.pictures) updatePicture(p);
  struct Hook {
    static int drawAndClose(int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edge) {
      // As a script that quit, or a close seen: the scene is ending.
      screenState.sceneState = -1;
      kitRaiseAttention();
      return recordingKit().drawText(x, y, text, colour, font, edge);
    }
  };
  TextKit closing = textKit;
  closing.drawText = Hook::drawAndClose;
  const TextKitScope scope(closing);
  recorder().draws.clear();
  drawPictureLayer(0);
  ASSERT_FALSE(recorder().draws.empty());
  const size_t firstPicture = recorder().draws.size();
  screenState.sceneState = 1;
  recorder().draws.clear();
  drawPicture(pictureList.pictures[0], 1);
  EXPECT_EQ(recorder().draws.size(), firstPicture) << "only the first picture was drawn";
}

// One picture of a text long enough to hold a frame for seconds: a close
// stops its walk within a few thousand characters.
TEST_F(PictureTextKeepTest, ACloseStopsTheWalkOfALongText) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += longText();
  struct Hook {
    static int closeAtTheHundredth(std::string_view glyph, int32_t font) {
      if (++measuredGlyphs == 100) {
        keepTestClose();
        kitRaiseAttention();
      }
      return recordedWidth(glyph, font);
    }
  };
  struct Case {
    const char* what;
    void (*close)();
  } cases[] = {
      {"the scene ends", [] { screenState.sceneState = -1; }},
      {"the scripts stop for a close", [] { scriptsStopForClose = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pictureList = PictureList();
    Picture& p = addPicture(1);
    TextShowArguments show;
    show.text = text;
    show.on(p);
    updatePicture(p);
    keepTestClose = c.close;
    TextKit closing = textKit;
    closing.textWidth = Hook::closeAtTheHundredth;
    {
      const TextKitScope scope(closing);
      textWalkStopsForClose = pictureDrawingStopsForClose;
      measuredGlyphs = 0;
      drawPicture(p, 1);
      textWalkStopsForClose = nullptr;
    }
    scriptsStopForClose = false;
    screenState.sceneState = 1;
    kitClearAttention();
    EXPECT_LE(measuredGlyphs, 4096 + 100);
    EXPECT_EQ(p.textDrawing, nullptr) << "a walk cut short is not kept";
  }
}

}  // namespace
