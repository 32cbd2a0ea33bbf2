// The map scene's whole frame, drawn by drawMapScene onto a 48 x 48 back
// buffer from solid-colour images: a 3 x 3 map of 16-pixel chips with draw
// priorities 0, 1 and 2 around the hero and an event, so the order of the
// lower pass, the rows between the characters and the upper pass shows in
// the pixels; the screen tone on tiles and characters; the sampling of the
// pictures under the characters; the windows and mask prepared for a new
// title pass.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "builder/database_writer.h"
#include "data/database_model.h"
#include "platform/draw_state.h"
#include "platform/mask_screen.h"
#include "state/whole_chip_tables.h"
#include "world/tile_draw_range.h"
#include "world/map_draw_links.h"
#include "world/map_scene.h"
#include "world/sprite_fixture.h"

namespace {

constexpr int kTs = 16;

// Chips of the tileset image, each one colour, and their draw priorities.
enum Chip { kFloor, kWithRows, kAbove, kLowOnTop, kLowMiddle, kChipCount };
constexpr std::array<int32_t, kChipCount> kChipAttributes = {0, 0x100, 0x10, 0, 0};
const std::array<uint32_t, kChipCount> kChipColours = {argb(40, 120, 40), argb(200, 200, 40), argb(40, 40, 220),
                                                        argb(220, 40, 200), argb(120, 80, 40)};
const uint32_t kHeroColour = argb(240, 120, 60);
const uint32_t kEventColour = argb(60, 220, 220);

uint32_t withoutAlpha(uint32_t c) { return c & 0xFFFFFFu; }

class MapSceneDrawTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    setScreen(48, 48);
    tileSize = kTs;
    gameBasicData.byteSettings[gameSetting::tileSizeSetting] = kTs;
    savedLinks_ = mapDrawLinks;
    mapDrawLinks.drawPictureLayer = nullptr;
    mapDrawLinks.maskScreenInUse = nullptr;

    folder_.png("chips.png", 8 * kTs, kTs,
                [](int x, int) { return x / kTs < kChipCount ? kChipColours[size_t(x / kTs)] : 0xFF000000u; });
    MapData& map = mapState.mapData;
    map = MapData();
    map.header.width = map.header.height = 3;
    resetLayers(map);
    mapState.baseImageName = "chips.png";
    mapState.tileAttributes.assign(32 + 8, 0);
    for (int c = 0; c < kChipCount; ++c) mapState.tileAttributes[size_t(32 + c)] = kChipAttributes[size_t(c)];
    mapState.mapId = 0;
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) put(0, x, y, kFloor);
    put(1, 1, 0, kWithRows);
    put(1, 2, 0, kAbove);
    put(1, 0, 1, kWithRows);
    put(2, 0, 1, kLowOnTop);  // low, yet on top of a chip drawn with the rows
    put(1, 1, 1, kLowMiddle);
    put(1, 2, 1, kWithRows);
    put(1, 0, 2, kAbove);
    put(1, 1, 2, kWithRows);

    // The hero stands on tile (1, 1), 48 x 32: it covers rows 0 and 1.
    folder_.png("hero$.png", 48, 32, kHeroColour);
    placeHero(2, 2);
    player.followers.clear();
    setCharacterGraphic(player, "hero$.png");
    // An event on tile (1, 2), 48 x 16: it covers row 2.
    folder_.png("ev$.png", 48, 16, kEventColour);
    Game_Event& event = addEvent({.id = 1, .x = 1, .y = 2, .graphic = "ev$.png"});
    setCharacterGraphic(event, "ev$.png");
    mapState.displayX = mapState.displayY = 0;
  }
  void TearDown() override {
    mapDrawLinks = savedLinks_;
    SpriteTest::TearDown();
  }

  void put(int layer, int x, int y, int32_t tile) {
    mapState.mapData.layers[size_t(layer)][size_t(x)][size_t(y)] = tile;
  }

  // One drawn frame of a scene made for the map as it is now.
  void drawScene() {
    MapScene scene;
    resetSceneSprites(scene);
    kitClearDrawTarget();
    drawMapScene(scene);
  }

  // What the rules give for the centre of each tile, row by row: the hero
  // is drawn over the lower pass and over the chips drawn with the rows of
  // the rows above its own; its own row's and later rows' chips drawn with
  // the rows, and everything of the upper pass, cover it; so for the event.
  static std::array<std::array<uint32_t, 3>, 3> expectedTiles() {
    const uint32_t hero = kHeroColour, event = kEventColour;
    return {{
        {hero, hero, kChipColours[kAbove]},
        {kChipColours[kLowOnTop], hero, kChipColours[kWithRows]},
        {kChipColours[kAbove], kChipColours[kWithRows], event},
    }};
  }

  MapDrawLinks savedLinks_;
};

