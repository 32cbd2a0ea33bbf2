// The map's own frame: scrolling, shaking, the zoom tween and the frame
// counter.

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

// Every test here runs on a 40 x 15 map, so 40 tiles set the right edge and the loop width used
// below.
class MapUpdateTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(15, std::string(40, '.')));
  }
};

TEST_F(MapUpdateTest, ScrollsStopAtTheMapAndFinish) {
  // A distance of -320 at speed 2 gives 8 a frame, so 320 / 8 = 40 updates. The origin starts at
  // only 160, reaches 0 first and is held there.
  mapState.displayX = 160;
  mapState.startMapScroll(-320, 0, 2);
  EXPECT_EQ(mapState.scrollSpeedX, 8);
  int frames = 0;
  while (mapState.scrollLeftX > 0 && frames < 100) {
    mapState.updateMap();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(mapState.displayX, 0) << "stopped at the edge while the distance ran down";

  // The speeds split in the ratio of the distances: at speed 3, 300 : 400 gives 9 and 12.
  mapState.startMapScroll(300, 400, 3);
  EXPECT_EQ(mapState.scrollSpeedX, 9);
  EXPECT_EQ(mapState.scrollSpeedY, 12);
  mapState.startMapScroll(640, 0, 8);
  mapState.updateMap();
  EXPECT_EQ(mapState.scrollLeftX, 0) << "speed 8 ends in one frame";
  mapState.startMapScroll(0, 0, 3);
  EXPECT_EQ(mapState.scrollLeftX, 0);
  EXPECT_EQ(mapState.scrollLeftY, 0) << "a scroll by nothing is finished";
  // The most negative distances with a speed past 8 must still give a positive step, and an update
  // runs on them.
  mapState.startMapScroll(INT32_MIN, INT32_MIN, 40);
  EXPECT_GT(mapState.scrollSpeedX, 0);
  mapState.updateMap();
}

TEST_F(MapUpdateTest, LoopingScrollsWrapLeftAndRunPastTheRight) {
  // On a looping map, 8 left of origin 0 wraps to 40 x 32 x 4 - 8 = 5112.
  mapState.loopX = 1;
  mapState.startMapScroll(-8, 0, 2);
  mapState.updateMap();
  EXPECT_EQ(mapState.displayX, 40 * 32 * 4 - 8);
  mapState.startMapScroll(100000, 0, 8);
  mapState.updateMap();
  EXPECT_GT(mapState.displayX, 40 * 32 * 4) << "the hero's wrap brings it back";
}

TEST_F(MapUpdateTest, ShakesEndOrRunForever) {
  // A duration of 100000 stays unchanged over 500 updates, so this shake never ends. From a
  // duration of 1, the shake must settle and leave no offset.
  mapState.shakeStrengthX = 5;
  mapState.shakeSpeedX = 3;
  mapState.shakeSignX = 1;
  mapState.shakeDurationX = 100000;
  for (int i = 0; i < 500; ++i) mapState.updateMap();
  EXPECT_EQ(mapState.shakeDurationX, 100000);
  EXPECT_NE(mapState.shakeValueX, 0);
  mapState.shakeDurationX = 1;
  int frames = 0;
  while (mapState.shakeValueX != 0 && frames < 1000) {
    mapState.updateMap();
    ++frames;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(mapState.shakeOffsetX, 0);
}

TEST_F(MapUpdateTest, FrameCounterWrapsAndZoomTweens) {
  // 2,399,999 is the last count before the wrap to 0. The zoom from 100 to 200 over 4 frames shows
  // 100 + 100 / 4 = 125 after one update.
  mapState.frameCounter = 2'399'999;
  mapState.updateMap();
  EXPECT_EQ(mapState.frameCounter, 0);
  mapState.zoomTarget = 200;
  mapState.zoomStart = 100;
  mapState.zoomDuration = 4;
  mapState.zoomTimer = 4;
  mapState.updateMap();
  EXPECT_EQ(mapState.zoomPercent, 125);
  mapState.zoomDuration = 0;
  mapState.zoomTimer = 3;
  mapState.updateMap();
  EXPECT_EQ(mapState.zoomPercent, 200) << "a tween of no length shows its target";
}

}  // namespace
