// The fixed keys of the player, each with the settings that allow it.

#include "app/function_keys.h"

#include <gtest/gtest.h>

#include "app/window_keys.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "pictures/picture_list.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/system_variables.h"

namespace {

// Every permission byte from windowSize through screenshot is set to 1, so each key is allowed
// until a test clears its byte; sceneState starts at 1 so that a return to the title shows as 0.
class FunctionKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameBasicData = GameBasicData();
    for (int b = functionKeyPermission::windowSize; b <= functionKeyPermission::screenshot; ++b)
      gameBasicData.byteSettings[static_cast<size_t>(b)] = 1;
    gameIniSettings = GameIniSettings();
    gameIniSettings.screenShotFlag = 0;  // no screenshot unless a test asks
    screenState = ScreenState();
    screenState.sceneState = 1;
    systemState = SystemState();
    inputState = InputState();
    pictureList = PictureList();
    testPlay = 0;
    titleReturnCause = 0;
  }
  void TearDown() override {
    gameBasicData = GameBasicData();
    gameIniSettings = GameIniSettings();
    screenState = ScreenState();
    systemState = SystemState();
    inputState = InputState();
    pictureList = PictureList();
    titleReturnCause = 0;
  }
  // One frame with exactly this key pushed.
  void press(uint8_t InputState::*key) {
    inputState = InputState();
    inputState.*key = 1;
    handleFunctionKeys();
    inputState = InputState();
  }
};

TEST_F(FunctionKeysTest, F5CyclesTheFrameSkipLevel) {
  struct Step {
    int32_t level;
    float drawRate;
  } const steps[] = {{1, 0.5f}, {2, 0.25f}, {0, 1.0f}, {1, 0.5f}};
  for (const Step& step : steps) {
    press(&InputState::f5Pushed);
    EXPECT_EQ(systemState.frameSkipLevel, step.level);
    EXPECT_EQ(gameIniSettings.frameSkip, step.level);
    EXPECT_FLOAT_EQ(systemState.drawRateFactor, step.drawRate);
  }
  // A level out of range from a script comes back into the cycle.
  systemState.frameSkipLevel = 7;
  // From 7 the press lands on 2, not 8, which is back inside the cycle.
  press(&InputState::f5Pushed);
  EXPECT_EQ(systemState.frameSkipLevel, 2);
}

TEST_F(FunctionKeysTest, F8CyclesTheTitleModeWithTheSignOfTheDividend) {
  // From -10 the first press gives -1, as (-10 + 1) % 2 does in C++, where the remainder takes the
  // dividend's sign; after that 0 and 1 alternate.
  screenState.titleBarMode = -10;
  const int32_t expected[] = {-1, 0, 1, 0, 1};
  for (int32_t mode : expected) {
    press(&InputState::f8Pushed);
    EXPECT_EQ(screenState.titleBarMode, mode);
  }
  screenState.titleBarMode = INT32_MAX;
  press(&InputState::f8Pushed);
  EXPECT_EQ(screenState.titleBarMode, 0);
}

TEST_F(FunctionKeysTest, TheGameSwitchesKeysOffByItsPermissionBytes) {
  // With the game's bytes for frame skip, title info and reset at 0, F5, F8 and F12 change
  // nothing.
  gameBasicData.byteSettings[functionKeyPermission::frameSkip] = 0;
  gameBasicData.byteSettings[functionKeyPermission::titleInfo] = 0;
  gameBasicData.byteSettings[functionKeyPermission::reset] = 0;
  screenState.titleBarMode = 0;
  press(&InputState::f5Pushed);
  press(&InputState::f8Pushed);
  press(&InputState::f12Pushed);
  EXPECT_EQ(systemState.frameSkipLevel, 0);
  EXPECT_EQ(screenState.titleBarMode, 0);
  EXPECT_EQ(screenState.sceneState, 1);
  // The player's own setting switches the reset off too.
  gameBasicData.byteSettings[functionKeyPermission::reset] = 1;
  gameIniSettings.f12Reset = 0;
  press(&InputState::f12Pushed);
  EXPECT_EQ(screenState.sceneState, 1);
}

TEST_F(FunctionKeysTest, F12ReturnsToTheTitleWithThePicturesGone) {
  // A listed picture lets the test check that F12 empties the list as well as setting the scene to
  // 0, marking the state replaced and recording cause 1.
  Picture picture;
  picture.number = 5;
  pictureList.pictures.push_back(picture);
  press(&InputState::f12Pushed);
  EXPECT_EQ(screenState.sceneState, 0);
  EXPECT_EQ(screenState.stateReplaced, 1);
  EXPECT_EQ(titleReturnCause, 1);
  EXPECT_TRUE(pictureList.pictures.empty());
}

