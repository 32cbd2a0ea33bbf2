// Character sprites over real image files: loading by layout with shadows
// and overlays, binding by kind and index, the checks that keep saved or
// scripted values from reaching outside the graphics, and the pixels of a
// body, a bush strip, flash and tint, opacity and zoom.

#include <gtest/gtest.h>

#include "i18n/translate.h"
#include "platform/graph.h"
#include "state/screen_state.h"
#include "world/character_sprite.h"
#include "world/sprite_fixture.h"

namespace {

class CharacterSpriteTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    makeMap({"..", ".."}, {{'B', 0x40}});
    placeHero(0, 0);  // drawn with its centre at x 16 and its feet at y 32
    player.followers.clear();
  }

  // The hero on a bush tile (attribute bit 0x40), as "hero$.png" of 32 x 32
  // in (240, 120, 60).
  void heroInBush() {
    makeMap({"B.", ".."}, {{'B', 0x40}});
    placeHero(0, 0);
    player.followers.clear();
    folder_.png("hero$.png", 32, 32, argb(240, 120, 60));
  }

  // A sheet of columns x 4 cells of w x h, each cell its own colour.
  void sheet(const std::string& name, int columns, int w, int h) {
    folder_.png(name, columns * w, 4 * h, [=](int x, int y) { return cellColour(x / w, y / h); });
  }
  static uint32_t cellColour(int column, int row) { return argb(40 + column * 20, 40 + row * 50, 200); }

  CharacterSprite drawnHero(const std::string& graphic) {
    setCharacterGraphic(player, graphic);
    CharacterSprite sprite(heroSprite());
    drawCharacterSprite(sprite, view());
    return sprite;
  }
};

TEST_F(CharacterSpriteTest, ASheetIsCutByItsLayoutAndTheCellFollowsDirectionAndPattern) {
  sheet("hero.png", 6, 16, 32);  // normal layout, three patterns, eight directions
  player.direction = 4;
  player.pattern = 2;
  CharacterSprite sprite = drawnHero("hero.png");
  EXPECT_EQ(sprite.columns, 6);
  EXPECT_EQ(sprite.cellWidth, 16);
  EXPECT_EQ(sprite.cellHeight, 32);
  EXPECT_EQ(player.cellWidth, 16);
  EXPECT_EQ(player.cellHeight, 32);
  EXPECT_EQ(sprite.cell, 9);
  EXPECT_EQ(player.sprite, &sprite);
  // The cell's colour stands from x 8 to 23 above the feet at y 32.
  EXPECT_EQ(at(8, 0), cellColour(2, 1) & 0xFFFFFF);
  EXPECT_EQ(at(23, 31), cellColour(2, 1) & 0xFFFFFF);
  EXPECT_EQ(at(7, 10), 0u);
  EXPECT_EQ(at(24, 10), 0u);

  // A fixed cell inside the sheet wins; one past it is ignored.
  kitClearDrawTarget();
  player.fixedCell = 24;
  drawCharacterSprite(sprite, view());
  EXPECT_EQ(at(10, 10), cellColour(5, 3) & 0xFFFFFF);
  player.fixedCell = 25;
  drawCharacterSprite(sprite, view());
  EXPECT_EQ(sprite.cell, 9);
}

TEST_F(CharacterSpriteTest, CellsOutsideTheGraphicDrawNothing) {
  sheet("hero.png", 6, 16, 32);
  struct Case {
    int16_t direction, pattern;
  };
  for (const Case c : {Case{0, 0}, Case{2, -3}, Case{8, 40}, Case{-7, 1}, Case{32767, 32767}}) {
    kitClearDrawTarget();
    player.direction = c.direction;
    player.pattern = c.pattern;
    CharacterSprite sprite = drawnHero("hero.png");
    for (int y = 0; y < 64; y += 4)
      for (int x = 0; x < 64; x += 4) ASSERT_EQ(at(x, y), 0u) << c.direction << " " << c.pattern;
  }
  // A tile graphic past the tileset image draws nothing either.
  folder_.png("tiles.png", 256, 32, argb(0, 255, 0));
  mapState.baseImageName = "tiles.png";
  setCharacterGraphic(player, "");
  player.tileGraphic = 8;  // one row of 8 chips: cells 1-8
  CharacterSprite tile(heroSprite());
  drawCharacterSprite(tile, view());
  EXPECT_EQ(at(16, 16), 0u);
  player.tileGraphic = 7;
  drawCharacterSprite(tile, view());
  EXPECT_EQ(at(16, 16), 0x00FF00u);
}

