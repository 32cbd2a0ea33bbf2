// The test program run by hand, without the driver settings the test
// command makes and on a machine with no display, runs the player headless
// as the test command does: here it runs again with them taken away and
// only a test that starts the player selected.

#include <gtest/gtest.h>

#include <string>

#include "fresh_process.h"

namespace {

TEST(TestProgram, ARunByHandWithoutDriverSettingsRunsThePlayerHeadless) {
  const auto byHand = [](const std::string& setting) {
    for (const char* name : {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY=", "GTEST_"})
      if (setting.rfind(name, 0) == 0) return false;
    return true;
  };
  const FreshProcessEnd end =
      runTestProgramAgain({"--gtest_filter=PlayerRunTest.DemoGameRunsItsFramesAndEndsWithStartZero"}, byHand, {},
                          ::testing::TempDir() + "kova_test_program_by_hand", 120);
  ASSERT_FALSE(end.hung) << end.output;
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.output;
  EXPECT_NE(end.output.find("[  PASSED  ] 1 test."), std::string::npos) << end.output;
}

}  // namespace
