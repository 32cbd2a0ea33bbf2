// Screenshots: their names from the local time, and files holding exactly
// the frame that was on screen.

#include "app/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/function_keys.h"
#include "app/screenshot_key.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/image_codec.h"
#include "platform/input_devices.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_state.h"

namespace {

namespace fs = std::filesystem;

// Whole file as bytes; an empty vector when the file cannot be opened.
std::vector<uint8_t> capturedBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenCaptureTest : public ::testing::Test {
 protected:
  // Each process gets its own folder, and the game folder global points at it so a screenshot
  // lands there; a 64 x 48 screen keeps the compared frame small.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kova_capture_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    savedExe_ = exeFolder;
    exeFolder = folder_.string() + "/";
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    screenWidth = 64;
    screenHeight = 48;
    kitSetScreenMode(64, 48, 32, 60);
    kitSetDrawTarget(-2);
    kitClearDrawTarget();
    // A frame with something in it.
    kitSetBlendMode(0, 255);
    // Two overlapping boxes of different colours, the second reaching the right and bottom edges,
    // make a frame where a shift, a flip or a channel swap would change pixels.
    kitDrawBox(3, 4, 40, 30, kitMakeColor(200, 10, 90), 1);
    kitDrawBox(20, 10, 64, 48, kitMakeColor(5, 250, 17), 1);
    const KitPixels& back = kitBackBufferPixels();
    // Kept as the expected picture for every file the tests decode.
    frame_ = back.data;
  }
  void TearDown() override {
    fs::remove_all(folder_);
    exeFolder = savedExe_;
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
    // Screen mode and globals go back to 640 x 480 for later tests.
    kitSetScreenMode(640, 480, 32, 60);
  }
  // The file decodes to the frame kept at set-up, pixel for pixel.
  void expectFileHoldsTheFrame(const fs::path& path) {
    const std::vector<uint8_t> bytes = capturedBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    KitImage image;
    ASSERT_TRUE(kitDecodeImage(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    // A screenshot carries no alpha channel, only the frame's colours.
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_EQ(image.pixels, frame_);
  }

  fs::path folder_;
  KitPixelVector frame_;

 private:
  std::string savedExe_;
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

// Names follow ScreenShot_YYYY_MMDD_HH_MM_SS.png: 5 March 2026 14:07:09 gives
// ScreenShot_2026_0305_14_07_09.png, and the last case checks zero padding of every field.
TEST(ScreenshotNameTest, TheNameComesFromTheLocalTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* name;
  } const cases[] = {
      {2026, 3, 5, 14, 7, 9, "ScreenShot_2026_0305_14_07_09.png"},
      {1999, 12, 31, 23, 59, 58, "ScreenShot_1999_1231_23_59_58.png"},
      {2030, 1, 1, 0, 0, 0, "ScreenShot_2030_0101_00_00_00.png"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(screenshotFileName(t), c.name);
  }
}

TEST_F(ScreenCaptureTest, TheFileHoldsTheFrame) {
  const fs::path path = folder_ / "shot.png";
  ASSERT_TRUE(saveScreenPng(path.string(), 64, 48));
  expectFileHoldsTheFrame(path);
  // The back buffer is read even while a graph is the draw target, and
  // that target stays set.
  const int32_t graph = kitMakeDrawableGraph(16, 16, 0);
  ASSERT_EQ(kitSetDrawTarget(graph), 0);
  const fs::path second = folder_ / "second.png";
  ASSERT_TRUE(saveScreenPng(second.string(), 64, 48));
  EXPECT_EQ(kitGetDrawTarget(), graph);
  kitSetDrawTarget(-2);
  kitReleaseHandle(graph);
  expectFileHoldsTheFrame(second);
  // A zero width and a folder that does not exist both make the save fail rather than create
  // anything.
  EXPECT_FALSE(saveScreenPng((folder_ / "none.png").string(), 0, 48));
  EXPECT_FALSE(saveScreenPng((folder_ / "missing" / "x.png").string(), 64, 48));
}

TEST_F(ScreenCaptureTest, PrintScreenWritesIntoTheGameFolderAndWaitsForAKey) {
  // A held clock makes the expected name and the name takeScreenshot builds come from the same
  // second.
  KitManualClock clock(0);
  KitScopedClock scoped(clock);
  // The key wait after the screenshot is answered at once, so the call returns.
  kitSetWaitKeyHandler([] { return 1; });
  const std::string expectedName = screenshotFileNameAt(kitGetWallSeconds());
  screenState.titleBarMode = 1;
  const std::string path = takeScreenshot();
  kitSetWaitKeyHandler(nullptr);
  EXPECT_EQ(path, exeFolder + expectedName);
  expectFileHoldsTheFrame(path);
  // The title bar is left in mode -10 after the screenshot.
  EXPECT_EQ(screenState.titleBarMode, -10);
  // The notice was drawn over the frame after it was saved.
  EXPECT_NE(kitBackBufferPixels().data, frame_);
  screenState = ScreenState();
}

TEST_F(ScreenCaptureTest, ScreenshotsNeedTheSettingsTheGameAndAKey) {
  // The setting permits screenshots and the print key is held, yet no request is seen, because
  // without a window the game is never active; the globals are reset afterwards.
  gameBasicData = GameBasicData();
  gameBasicData.byteSettings[functionKeyPermission::screenshot] = 1;
  gameIniSettings = GameIniSettings();
  inputState = InputState();
  // Without a window the game is never active.
  inputState.printKeyHeld = 1;
  EXPECT_FALSE(screenshotRequested());
  inputState = InputState();
  gameBasicData = GameBasicData();
}

}  // namespace
