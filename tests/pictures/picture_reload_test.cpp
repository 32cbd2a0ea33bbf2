// Picture images after a graphics loss (mode 0) or a screen-mode change
// (mode 1): every picture draws what it drew before, the captures are made
// again from their soft images and shown by every picture that showed
// them, and no picture is left on a released handle.

#include "pictures/picture_reload.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/screen_geometry.h"
#include "pictures/picture_filter.h"
#include "pictures/picture_test_support.h"
#include "platform/capture.h"
#include "platform/draw_state.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"
#include "platform/pixels.h"
#include "platform/window.h"

namespace {

uint32_t reloadSample(int x, int y) { return 0xFF000000u | uint32_t(30 * x) << 16 | uint32_t(60 * y) << 8 | 77u; }

class PictureReloadTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    saved_ = {screenWidth, screenHeight};
    screenWidth = 8;
    screenHeight = 4;
    kitSetScreenMode(8, 4, 32, 60);
    kitSetDrawTarget(-2);
    folder_.png("a.png", 8, 4, reloadSample);
    dropCaptures();
  }
  void TearDown() override {
    dropCaptures();
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    PictureTest::TearDown();
  }
  static void dropCaptures() {
    for (int32_t* graph : {&systemState.mapCapture, &systemState.screenCapture}) {
      if (*graph != -1) kitReleaseHandle(*graph);
      *graph = -1;
    }
    systemState.mapCaptureImage.release();
    systemState.screenCaptureImage.release();
  }
  static void fillScreen(uint32_t argb) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) kitSetGraphPixel(-2, x, y, argb);
  }
  // What each picture draws: the pixels of every cell it holds.
  static std::vector<std::vector<uint32_t>> drawnPixels() {
    std::vector<std::vector<uint32_t>> all;
    for (const Picture& p : pictureList.pictures) {
      std::vector<uint32_t> pixels;
      for (int32_t cell : p.cellHandles) {
        int w = 0, h = 0;
        kitGetGraphSize(cell, &w, &h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) pixels.push_back(kitGetGraphPixel(cell, x, y));
      }
      all.push_back(pixels);
    }
    return all;
  }
  static bool live(int32_t handle) { return kitHandleTypeOf(handle) != KitHandleType::Count; }
  // Every handle a picture or cache row holds is live.
  static ::testing::AssertionResult noStaleHandles() {
    for (const Picture& p : pictureList.pictures) {
      if (p.graphHandle == 0) continue;  // a movie picture made without its clip
      if (!live(p.graphHandle)) return ::testing::AssertionFailure() << "picture " << p.number << " graph";
      for (int32_t cell : p.cellHandles)
        if (!live(cell)) return ::testing::AssertionFailure() << "picture " << p.number << " cell";
      if (p.filterCopyHandle != -1 && !live(p.originalGraphHandle))
        return ::testing::AssertionFailure() << "picture " << p.number << " original";
    }
    for (size_t row = 0; row < pictureImageCache.rowCount(); ++row) {
      if (!live(pictureImageCache.graph[row])) return ::testing::AssertionFailure() << "row " << row;
      for (int32_t cell : pictureImageCache.cells[row])
        if (!live(cell)) return ::testing::AssertionFailure() << "row " << row << " cell";
    }
    return ::testing::AssertionSuccess();
  }
  // Pictures of a file (whole and cut in two), a filtered one and one of
  // the map capture.
  void showEveryKind() {
    fillScreen(0xFF102030u);
    ASSERT_EQ(systemState.captureScreen(1), 1);
    Picture& whole = addPicture(1);
    whole.shapeKind = -1;
    ASSERT_TRUE(show(whole, "a.png"));
    ASSERT_TRUE(show(addPicture(2), "a.png", 2, 1));
    Picture& filtered = addPicture(3);
    ASSERT_TRUE(show(filtered, "a.png"));
    addPictureFilter(filtered, {kFilterHsb, 90, 0, 0});
    ASSERT_TRUE(show(addPicture(4), "<MAP_SCREENSHOT>"));
    Picture& filteredCapture = addPicture(5);
    ASSERT_TRUE(show(filteredCapture, "<MAP_SCREENSHOT>"));
    addPictureFilter(filteredCapture, {kFilterInvert});
    Picture& movie = addPicture(6);
    movie.videoPosition = 120;
  }

  std::array<int32_t, 2> saved_{};
};