TEST_F(CharacterSpriteTest, SpritesFindTheirCharacterAgainAtEveryDraw) {
  folder_.png("ev$.png", 32, 32, argb(255, 0, 0));
  Game_Event& event = addEvent({1, 1, 0, 0, "ev$.png"});
  event.setCharacterPosition(2, 0, 1);
  setCharacterGraphic(event, "ev$.png");
  CharacterSprite sprite(eventSprite(0));
  drawCharacterSprite(sprite, view());
  EXPECT_EQ(at(48, 16), 0xFF0000u);
  EXPECT_EQ(mapState.events[0].sprite, &sprite);

  // The event vector rebuilt without it: the sprite draws nothing and
  // touches nothing.
  mapState.events.clear();
  kitClearDrawTarget();
  drawCharacterSprite(sprite, view());
  EXPECT_EQ(at(48, 16), 0u);
  for (SpriteBinding b : {followerSprite(0), followerSprite(-1), followerSprite(9), eventSprite(-1), SpriteBinding{}})
    EXPECT_EQ(boundCharacter(b), nullptr);

  // A sprite that goes away leaves no address behind in its character.
  setCharacterGraphic(addEvent({2, 1, 0, 0, "ev$.png"}), "ev$.png");
  {
    CharacterSprite shortLived(eventSprite(0));
    drawCharacterSprite(shortLived, view());
    EXPECT_EQ(mapState.events[0].sprite, &shortLived);
  }
  EXPECT_EQ(mapState.events[0].sprite, nullptr);
}

