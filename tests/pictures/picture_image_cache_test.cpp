// The release of cached picture images: the once-per-frame pass over the
// names pictures gave up, the release by name after a new capture, and the
// text that "\pic[n]" reads.

#include <gtest/gtest.h>

#include "pictures/picture_test_support.h"

namespace {

class PictureImageCacheTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    folder_.png("a.png", 8, 8);
    folder_.png("b.png", 8, 8);
  }
  // The end of an erase: the picture gives its name up.
  static void finishErase(Picture& picture) {
    releaseCandidates[picture.sourceName] = 1;
    releaseCandidateNumbers[picture.sourceName] = picture.number;
    picture.erased = 1;
  }
  static void removeNumber(int32_t number) {
    std::erase_if(pictureList.pictures, [number](const Picture& p) { return p.number == number; });
    pictureList.rebuildPictureIndex();
  }
};

TEST_F(PictureImageCacheTest, ANameStaysWhileAnotherPictureShowsIt) {
  addPicture(1);
  addPicture(2);
  ASSERT_TRUE(show(pictureNumbered(1), "a.png"));
  ASSERT_TRUE(show(pictureNumbered(2), "a.png"));
  ASSERT_TRUE(show(pictureNumbered(2), "a.png", 2, 2));
  EXPECT_EQ(rowsNamed("a.png"), 2u);

  finishErase(pictureNumbered(1));
  removeNumber(1);
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 2u);
  EXPECT_TRUE(releaseCandidates.empty() && releaseCandidateNumbers.empty());

  const int graphs = kitGetGraphCount();
  ASSERT_TRUE(show(pictureNumbered(2), "b.png"));
  EXPECT_EQ(releaseCandidateNumbers.at("a.png"), 2);
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 0u);  // every division variant goes
  EXPECT_EQ(rowsNamed("b.png"), 1u);
  // a.png 1 x 1 (graph and cell) and 2 x 2 (graph and four cells) went; b.png came.
  EXPECT_EQ(kitGetGraphCount(), graphs - 7 + 2);
}

TEST_F(PictureImageCacheTest, ShowingANameAgainInTheSameFrameKeepsIt) {
  Picture& p = addPicture(1);
  ASSERT_TRUE(show(p, "a.png"));
  ASSERT_TRUE(show(p, "b.png"));
  ASSERT_TRUE(show(p, "a.png"));
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 1u);
  EXPECT_EQ(rowsNamed("b.png"), 0u);
  EXPECT_NE(widthOf(p.graphHandle), -1);
}

TEST_F(PictureImageCacheTest, TheReleasePassComparesNamesExactly) {
  folder_.png("A.PNG", 8, 8);
  addPicture(1);
  addPicture(2);
  ASSERT_TRUE(show(pictureNumbered(1), "a.png"));
  ASSERT_TRUE(show(pictureNumbered(2), "A.PNG"));
  ASSERT_TRUE(show(pictureNumbered(1), "b.png"));
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 0u);
  EXPECT_EQ(rowsNamed("A.PNG"), 1u);
}

TEST_F(PictureImageCacheTest, TheRecordedPictureDoesNotKeepItsImage) {
  // 5 and 6 finish erasing in one frame; 5 waits for delayed commands.
  addPicture(5);
  addPicture(6);
  ASSERT_TRUE(show(pictureNumbered(5), "a.png"));
  ASSERT_TRUE(show(pictureNumbered(6), "a.png"));
  finishErase(pictureNumbered(5));
  finishErase(pictureNumbered(6));
  removeNumber(6);
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 1u);  // 6 is recorded, so 5 still counts as a user

  // Alone, the recorded picture does not keep it.
  finishErase(pictureNumbered(5));
  releaseUnusedPictureImages();
  EXPECT_EQ(rowsNamed("a.png"), 0u);
}