TEST_F(MapSceneDrawTest, ThePassesAndTheRowsBetweenTheCharactersShowInThePixels) {
  drawScene();
  const auto expected = expectedTiles();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      for (int dy : {1, kTs / 2, kTs - 1})
        for (int dx : {1, kTs - 1}) {
          const int x = column * kTs + dx, y = row * kTs + dy;
          EXPECT_EQ(at(x, y), withoutAlpha(expected[size_t(row)][size_t(column)]))
              << "tile (" << column << ", " << row << ") at " << x << ", " << y;
        }
}

TEST_F(MapSceneDrawTest, TheWholeChipModeDrawsInTheSameOrder) {
  // Every chip an image of its own; the rows between the characters then
  // start above the screen, at the first row of the whole-chip range.
  systemState.tileGraphicsMode = 1;
  clearWholeChipImages();
  for (int c = 0; c < kChipCount; ++c) {
    const std::string name = "chip" + std::to_string(c) + ".png";
    folder_.png(name, kTs, kTs, kChipColours[size_t(c)]);
    setWholeChipImage(33 + c, WholeChipImage{name, 0, 0, 1, 1});
  }
  drawScene();
  EXPECT_LT(loadTileDrawRange().firstRow, -1);
  const auto expected = expectedTiles();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(at(column * kTs + 8, row * kTs + 8), withoutAlpha(expected[size_t(row)][size_t(column)]))
          << "tile (" << column << ", " << row << ")";
  clearWholeChipImages();
}

TEST_F(MapSceneDrawTest, TheScreenToneDarkensTilesAndCharactersAlike) {
  systemState.toneRed = -100;
  systemState.toneGreen = 30;  // above 0: that channel keeps its brightness
  systemState.toneBlue = -300;  // below -255: held at no light
  drawScene();
  const auto expected = expectedTiles();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const uint32_t c = expected[size_t(row)][size_t(column)];
      EXPECT_TRUE(pixelNear(column * kTs + 8, row * kTs + 8, red(c) * 155 / 255, green(c), 0))
          << "tile (" << column << ", " << row << ")";
    }

  // A tone above 0 in every channel leaves the map as it is.
  systemState.toneRed = systemState.toneGreen = systemState.toneBlue = 20;
  drawScene();
  EXPECT_EQ(at(8, 8), withoutAlpha(kHeroColour));
  EXPECT_EQ(at(40, 40), withoutAlpha(kEventColour));
  EXPECT_EQ(at(40, 8), withoutAlpha(kChipColours[kAbove]));
}

TEST_F(MapSceneDrawTest, PicturesUnderTheCharactersUseThePicturesSampling) {
  static std::vector<std::array<int, 2>> layersDrawn;
  layersDrawn.clear();
  mapDrawLinks.drawPictureLayer = [](int32_t layer) { layersDrawn.push_back({layer, kitDrawState().filter}); };
  for (const int smoothing : {0, 1}) {
    layersDrawn.clear();
    systemState.systemValue122 = smoothing;
    mapDrawLinks.pictureSampling = [] { return 1; };
    drawScene();
    const std::vector<std::array<int, 2>> expected = {{-2, 0}, {-1, 1}};
    EXPECT_EQ(layersDrawn, expected) << smoothing;

    layersDrawn.clear();
    mapDrawLinks.pictureSampling = [] { return 0; };
    drawScene();
    EXPECT_EQ(layersDrawn, (std::vector<std::array<int, 2>>{{-2, 0}, {-1, 0}})) << smoothing;
  }
  // The frame leaves the sampling at nearest.
  EXPECT_EQ(kitDrawState().filter, 0);
}

TEST_F(MapSceneDrawTest, ANewTitlePassLoadsTheWindowSkinsAndAnIdleMaskScreen) {
  systemDatabase = Database();
  systemDatabase.kind = kSystemDatabase;
  for (int t = 0; t < 10; ++t) addDatabaseType(systemDatabase, "t" + std::to_string(t), {"f"}, {1000}, {});
  addDatabaseType(systemDatabase, "windows", {"File", "Frames"}, {2000, 1000},
                  {{"cursor", {2}, {"Next.png"}}, {"window", {1}, {"Skin.png"}}, {"row", {1}, {"Row.png"}}});
  folder_.png("Next.png", 16, 32);
  folder_.png("Skin.png", 24, 24);
  folder_.png("Row.png", 24, 24);
  kitDeleteMaskScreen();

  MapScene scene;
  prepareSceneWindows(scene);
  EXPECT_TRUE(scene.messageWindow.cursorImageLoaded);
  EXPECT_EQ(scene.messageWindow.cursorFrameCount, 2);
  EXPECT_TRUE(scene.choiceWindow.windowSkinLoaded);
  EXPECT_TRUE(scene.choiceWindow.cursorSkinLoaded);
  // The mask screen is there, clear, and switched off.
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), 0);
  EXPECT_FALSE(kitMaskScreenActive());
  kitDeleteMaskScreen();
}

}  // namespace