TEST_F(FunctionKeysTest, F9TogglesTheCursorLockWhenOffered) {
  screenState.cursorClipAllowed = 1;
  screenState.cursorClipOn = 1;
  screenState.titleBarMode = 1;
  // Each allowed press flips the lock and sets the title mode to -10; with cursorClipAllowed at 0,
  // neither the lock nor the mode changes.
  press(&InputState::f9Pushed);
  EXPECT_EQ(screenState.cursorClipOn, 0);
  EXPECT_EQ(screenState.titleBarMode, -10);
  press(&InputState::f9Pushed);
  EXPECT_EQ(screenState.cursorClipOn, 1);
  screenState.cursorClipAllowed = 0;
  screenState.titleBarMode = 1;
  press(&InputState::f9Pushed);
  EXPECT_EQ(screenState.cursorClipOn, 1);
  EXPECT_EQ(screenState.titleBarMode, 1);
}

TEST_F(FunctionKeysTest, TheWindowsKeyRestoresAFullScreenWindowOnceActive) {
  restoreAfterWindowsKey = 0;
  // With windowModeFlag at 0, the Windows key sets restoreAfterWindowsKey to 1.
  gameIniSettings.windowModeFlag = 0;
  press(&InputState::windowsKeyPushed);
  EXPECT_EQ(restoreAfterWindowsKey, 1);
  // Without the kit the window is never active: the restore waits.
  press(&InputState::f2Pushed);
  EXPECT_EQ(restoreAfterWindowsKey, 1);
  // restoreAfterWindowsKey is a global that the fixture does not reset, so it is cleared here for
  // later tests.
  restoreAfterWindowsKey = 0;
}

// With a headless window: the size key and the full-screen key.
class WindowKeysTest : public FunctionKeysTest {
 protected:
  // Keeps the global screen size, sets 640 × 480 and starts the headless kit; TearDown ends the
  // kit, puts back the scale and style set here, then restores the saved size.
  void SetUp() override {
    FunctionKeysTest::SetUp();
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    screenWidth = 640;
    screenHeight = 480;
    kitSetScreenMode(640, 480, 32, 60);
    kitSetWindowScale(1.0, -1.0);
    kitSetWindowStyle(7);
    ASSERT_EQ(kitInit(), 0);
  }
  void TearDown() override {
    kitEnd();
    kitSetWindowScale(1.0, -1.0);
    kitSetWindowStyle(7);
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
    FunctionKeysTest::TearDown();
  }

 private:
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(WindowKeysTest, F4GrowsWhileTheScaleFitsThenMaximisesThenReturns) {
  int width = 0, height = 0;
  ASSERT_EQ(kitGetUsableDesktopSize(&width, &height), 0);
  // This is the largest whole scale whose window, 1% larger, still fits the usable desktop. For
  // 1920 × 1080, min(1920 / 646.4, 1080 / 484.8) = min(2.97, 2.23) gives 2, so one F4 press grows
  // the window and the next one maximises it.
  const int fitting = static_cast<int>(std::min(width / (640 * 1.01), height / (480 * 1.01)));
  for (int scale = 2; scale <= fitting; ++scale) {
    press(&InputState::f4Pushed);
    EXPECT_DOUBLE_EQ(kitGetWindowScale(), scale);
    EXPECT_EQ(kitIsWindowMaximised(), 0);
  }
  press(&InputState::f4Pushed);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  press(&InputState::f4Pushed);
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_DOUBLE_EQ(kitGetWindowScale(), 1.0);
}

TEST_F(WindowKeysTest, F11TogglesOutsideTestPlayAndNeedsShiftInTestPlay) {
  press(&InputState::f11Pushed);
  // Outside test play, F11 maximises the window and sets windowModeFlag to 1; a second press
  // unmaximises it.
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  EXPECT_EQ(gameIniSettings.windowModeFlag, 1);
  press(&InputState::f11Pushed);
  EXPECT_EQ(kitIsWindowMaximised(), 0);

  // The game switched F11 off: nothing happens outside test play.
  gameBasicData.byteSettings[functionKeyPermission::fullScreen] = 0;
  press(&InputState::f11Pushed);
  EXPECT_EQ(kitIsWindowMaximised(), 0);

  // In test play the game's switch does not count, Shift does.
  testPlay = 1;
  // Input is set by hand because press sets only one key, and here F11 needs Shift held as well.
  inputState = InputState();
  inputState.f11Pushed = 1;
  inputState.shiftHeld = 1;
  handleFunctionKeys();
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  testPlay = 0;
}

}  // namespace
