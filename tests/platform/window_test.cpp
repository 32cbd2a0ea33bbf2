#include "platform/window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/system.h"

// The window runs headless in tests (SDL_VIDEODRIVER=dummy).
class HeadlessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    kitSetScreenMode(320, 240, 32, 60);
    kitSetWindowScale(1.0, -1.0);
    ASSERT_EQ(kitInit(), 0);
  }
  void TearDown() override { kitEnd(); }
};

TEST_F(HeadlessWindow, RunsUntilACloseRequest) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kitProcessMessages(), 0);
  EXPECT_EQ(kitIsCloseRequested(0), 0);
  kitRequestClose();
  EXPECT_EQ(kitProcessMessages(), -1);
  EXPECT_EQ(kitIsCloseRequested(0), 1);
  EXPECT_EQ(kitIsClosingWindow(), 1);
}

TEST_F(HeadlessWindow, SigtermBecomesACloseRequest) {
  EXPECT_EQ(kitProcessMessages(), 0);
  std::raise(SIGTERM);
  EXPECT_EQ(kitProcessMessages(), -1);
  EXPECT_EQ(kitIsCloseRequested(1), 1);
}

TEST_F(HeadlessWindow, PresentingCountsFramesWithoutADisplay) {
  std::vector<uint32_t> pixels(320 * 240, 0xFF336699u);
  int64_t before = kitPresentedFrameCount();
  kitPresentFrame(pixels.data(), 320, 240, 320, false);
  kitPresentFrame(pixels.data(), 320, 240, 320, true);
  EXPECT_EQ(kitPresentedFrameCount() - before, 2);
  EXPECT_NE(kitGetMainWindow(), 0u);
}

TEST_F(HeadlessWindow, ScaleSetsTheWindowSize) {
  kitSetWindowScale(2.0, -1.0);
  int w = 0, h = 0;
  kitGetWindowPixelSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_DOUBLE_EQ(kitGetWindowScale(), 2.0);
}

TEST_F(HeadlessWindow, MaximiseAndRestoreAreReportedAtOnce) {
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitMaximiseWindow(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  EXPECT_EQ(kitProcessMessages(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  EXPECT_EQ(kitRestoreWindow(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitRestoreWindow(), 0) << "restoring a normal window is no fault";
}

TEST_F(HeadlessWindow, TheUsableDesktopHasASize) {
  int w = 0, h = 0;
  EXPECT_EQ(kitGetUsableDesktopSize(&w, &h), 0);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(kitGetUsableDesktopSize(nullptr, nullptr), 0);
}

TEST(WindowSettings, MaximiseRestoreAndDesktopNeedAWindow) {
  int w = 7, h = 7;
  EXPECT_EQ(kitMaximiseWindow(), -1);
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitRestoreWindow(), -1);
  EXPECT_EQ(kitGetUsableDesktopSize(&w, &h), -1);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

TEST(WindowSettings, BadValuesAreRefused) {
  EXPECT_EQ(kitSetScreenMode(0, 480, 32, 60), -1);
  EXPECT_EQ(kitSetScreenMode(640, -1, 32, 60), -1);
  EXPECT_EQ(kitSetWindowScale(0.0, -1.0), -1);
  EXPECT_EQ(kitSelectDisplay(-1), -1);
}

TEST(SystemServices, LanguageFromLocale) {
  EXPECT_EQ(kitLanguageNameFromLocale("ja_JP.UTF-8"), "Japanese");
  EXPECT_EQ(kitLanguageNameFromLocale("en_US.UTF-8"), "English");
  EXPECT_EQ(kitLanguageNameFromLocale("C"), "English");
  EXPECT_EQ(kitLanguageNameFromLocale(""), "English");
}

TEST(SystemServices, MemoryAndDiskFigures) {
  KitMemoryStatus m = kitGetMemoryStatus();
  EXPECT_GT(m.totalPhysical, 0u);
  EXPECT_LE(m.availablePhysical, m.totalPhysical);
  EXPECT_GE(kitGetFreeDiskBytes("/"), 0);
  EXPECT_EQ(kitGetFreeDiskBytes("/no/such/folder/here"), -1);
}

TEST_F(HeadlessWindow, CursorClipTakesADesktopRectangleAndIsReleased) {
  int x = 0, y = 0;
  kitGetWindowPosition(&x, &y);
  const int32_t inside[4] = {x, y, x + 320, y + 240};
  EXPECT_EQ(kitClipCursor(inside), 0);
  const int32_t empty[4] = {x, y, x, y + 10};
  EXPECT_EQ(kitClipCursor(empty), -1);
  EXPECT_EQ(kitClipCursor(nullptr), 0);
}

TEST(WindowSettings, CursorClipNeedsAWindow) {
  const int32_t rect[4] = {0, 0, 10, 10};
  EXPECT_EQ(kitClipCursor(rect), -1);
}