TEST_F(PictureReloadTest, BothModesKeepEveryPictureDrawingTheSame) {
  showEveryKind();
  pictureList.pictures.pop_back();  // the movie has no image
  for (int32_t mode : {0, 1}) {
    const auto before = drawnPixels();
    const int32_t fileGraph = pictureNumbered(1).graphHandle;
    const std::vector<int32_t> fileCells = pictureNumbered(2).cellHandles;
    const int graphs = kitGetGraphCount();
    reloadPictureGraphics(mode);
    EXPECT_EQ(drawnPixels(), before) << "mode " << mode;
    EXPECT_EQ(pictureNumbered(1).graphHandle, fileGraph) << "files are refilled in place, mode " << mode;
    EXPECT_EQ(pictureNumbered(2).cellHandles, fileCells) << "mode " << mode;
    EXPECT_EQ(pictureNumbered(3).filters.size(), 1u);
    EXPECT_NE(pictureNumbered(3).filterCopyHandle, -1);
    EXPECT_TRUE(noStaleHandles()) << "mode " << mode;
    EXPECT_EQ(kitGetGraphCount(), graphs) << "every replaced handle released once, mode " << mode;
  }
}

TEST_F(PictureReloadTest, CapturePicturesShowTheCaptureMadeAgain) {
  showEveryKind();
  const int32_t oldCapture = systemState.mapCapture;
  const int32_t oldCopy = pictureNumbered(5).filterCopyHandle;
  // The soft image is what survives a loss; a graph made from it now
  // shows what it holds.
  fillScreen(0xFF405060u);
  kitCopyScreenToSoftImage(0, 0, 8, 4, systemState.mapCaptureImage.get());

  reloadPictureGraphics(0);
  const int32_t newCapture = systemState.mapCapture;
  EXPECT_NE(newCapture, oldCapture);
  EXPECT_FALSE(live(oldCapture));
  EXPECT_FALSE(live(oldCopy));
  const Picture& shown = pictureNumbered(4);
  EXPECT_EQ(shown.graphHandle, newCapture);
  ASSERT_EQ(shown.cellHandles.size(), 1u);
  EXPECT_EQ(kitGetGraphPixel(shown.cellHandles[0], 3, 2), 0xFF405060u);
  const Picture& filtered = pictureNumbered(5);
  EXPECT_EQ(filtered.originalGraphHandle, newCapture);
  EXPECT_EQ(kitGetGraphPixel(filtered.cellHandles[0], 3, 2), 0xFFBFAF9Fu) << "the new capture, inverted";
  const int32_t row = pictureImageCache.findRow("<MAP_SCREENSHOT>", 1, 1);
  ASSERT_GE(row, 0);
  EXPECT_EQ(pictureImageCache.graph[static_cast<size_t>(row)], newCapture);
  EXPECT_EQ(pictureImageCache.cells[static_cast<size_t>(row)], shown.cellHandles);
  EXPECT_TRUE(noStaleHandles());
  EXPECT_EQ(pictureNumbered(6).videoReapply, 1) << "movies put their state back at the next update";
  EXPECT_EQ(pictureNumbered(1).videoReapply, 0);

  // A later second reload changes the handles again and leaves none behind.
  reloadPictureGraphics(1);
  EXPECT_FALSE(live(newCapture));
  EXPECT_TRUE(noStaleHandles());
}

TEST_F(PictureReloadTest, ImagesAreReadAgainFromTheirFiles) {
  Picture& p = addPicture(1);
  ASSERT_TRUE(show(p, "a.png", 2, 1));
  const std::vector<int32_t> cells = p.cellHandles;
  folder_.png("a.png", 8, 4, 0xFF00FF00u);
  reloadPictureGraphics(1);
  EXPECT_EQ(pictureNumbered(1).cellHandles, cells);
  EXPECT_EQ(kitGetGraphPixel(cells[1], 0, 0), 0xFF00FF00u);
  // A file that is gone leaves the image as it was.
  folder_.remove("a.png");
  reloadPictureGraphics(0);
  EXPECT_EQ(kitGetGraphPixel(cells[1], 0, 0), 0xFF00FF00u);
}

TEST_F(PictureReloadTest, TheMaskScreenIsRebuiltLast) {
  maskScreen = MaskScreen();
  fillMaskScreen(1);
  kitFillMaskScreen(0);  // as if the device had lost it
  reloadPictureGraphics(0);
  EXPECT_EQ(kitGetMaskScreenByte(2, 2), 255) << "the recorded fill is replayed";
  maskScreen = MaskScreen();
  kitDeleteMaskScreen();
  kitDeleteAllMasks();
  kitEnableMaskScreen(0);
}

}  // namespace
