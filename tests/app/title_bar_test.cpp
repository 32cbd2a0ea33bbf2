// The per-frame title bar in its plain mode.

#include "app/title_bar.h"

#include <gtest/gtest.h>

#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "data/game_basic_data.h"
#include "i18n/language.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Fixture shared by every test here. It saves the language and testPlay globals and resets the
// game data, the ini settings, the screen and system states and the title bar's own state. Each
// test then starts in English with the game title "Quest" and the suffix " Plus". TearDown
// restores or resets the same things, so no test leaks into the next.
class TitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    savedTestPlay_ = testPlay;
    testPlay = 0;  // the timing title of test play is written every fifth frame
    gameBasicData = GameBasicData();
    gameBasicData.stringSettings[gameSetting::gameTitle] = "Quest";
    gameBasicData.stringSettings[gameSetting::titleSuffix] = " Plus";
    gameIniSettings = GameIniSettings();
    screenState = ScreenState();
    systemState = SystemState();
    resetTitleBar();
    // A known title that differs from every expected one, so a test can tell whether
    // updateTitleBar wrote.
    kitSetWindowTitle("before");
  }
  void TearDown() override {
    currentLanguage = savedLanguage_;
    testPlay = savedTestPlay_;
    gameBasicData = GameBasicData();
    gameIniSettings = GameIniSettings();
    screenState = ScreenState();
    systemState = SystemState();
    resetTitleBar();
  }

 private:
  // Values the fixture put back in TearDown; the defaults only matter if SetUp never ran.
  int savedLanguage_ = 1;
  uint8_t savedTestPlay_ = 0;
};

