// The window-size key's decision from the scale, the usable desktop and
// the maximised flag.

#include "app/window_size_step.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSizeStepTest, EachPressGrowsByOneScaleUntilItNoLongerFits) {
  struct Case {
    const char* name;
    WindowSizeSituation situation;
    WindowSizeAction action;
    int scale;
  } const cases[] = {
      // 640 x 480 on a 1920 x 1040 work area: 2 fits (1286.4 x 964.8), 3
      // does not (1926.4 wide), so the next press maximises.
      {"scale 1 to 2", {true, 1.0, 1920, 1040, 640, 480, false}, WindowSizeAction::NextScale, 2},
      {"scale 2 maximises", {true, 2.0, 1920, 1040, 640, 480, false}, WindowSizeAction::Maximise, 1},
      {"maximised back to 1", {true, 2.0, 1920, 1040, 640, 480, true}, WindowSizeAction::RestoreScaleOne, 1},
      // A scale a hair below a whole number counts as that number.
      {"1.995 counts as 2", {true, 1.995, 1920, 1040, 640, 480, false}, WindowSizeAction::Maximise, 1},
      {"height decides", {true, 1.0, 4000, 960, 640, 480, false}, WindowSizeAction::Maximise, 1},
      {"exact fit of 2.01", {true, 1.0, 1287, 965, 640, 480, false}, WindowSizeAction::NextScale, 2},
      {"large desktop", {true, 3.0, 3840, 2160, 640, 480, false}, WindowSizeAction::NextScale, 4},
      {"no display measured", {true, 1.0, 0, 0, 640, 480, false}, WindowSizeAction::Maximise, 1},
      {"full screen", {false, 3.0, 3840, 2160, 640, 480, true}, WindowSizeAction::ScaleOneFullScreen, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSizeStep step = decideWindowSizeStep(c.situation);
    EXPECT_EQ(step.action, c.action);
    EXPECT_EQ(step.scale, c.scale);
  }
}

}  // namespace