TEST_F(PictureImageCacheTest, ANewCaptureReachesEveryPictureShowingIt) {
  const int32_t savedScreen = systemState.screenCapture;
  systemState.screenCapture = kitMakeGraph(20, 10);
  addPicture(1);
  addPicture(2);
  addPicture(3);
  ASSERT_TRUE(show(pictureNumbered(1), "<SCREENSHOT>"));
  ASSERT_TRUE(show(pictureNumbered(2), "<SCREENSHOT>", 2, 1));
  ASSERT_TRUE(show(pictureNumbered(3), "a.png"));
  const std::vector<int32_t> oldCells = pictureNumbered(2).cellHandles;

  // What a show does after captureScreen(2) made a new capture.
  const int32_t oldCapture = systemState.screenCapture;
  kitReleaseHandle(oldCapture);
  systemState.screenCapture = kitMakeGraph(30, 10);
  EXPECT_TRUE(releasePictureImage("<screenshot>"));  // any letter case
  for (int32_t number : {1, 2}) {
    EXPECT_EQ(pictureNumbered(number).graphHandle, systemState.screenCapture) << number;
    EXPECT_EQ(pictureNumbered(number).imageWidth, 30) << number;
  }
  EXPECT_EQ(pictureNumbered(2).cellWidth, 15);
  EXPECT_EQ(pictureNumbered(2).divisionsX, 2);
  for (int32_t cell : oldCells) EXPECT_EQ(widthOf(cell), -1);
  EXPECT_EQ(rowsNamed("<SCREENSHOT>"), 2u);
  EXPECT_EQ(rowsNamed("a.png"), 1u);

  // Releasing again, and clearing, leave the capture to its owner.
  releasePictureImage("<SCREENSHOT>");
  clearPictures(pictureList, 1);
  EXPECT_EQ(widthOf(systemState.screenCapture), 30);
  kitReleaseHandle(systemState.screenCapture);
  systemState.screenCapture = savedScreen;
}

TEST_F(PictureImageCacheTest, AReleasedWindowSkinKeepsItsSize) {
  folder_.png("skin.png", 24, 24);
  Picture& p = addPicture(1);
  p.isWindow = 1;
  p.sourceName = "skin.png";
  ASSERT_TRUE(loadPictureSource(p, 3, 3, "skin.png"));
  p.divisionsX = 200;
  p.divisionsY = 90;
  const int32_t before = p.graphHandle;
  releasePictureImage("SKIN.png");
  EXPECT_NE(p.graphHandle, before);
  EXPECT_EQ(p.cellHandles.size(), 9u);
  EXPECT_EQ(p.divisionsX, 200);
  EXPECT_EQ(p.divisionsY, 90);
}

TEST_F(PictureImageCacheTest, PictureTextNamesTheTextOrTheSource) {
  addPicture(1, "Picture/a.png");
  addPicture(2, "<SQUARE>");
  Picture& text = addPicture(3);
  text.isText = 1;
  text.textRenderer.shownText = std::string("shown\0hidden", 12);
  struct Case {
    int32_t number;
    std::string text;
  };
  for (const Case& c : {Case{1, "Picture/a.png"}, Case{2, "<SQUARE>"}, Case{3, "shown"}, Case{4, "<<NotFound>>"},
                        Case{0, "<<NotFound>>"}, Case{-1, "<<NotFound>>"}}) {
    EXPECT_EQ(getPictureText(c.number), c.text) << c.number;
  }
}

// A cut capture keeps its region when a later capture replaces the image
// under it: its cell stays the region's size, not the screen's.
TEST_F(PictureImageCacheTest, ACutCaptureKeepsItsRegionWhenTheCaptureIsTakenAgain) {
  struct Case {
    const char* keyword;
    int32_t SystemState::*capture;
  };
  const Case cases[] = {{"<SCREENSHOT>", &SystemState::screenCapture},
                        {"<MAP_SCREENSHOT>", &SystemState::mapCapture}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    int32_t& capture = systemState.*c.capture;
    const int32_t saved = capture;
    capture = kitMakeGraph(320, 240);
    Picture& cut = addPicture(1);
    ASSERT_TRUE(show(cut, c.keyword));
    // What a show of "<CUT/X0-16/Y0-8>" before the keyword leaves.
    cut.cutActive = 1;
    cut.cutX = cut.cutY = 0;
    cut.cutWidth = 16;
    cut.cutHeight = 8;
    cut.cellWidth = cut.startCellWidth = 16;
    cut.cellHeight = cut.startCellHeight = 8;
    ASSERT_TRUE(show(addPicture(2), c.keyword));

    kitReleaseHandle(capture);
    capture = kitMakeGraph(320, 240);
    releasePictureImage(c.keyword);
    const Picture& after = pictureNumbered(1);
    EXPECT_EQ(after.graphHandle, capture);
    EXPECT_EQ(after.cellWidth, 16);
    EXPECT_EQ(after.cellHeight, 8);
    EXPECT_EQ(after.startCellWidth, 16);
    EXPECT_EQ(after.startCellHeight, 8);
    EXPECT_EQ(pictureNumbered(2).cellWidth, 320) << "an uncut capture takes the whole screen";

    resetAll();
    kitReleaseHandle(capture);
    capture = saved;
  }
}

}  // namespace
