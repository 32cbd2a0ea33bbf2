// The demo's map on the screen, and an invalid tile on it ending the
// program through its orderly shutdown: the report first, then "Game.ini"
// written and exit code 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/frame_body.h"
#include "app/startup.h"
#include "app/title_pass.h"
#include "builder/demo_tiles.h"
#include "platform/pixels.h"
#include "state/screen_state.h"
#include "core/error_report.h"
#include "player_run_fixture.h"
#include "world/map_scene.h"
#include "world/map_state.h"

namespace {

std::vector<std::string>& reportedLines() {
  static std::vector<std::string> lines;
  return lines;
}

class DemoMapDrawTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    endInProcess();
    setErrorReportHook(nullptr);
    PlayerRunTest::TearDown();
  }
  void startGame() {
    startInProcess(scene_);
    reportedLines().clear();
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      reportedLines().insert(reportedLines().end(), {a, b, c});
    });
  }
  KitScopedClock clock{manualClock_};
  MapScene scene_;
};

TEST_F(DemoMapDrawTest, TheDemoShowsItsMap) {
  writeGame();
  startGame();
  titleResetPass(scene_);
  scene_.timing.drawFlag = 1;
  updateAndDrawFrame(scene_);
  updateAndDrawFrame(scene_);
  ASSERT_EQ(mapState.baseImageName, kDemoBaseImage);
  EXPECT_TRUE(reportedLines().empty());
  // The map fills the screen from its corner: grass at the top left, the
  // road down column 8, water in the pond at (14, 2).
  EXPECT_EQ(kitGetGraphPixel(-2, 1, 1), 0xFF4CA242u);
  EXPECT_EQ(kitGetGraphPixel(-2, 8 * kDemoTileSize + 2, 1 * kDemoTileSize + 2), 0xFFC8A46Au);
  const uint32_t water = kitGetGraphPixel(-2, 14 * kDemoTileSize + 5, 2 * kDemoTileSize + 5);
  EXPECT_TRUE(water == 0xFF2E6CC0u || water == 0xFF5AA0E8u) << std::hex << water;

  // A chip setting asks for the tileset again; the frame takes it.
  mapState.tileAttributes[32 + kDemoGrassChip] = 0x10;
  screenState.tilesetRefreshRequest = 1;
  updateAndDrawFrame(scene_);
  EXPECT_EQ(screenState.tilesetRefreshRequest, 0);
  uint8_t priority = 0;
  ASSERT_TRUE(drawPriorityAt(scene_.renderer, 32 + kDemoGrassChip, priority));
  EXPECT_EQ(priority, 2);
}

TEST_F(DemoMapDrawTest, TheReportIsFollowedByTheOrderlyEnd) {
  writeGame();
  startGame();
  setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
    reportedLines().insert(reportedLines().end(), {a, b, c});
  });

  MapData& map = mapState.mapData;
  map.header.width = 4;
  map.header.height = 3;
  resetLayers(map);
  map.layers[2][1][1] = -5;
  int exitCode = -1;
  try {
    drawMapScene(scene_);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(reportedLines().size(), 3u);
  EXPECT_NE(reportedLines()[2].find("-5"), std::string::npos);
  EXPECT_EQ(readIni().rfind("Start=0\r\n", 0), 0u);
}

}  // namespace