// Each case sets mode -10, which asks for the plain title, then checks the text and that the mode
// settles at 0. softMode 1 inserts "[Software Mode]" between the title and the key help.
// clipAllowed 1 appends the F9 mark, showing ON or OFF from clipOn.
TEST_F(TitleBarTest, PlainTitleShowsTheGameWithItsMarks) {
  struct Case {
    int softMode, clipAllowed, clipOn;
    const char* expected;
  } const cases[] = {
      {0, 0, 0, "Quest Plus      F4:Change Display / F8:Change Info"},
      {1, 0, 0, "Quest Plus   [Software Mode]   F4:Change Display / F8:Change Info"},
      {0, 1, 1, "Quest Plus      F4:Change Display / F8:Change Info / F9:Mouse Lock[ON]"},
      {1, 1, 0, "Quest Plus   [Software Mode]   F4:Change Display / F8:Change Info / F9:Mouse Lock[OFF]"},
      // Only a lock offered with exactly 1 counts.
      {0, 2, 1, "Quest Plus      F4:Change Display / F8:Change Info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    gameIniSettings.softModeFlag = c.softMode;
    screenState.cursorClipAllowed = c.clipAllowed;
    screenState.cursorClipOn = c.clipOn;
    // Set on every pass, because the previous case left the mode at 0 and an unchanged mode writes
    // nothing.
    screenState.titleBarMode = -10;
    updateTitleBar();
    EXPECT_EQ(kitGetWindowTitle(), c.expected);
    EXPECT_EQ(screenState.titleBarMode, 0);
  }
}

// The plain title is written on -10 or when mode 0 follows a different mode; a repeated 0 writes
// nothing. Mode 1 writes the information title, and -1 is left as it is with no write.
TEST_F(TitleBarTest, PlainTitleIsWrittenOncePerModeChange) {
  struct Step {
    int mode;
    bool written;
    int modeAfter;
  } const steps[] = {
      {-10, true, 0},  // asked for by the title/reset pass
      {0, false, 0},   // already shown
      {0, false, 0},
      {1, true, 1},    // the information title takes over
      {0, true, 0},    // back from another mode
      {-1, false, -1}, // F8 pressed while the title was still to be written
      {0, true, 0},
      {-10, true, 0},  // a loaded save asks again
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    // Overwriting the title before each step lets the check below tell whether this update wrote.
    kitSetWindowTitle("changed elsewhere");
    screenState.titleBarMode = steps[i].mode;
    updateTitleBar();
    EXPECT_EQ(kitGetWindowTitle() != "changed elsewhere", steps[i].written);
    EXPECT_EQ(screenState.titleBarMode, steps[i].modeAfter);
  }
}

// The clock starts at 5 s. Thirty updates 33.4 ms apart span 1002 ms, so the 31st update is past
// the one-second mark and stores 31, counting both ends. Twelve more updates 83.4 ms apart span
// 1000.8 ms, so the last of them closes the second window with 12.
TEST_F(TitleBarTest, DrawnFramesOfTheLastWholeSecondGoToSystemVariable32) {
  KitManualClock clock(5'000'000);
  KitScopedClock scoped(clock);
  // 30 drawn frames in the first second, then 12 in the next.
  for (int i = 0; i < 30; ++i) {
    updateTitleBar();
    // Stays 0 until a whole second has passed since the first counted frame.
    EXPECT_EQ(systemState.systemValue32, 0);
    clock.advanceUs(33'400);
  }
  updateTitleBar();  // the 31st frame closes the first second
  EXPECT_EQ(systemState.systemValue32, 31);
  for (int i = 0; i < 12; ++i) {
    clock.advanceUs(83'400);
    updateTitleBar();
  }
  EXPECT_EQ(systemState.systemValue32, 12);
}

}  // namespace

namespace {

// 240 updates 16.667 ms apart cover about 4 s at scale 2. Recording only changes of the title
// leaves one entry per shown text: 3, 2 and 1 seconds, then the plain title.
TEST_F(TitleBarTest, ScaleWarningCountsDownThenTheTitleReturns) {
  KitManualClock clock(9'000'000);
  KitScopedClock scoped(clock);
  screenState.titleBarMode = -10;
  updateTitleBar();
  // Taken before the scale changes, for comparison with the title after the countdown.
  const std::string plain = kitGetWindowTitle();
  kitSetWindowScale(2.0, -1.0);
  std::vector<std::string> titles;
  for (int frame = 0; frame < 240; ++frame) {
    updateTitleBar();
    if (titles.empty() || titles.back() != kitGetWindowTitle()) titles.push_back(kitGetWindowTitle());
    clock.advanceUs(16'667);
  }
  // Scale 1 again, so later tests start without a warning.
  kitSetWindowScale(1.0, -1.0);
  const std::string warning =
      "If the screen stops, press F4: Original size or F11: Full screen to continue playing.[ %d s ]";
  // Builds the expected warning by putting the number where "%d" stands in the template.
  auto warningFor = [&](int s) { return warning.substr(0, warning.find("%d")) + std::to_string(s) + " s ]"; };
  // At 0 seconds the plain title is written again in the same update.
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[0], warningFor(3));
  EXPECT_EQ(titles[1], warningFor(2));
  EXPECT_EQ(titles[2], warningFor(1));
  EXPECT_EQ(titles[3], plain);
}

// First half: a warning started at scale 2 is gone once the scale is back at 1. Second half:
// setting mode 1 while a warning shows replaces it with the information title.
TEST_F(TitleBarTest, BackToScaleOneShowsNoWarningAndF8CancelsOne) {
  KitManualClock clock(9'000'000);
  KitScopedClock scoped(clock);
  kitSetWindowScale(2.0, -1.0);
  updateTitleBar();
  kitSetWindowScale(1.0, -1.0);
  kitSetWindowTitle("plain");
  screenState.titleBarMode = 0;
  clock.advanceMs(20);
  updateTitleBar();
  EXPECT_EQ(kitGetWindowTitle().find("If the screen stops"), std::string::npos);

  kitSetWindowScale(3.0, -1.0);
  updateTitleBar();
  EXPECT_NE(kitGetWindowTitle().find("If the screen stops"), std::string::npos);
  screenState.titleBarMode = 1;  // F8
  clock.advanceMs(20);
  updateTitleBar();
  EXPECT_EQ(kitGetWindowTitle().rfind("[ScreenFPS", 0), 0u) << kitGetWindowTitle();
  kitSetWindowScale(1.0, -1.0);
}

// Frames come 20 ms apart, so 400 frames cover 8 s. The information title is rewritten only when
// one of its values changes.
TEST_F(TitleBarTest, InformationTitleIsWrittenOnlyOnChange) {
  KitManualClock clock(9'000'000);
  KitScopedClock scoped(clock);
  screenState.titleBarMode = 1;
  systemState.framesPerSecond = 60;
  auto countWrites = [&](int frames) {
    int writes = 0;
    for (int frame = 0; frame < frames; ++frame) {
      kitSetWindowTitle("unchanged");
      updateTitleBar();
      if (kitGetWindowTitle() != "unchanged") ++writes;
      clock.advanceUs(20'000);
    }
    return writes;
  };
  // Once for the new mode, then for the drawn rate of the first second (51
  // frames, both ends counted) and of the second one (50).
  EXPECT_EQ(countWrites(400), 3);
  // The drawn rate stays at 50, so a further 8 s writes nothing.
  EXPECT_EQ(countWrites(400), 0);
  // A new skip level changes the text, so the very next update writes it.
  systemState.frameSkipLevel = 2;
  updateTitleBar();
  EXPECT_NE(kitGetWindowTitle().find("Low Spec"), std::string::npos);
}

// A 1000-character title is written in full, followed by the suffix and the key help.
TEST_F(TitleBarTest, ALongGameTitleIsShownWhole) {
  const std::string title(1000, 'T');
  gameBasicData.stringSettings[gameSetting::gameTitle] = title;
  screenState.titleBarMode = -10;
  updateTitleBar();
  EXPECT_EQ(kitGetWindowTitle(), title + " Plus      F4:Change Display / F8:Change Info");
}

}  // namespace
