// Each frame starts from a black screen: whatever the frame before left
// there never shows through where the map leaves the screen uncovered (a
// transparent chip, a map smaller than the screen, a shake, a zoom out).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/frame_body.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/title_pass.h"
#include "builder/demo_tiles.h"
#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "platform/blend.h"
#include "platform/pixels.h"
#include "player_run_fixture.h"
#include "world/map_scene.h"
#include "world/map_state.h"

namespace {

// Not a colour of the demo's: a pixel of it left after a frame is stale.
constexpr uint32_t kLeftOver = 0xFF123457u;

struct ScreenCount {
  int leftOver = 0;
  int black = 0;
};

ScreenCount countScreen() {
  KitView v;
  EXPECT_TRUE(kitGraphView(-2, v));
  ScreenCount n;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      n.leftOver += v.row(y)[x] == kLeftOver;
      n.black += v.row(y)[x] == 0xFF000000u;
    }
  return n;
}

void fillScreenWithLeftOvers() {
  KitView v;
  ASSERT_TRUE(kitGraphView(-2, v));
  for (int y = 0; y < v.height; ++y) std::fill(v.row(y), v.row(y) + v.width, kLeftOver);
}

class FrameClearTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    setProgramEndCatcher(false);
    kitSetDrawThreads(0);
    PlayerRunTest::TearDown();
  }
  // Started, drawn once, changed, then drawn over left-overs; whether any
  // of those frames left black pixels.
  bool framesAfter(const std::function<void()>& change) {
    MapScene scene;
    startInProcess(scene);
    titleResetPass(scene);
    scene.timing.drawFlag = 1;
    updateAndDrawFrame(scene);
    change();
    bool sawBlack = false;
    for (int frame = 0; frame < 6; ++frame) {
      fillScreenWithLeftOvers();
      updateAndDrawFrame(scene);
      const ScreenCount n = countScreen();
      EXPECT_EQ(n.leftOver, 0) << "frame " << frame;
      sawBlack |= n.black > 0;
    }
    endInProcess();
    return sawBlack;
  }
  KitScopedClock clock{manualClock_};
};

TEST_F(FrameClearTest, NothingOfTheFrameBeforeShows) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool uncovered;  // some of the screen is left black
  };
  const Case cases[] = {
      {"the whole map", [] {}, false},
      {"a transparent chip on the lowest layer",
       [] { mapState.mapData.layers[0][1][1] = kDemoFlowerChip; }, true},
      {"a map smaller than the screen",
       [] {
         mapState.mapData.header.width = 5;
         mapState.mapData.header.height = 4;
       },
       true},
      {"a shake",
       [] {
         mapState.shakeStrengthX = 9;
         mapState.shakeSpeedX = 9;
         mapState.shakeDurationX = 600;
         mapState.shakeStrengthY = 7;
         mapState.shakeSpeedY = 5;
         mapState.shakeDurationY = 600;
         mapState.shakeSignX = mapState.shakeSignY = 1;
       },
       true},
      {"a zoom out", [] { mapState.zoomTarget = 50; }, true},
  };
  for (int threads : {1, 3})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
      writeGame();
      kitSetDrawThreads(threads);
      EXPECT_EQ(framesAfter(c.change), c.uncovered);
    }
}

}  // namespace