TEST_F(CharacterSpriteTest, NamesOutsideTheGameFolderLoadNothing) {
  folder_.png("hero$.png", 32, 32, argb(255, 0, 0));
  for (const std::string name : {"../hero$.png", "/tmp/hero$.png", "a/../../hero$.png"}) {
    reports().clear();
    kitClearDrawTarget();
    CharacterSprite sprite = drawnHero(name);
    EXPECT_EQ(sprite.graphic, -1) << name;
    EXPECT_EQ(at(16, 16), 0u) << name;
    // Reported once, as an image the game does not have.
    ASSERT_EQ(reports().size(), 1u) << name;
    EXPECT_EQ(reports()[0].line1, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません")) << name;
    EXPECT_TRUE(graphicRegistry.indexByName.empty()) << name;
  }
  // A sheet by such a name fails as a missing sheet does.
  reports().clear();
  CharacterSprite sheetSprite = drawnHero("../hero.png");
  EXPECT_EQ(sheetSprite.loadFailed, 1);
  // So does an overlay.
  sheet("base.png", 6, 16, 32);
  setCharacterGraphic(player, "base.png");
  setOverlayGraphic(player, "../base.png", 1);
  player.overlaysDirty = 1;
  CharacterSprite withOverlay(heroSprite());
  drawCharacterSprite(withOverlay, view());
  EXPECT_EQ(withOverlay.loadFailed, 1);
  ASSERT_EQ(reports().size(), 2u);
  for (const CaughtReport& report : reports())
    EXPECT_EQ(report.line1, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません"));
}

TEST_F(CharacterSpriteTest, OverlaysOfAnotherSizeAreReportedAndDropped) {
  sheet("base.png", 6, 16, 32);
  sheet("wide.png", 12, 16, 32);
  folder_.png("hat.png", 96, 128, [](int, int y) { return (y % 32) < 8 ? argb(0, 0, 255) : 0u; });
  setCharacterGraphic(player, "base.png");
  setOverlayGraphic(player, "hat.png", 1);
  setOverlayGraphic(player, "wide.png", 2);
  player.overlaysDirty = 1;
  player.direction = 2;
  player.pattern = 1;
  CharacterSprite sprite(heroSprite());
  drawCharacterSprite(sprite, view());
  ASSERT_EQ(sprite.overlays.size(), 2u);
  EXPECT_NE(sprite.overlays[0].graphic, -1);
  EXPECT_EQ(sprite.overlays[1].graphic, -1);
  EXPECT_EQ(sprite.overlays[1].name, "");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2, "wide.png");
  EXPECT_EQ(player.overlaysDirty, 0);
  // The hat covers the top 8 rows of the body's cell.
  EXPECT_EQ(at(16, 4), 0x0000FFu);
  EXPECT_EQ(at(16, 20), cellColour(1, 0) & 0xFFFFFF);
}

TEST_F(CharacterSpriteTest, ShadowsShrinkWithAltitudeAndNeedTheSetting) {
  folder_.png("body$.png", 32, 32, 0u);  // a transparent body leaves the shadow to be seen
  folder_.png("shadow.png", 6 * 32, 4 * 16, argb(0, 0, 255));
  setShadows({"shadow.png"});
  player.shadowNumber = {0};
  gameBasicData.byteSettings[5] = 1;
  player.altitude = 40;  // shrink x min(16 * 4 / 5, 10) = 10, y min(8, 5) = 5
  CharacterSprite sprite = drawnHero("body$.png");
  EXPECT_NE(sprite.shadowGraphic, -1);
  EXPECT_EQ(sprite.shadowHalfWidth, 16);
  EXPECT_EQ(sprite.shadowHeight, 16);
  // Feet at y 32 (the altitude lifts the body only): the shadow fills
  // x 10..21 and y 21..26.
  EXPECT_EQ(at(10, 21), 0x0000FFu);
  EXPECT_EQ(at(21, 26), 0x0000FFu);
  EXPECT_EQ(at(9, 24), 0u);
  EXPECT_EQ(at(22, 24), 0u);
  EXPECT_EQ(at(15, 20), 0u);
  EXPECT_EQ(at(15, 27), 0u);

  // Without the setting, or with number 255, or a number past the list, none.
  for (auto [setting, number] : {std::pair{0, 0}, std::pair{1, 255}, std::pair{1, 3}}) {
    releaseAllGraphics();
    reports().clear();
    kitClearDrawTarget();
    gameBasicData.byteSettings[5] = static_cast<int8_t>(setting);
    player.shadowNumber = {static_cast<uint8_t>(number)};
    CharacterSprite none = drawnHero("body$.png");
    EXPECT_EQ(none.shadowGraphic, -1) << setting << " " << number;
    EXPECT_EQ(at(15, 24), 0u);
    EXPECT_TRUE(reports().empty());
  }
}

TEST_F(CharacterSpriteTest, OpacityAndBlendDecideHowTheBodyMeetsTheScreen) {
  folder_.png("hero$.png", 32, 32, argb(200, 100, 40));
  struct Case {
    int16_t opacity, blend;
    int r, g, b;  // over a screen of (100, 100, 100)
  };
  const Case cases[] = {
      {255, 0, 200, 100, 40},
      {200, 0, 100 + 100 * 200 / 255, 100, 100 - 60 * 200 / 255},
      {255, 1, 255, 200, 140},
      {255, 2, 0, 0, 60},
      {255, 3, 100 * 200 / 255, 100 * 100 / 255, 100 * 40 / 255},
      {0, 0, 100, 100, 100},
      {-20, 1, 100, 100, 100},
      {255, 6, 200, 100, 40},  // no blend call: the mode in force (none) draws
  };
  for (const Case& c : cases) {
    fillScreen(0x646464);
    resetKit();
    player.opacity = c.opacity;
    player.blendMode = c.blend;
    CharacterSprite sprite = drawnHero("hero$.png");
    EXPECT_TRUE(pixelNear(16, 16, c.r, c.g, c.b)) << "opacity " << c.opacity << " blend " << c.blend;
  }
}

TEST_F(CharacterSpriteTest, InABushTheLowerHalfTileShowsAtAThirdOfTheOpacity) {
  heroInBush();
  struct Case {
    int16_t opacity, blend;
    int upper[3], lower[3];  // over black
  };
  const Case cases[] = {
      {255, 0, {240, 120, 60}, {240 * 85 / 255, 120 * 85 / 255, 60 * 85 / 255}},
      {200, 0, {240 * 200 / 255, 120 * 200 / 255, 60 * 200 / 255}, {240 * 66 / 255, 120 * 66 / 255, 60 * 66 / 255}},
      {255, 1, {240, 120, 60}, {240 * 85 / 255, 120 * 85 / 255, 60 * 85 / 255}},
  };
  for (const Case& c : cases) {
    kitClearDrawTarget();
    resetKit();
    player.opacity = c.opacity;
    player.blendMode = c.blend;
    CharacterSprite sprite = drawnHero("hero$.png");
    EXPECT_TRUE(pixelNear(16, 4, c.upper[0], c.upper[1], c.upper[2])) << c.opacity << " " << c.blend;
    EXPECT_TRUE(pixelNear(16, 15, c.upper[0], c.upper[1], c.upper[2])) << c.opacity << " " << c.blend;
    EXPECT_TRUE(pixelNear(16, 16, c.lower[0], c.lower[1], c.lower[2])) << c.opacity << " " << c.blend;
    EXPECT_TRUE(pixelNear(16, 31, c.lower[0], c.lower[1], c.lower[2])) << c.opacity << " " << c.blend;
  }
  // Blend 3 multiplies the upper part by alpha too: over white the colour
  // itself shows above and a third of the way below.
  fillScreen(0xFFFFFF);
  resetKit();
  player.opacity = 255;
  player.blendMode = 3;
  CharacterSprite sprite = drawnHero("hero$.png");
  EXPECT_TRUE(pixelNear(16, 8, 240, 120, 60));
  EXPECT_TRUE(pixelNear(16, 24, 255 - (255 - 240) * 85 / 255, 255 - 135 * 85 / 255, 255 - 195 * 85 / 255));

  // A jump or an altitude lifts the character out of the bush.
  kitClearDrawTarget();
  resetKit();
  player.blendMode = 0;
  player.altitude = 1;
  CharacterSprite lifted = drawnHero("hero$.png");
  EXPECT_TRUE(pixelNear(16, 30, 240, 120, 60));  // moved up a pixel, whole
}

TEST_F(CharacterSpriteTest, ScaledOrZoomedTheBushSplitsAtHalfATileOfTheDrawnSize) {
  heroInBush();
  struct Case {
    int32_t scale, zoom;
    int bottom, split;  // screen rows: the body ends at `bottom`, the strip starts at `split`
  };
  for (const Case c : {Case{1, 200, 64, 32}, Case{2, 100, 64, 32}, Case{1, 150, 48, 24}}) {
    setScreen(128, 128);
    screenScale = c.scale;
    mapState.zoomPercent = c.zoom;
    ASSERT_TRUE(LoadGraphic(1, 1, 0, "hero$.png"));
    const int graphs = kitGetGraphCount();
    CharacterSprite sprite = drawnHero("hero$.png");
    EXPECT_EQ(kitGetGraphCount(), graphs) << "the cut pieces are released";
    EXPECT_TRUE(pixelNear(8, 0, 240, 120, 60)) << c.scale << " " << c.zoom;
    EXPECT_TRUE(pixelNear(8, c.split - 1, 240, 120, 60)) << c.scale << " " << c.zoom;
    EXPECT_TRUE(pixelNear(8, c.split, 80, 40, 20)) << c.scale << " " << c.zoom;
    EXPECT_TRUE(pixelNear(8, c.bottom - 1, 80, 40, 20)) << c.scale << " " << c.zoom;
    EXPECT_EQ(at(8, c.bottom), 0u) << c.scale << " " << c.zoom;
  }
}

TEST_F(CharacterSpriteTest, FlashDarkensThenAddsAndTintJoinsIt) {
  folder_.png("hero$.png", 32, 32, argb(100, 100, 100));
  // Flash (200, 100, 0) at full weight: offsets (254, 0, -254). The body
  // is drawn with brightness (255, 255, 1), then added with (254, 0, 0).
  player.flashColor = 0xC86400;
  player.flashTimer = player.flashDuration = 10;
  CharacterSprite sprite = drawnHero("hero$.png");
  EXPECT_TRUE(pixelNear(16, 16, 100 + 100 * 254 / 255, 100, 0));

  // Tint (150, 100, 50) at half weight with the flash gone: offsets
  // (63, 0, -63): brightness (255, 255, 192), then (63, 0, 0) added.
  kitClearDrawTarget();
  resetKit();
  player.flashTimer = 0;
  player.tintColor = 0x966432;
  player.tintPeriod = 10;
  player.tintPhase = 5;
  drawCharacterSprite(sprite, view());
  EXPECT_TRUE(pixelNear(16, 16, 100 + 100 * 63 / 255, 100, 100 * 192 / 255));
  // After drawing, a darkening screen tone is in force again.
  systemState.toneRed = -55;
  systemState.toneGreen = -400;  // held to 0
  drawCharacterSprite(sprite, view());
  EXPECT_EQ(kitDrawState().red, 200);
  EXPECT_EQ(kitDrawState().green, 0);
  EXPECT_EQ(kitDrawState().blue, 255);
}

TEST_F(CharacterSpriteTest, ZoomScalesAboutItsCentreAndFarSpritesAreCulled) {
  folder_.png("hero$.png", 32, 32, argb(255, 0, 0));
  mapState.zoomPercent = 200;
  CharacterSprite sprite = drawnHero("hero$.png");
  // About (0, 0): centre 32, feet 64, 64 pixels wide and tall.
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(63, 63), 0xFF0000u);

  mapState.zoomPercent = 100;
  const int graphs = kitGetGraphCount();
  for (int32_t shake : {-200, 200}) {
    kitClearDrawTarget();
    mapState.shakeOffsetX = shake;
    drawCharacterSprite(sprite, view());
    EXPECT_EQ(kitGetGraphCount(), graphs);
    for (int y = 0; y < 64; y += 8)
      for (int x = 0; x < 64; x += 8) ASSERT_EQ(at(x, y), 0u) << shake;
  }
}

}  // namespace
