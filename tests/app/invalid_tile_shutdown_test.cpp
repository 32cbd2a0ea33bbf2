// An invalid tile on the screen ends the program through its orderly
// shutdown: the report first, then "Game.ini" written and exit code 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/startup.h"
#include "core/error_report.h"
#include "player_run_fixture.h"
#include "world/map_scene.h"
#include "world/map_state.h"

namespace {

// This is a function-local static, so the hook lambda, which captures nothing, can still reach the
// lines.
std::vector<std::string>& reportedLines() {
  static std::vector<std::string> lines;
  return lines;
}

class InvalidTileShutdownTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    // Releases what startUp took and swallows a ProgramEnded thrown by that release; then the
    // catcher and hook are cleared and the stderr capture is ended, so the next test starts fresh.
    try {
      releaseForShutdown();
    } catch (const ProgramEnded&) {
    }
    setProgramEndCatcher(false);
    setErrorReportHook(nullptr);
    ::testing::internal::GetCapturedStderr();
    mapState = MapState();
    PlayerRunTest::TearDown();
  }
  KitScopedClock clock{manualClock_};
  MapScene scene_;
};

TEST_F(InvalidTileShutdownTest, TheReportIsFollowedByTheOrderlyEnd) {
  writeGame();
  resetProgramGlobals();
  setProgramEndCatcher(true);
  PlayerOptions options;
  options.gameFolder = folder_;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(startUp({}, options, scene_), 0);
  reportedLines().clear();
  setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
    reportedLines().insert(reportedLines().end(), {a, b, c});
  });

  MapData& map = mapState.mapData;
  map.header.width = 4;
  map.header.height = 3;
  resetLayers(map);
  // A single tile of -5 on layer 2 inside a 4 × 3 map makes drawing throw ProgramEnded with exit
  // code 1. This happens after three report lines, the third of which names -5, and "Game.ini"
  // then starts with Start=0.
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
