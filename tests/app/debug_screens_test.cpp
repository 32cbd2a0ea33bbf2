// The two debug screens in test play: closing the window while either
// waits ends the game; leaving gives the game its font size back.

#include <gtest/gtest.h>

#include "app/picture_list_screen.h"
#include "app/debug_screen_style.h"
#include "app/variable_list_layout.h"
#include "app/variable_list_screen.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

class DebugScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size globals are saved so TearDown gives back whatever the other tests had.
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    screenWidth = 320;
    screenHeight = 240;
    kitSetScreenMode(320, 240, 32, 60);
    ASSERT_EQ(kitInit(), 0);
    testPlay = 1;
    screenState = ScreenState();
    screenState.sceneState = 1;
    systemState = SystemState();
    // This is the game's font size, which leaving a screen must restore; each case sets 30 first
    // so that a restore can be seen.
    systemState.defaultFontSize = 17;
  }
  void TearDown() override {
    kitEnd();
    testPlay = 0;
    screenState = ScreenState();
    systemState = SystemState();
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
    kitSetScreenMode(640, 480, 32, 60);
  }

 private:
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(DebugScreensTest, ClosingTheWindowWhileAScreenWaitsEndsTheGame) {
  struct Case {
    const char* name;
    void (*open)();
  } const cases[] = {
      {"picture list", [] { showPictureListScreen(); }},
      {"variable list", [] { showVariableListScreen(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenState.sceneState = 1;
    kitSetDefaultFontSize(30);
    // The close is already requested, so each screen finds it at its first wait and returns with
    // sceneState -1.
    kitRequestClose();
    c.open();
    EXPECT_EQ(screenState.sceneState, -1);
    EXPECT_EQ(kitGetDefaultFontSize(), 17);
    kitIsCloseRequested(1);
  }
}

TEST_F(DebugScreensTest, EveryVariablePageStartsFromTheKeptScreen) {
  // The back buffer is filled near-white before the background is built, so that background holds
  // a known screen.
  kitSetDrawTarget(-2);
  kitSetBlendMode(0, 255);
  kitDrawBox(0, 0, 320, 240, kitMakeColor(250, 250, 250), 1);
  const DebugScreenBackground background;
  applyDebugScreenFont();
  VariableListPage empty;
  VariableListPage full;
  // Twenty rows of forty 'W's, 10 pixels apart, make the full page clearly differ from the empty
  // one.
  for (int row = 0; row < 20; ++row) full.texts.push_back({0, row * 10, false, std::string(40, 'W')});
  full.shown = 20;

  drawVariableListPage(background, empty, 20, false, false);
  const KitPixelVector emptyPage = kitBackBufferPixels().data;
  drawVariableListPage(background, full, 20, false, false);
  EXPECT_NE(kitBackBufferPixels().data, emptyPage);
  // The next page shows none of the texts of the one before.
  drawVariableListPage(background, empty, 20, false, false);
  EXPECT_EQ(kitBackBufferPixels().data, emptyPage);
  // applyDebugScreenFont changed the font size, so it is put back for the tests that follow.
  restoreGameFontSize();
}

}  // namespace
