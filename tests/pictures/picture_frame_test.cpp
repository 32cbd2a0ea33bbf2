// The pictures' part of a frame: every record updated once, finished ones
// removed in one pass with the index rebuilt, and the four
// layers drawn by number with the mask switched off after each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/picture_frame.h"
#include "pictures/picture_timing_support.h"
#include "platform/mask_screen.h"

namespace {

class PictureFrameTest : public PictureTimingTest {
 protected:
  // Resets the mask record and the kit's mask, so a mask made by a layer test does not reach later
  // tests.
  void TearDown() override {
    maskScreen = MaskScreen();
    kitDeleteMaskScreen();
    kitEnableMaskScreen(0);
    PictureTimingTest::TearDown();
  }
  // Numbers in list order, so a check also sees that the order is kept.
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (const Picture& p : pictureList.pictures) out.push_back(p.number);
    return out;
  }
};

TEST_F(PictureFrameTest, AThousandErasedNeighboursLeaveInOneFrame) {
  // 1001 resting pictures. The first thousand are erased to finish in the coming frame, so one
  // update must remove a run of 1000 at once.
  for (int32_t n = 1; n <= 1001; ++n) restingPicture(n);
  for (Picture& p : pictureList.pictures)
    if (p.number <= 1000) erasePicture(p, 0, 0, kKeepColor);
  updatePictures();
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1001}));
  // The index is rebuilt for the one survivor, which findPicture now finds at position 0.
  EXPECT_EQ(pictureList.indexedCount, 1);
  int32_t position = -1;
  findPicture(1001, position);
  EXPECT_EQ(position, 0);
}

TEST_F(PictureFrameTest, RunsOfFinishedRecordsGoAndEveryRecordIsUpdatedOnce) {
  struct Case {
    std::string finished;  // per picture 1, 2, ...: 'x' finished this frame, '.' stays
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {"x.xx.x", {2, 5}},
      {"xxx", {}},
      {"...", {1, 2, 3}},
      {".xx", {1}},
      {"xx.", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    clearPictures(pictureList, 1);
    for (size_t i = 0; i < c.finished.size(); ++i) {
      Picture& p = restingPicture(static_cast<int32_t>(i + 1));
      // A 60-frame move counts each record's updates: one update leaves 59.
      moveX(p, 60, 60);
      // Erased over one frame, so it finishes in this update.
      if (c.finished[i] == 'x') erasePicture(p, 1, 0, kKeepColor);
    }
    updatePictures();
    EXPECT_EQ(numbers(), c.left);
    // A survivor next to a removed run would read 58 if the removal pass updated it twice.
    for (const Picture& p : pictureList.pictures) EXPECT_EQ(p.remainingFrames, 59) << p.number << " updated once";
    EXPECT_EQ(pictureList.indexedCount, static_cast<int32_t>(c.left.size()));
  }
}

TEST_F(PictureFrameTest, AnErasedRecordWithAQueuedShowStaysUntilTheShowRuns) {
  folder_.png("a.png", 8, 8);
  Picture& queued = restingPicture(1);
  ShowArguments show;
  show.source = "a.png";
  // The show is delayed, so the record must outlive the immediate erase until the show runs.
  show.delay = 2;
  show.on(queued);
  erasePicture(queued, 0, 0, kKeepColor);
  restingPicture(2);
  updatePictures();
  // The erase finished, yet the record stays because its show is still queued.
  ASSERT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(pictureNumbered(1).erased, 1);
  updatePictures();
  updatePictures();
  ASSERT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(pictureNumbered(1).erased, 0) << "the show took the record up again";
  EXPECT_EQ(pictureNumbered(1).hidden, 0);
  EXPECT_NE(pictureNumbered(1).graphHandle, 0);
}

TEST_F(PictureFrameTest, EachLayerDrawsItsNumbersOnly) {
  // Numbers on each side of every layer boundary. Layer -2 takes up to -100000, -1 takes
  // -99999..-1, 0 takes 0..99999 and 1 takes 100000 up. Layers 2 and -3 draw none.
  const std::vector<int32_t> all{-100001, -100000, -99999, -1, 0, 99999, 100000, 100001};
  struct Case {
    PictureLayer layer;
    std::vector<int32_t> drawn;
  };
  const Case cases[] = {
      {-2, {-100001, -100000}}, {-1, {-99999, -1}}, {0, {0, 99999}}, {1, {100000, 100001}}, {2, {}}, {-3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    clearPictures(pictureList, 1);
    for (int32_t n : all) {
      Picture& p = restingPicture(n);
      // Each picture gets a 4 x 4 cell at x 10, so only a drawn one records drawnLeft 10.
      p.cellWidth = p.cellHeight = 4;
      p.targetX = p.startX = 10;
    }
    drawPictureLayer(c.layer);
    std::vector<int32_t> placed;
    for (const Picture& p : pictureList.pictures)
      if (p.drawnLeft == 10.0) placed.push_back(p.number);
    EXPECT_EQ(placed, c.drawn);
  }
}

TEST_F(PictureFrameTest, EveryLayerSwitchesAnExistingMaskOffEvenWithoutPictures) {
  // Layer 7 has no pictures but must still switch the mask off.
  for (PictureLayer layer : {-2, -1, 0, 1, 7}) {
    SCOPED_TRACE(layer);
    // Makes a mask and switches it on before each layer.
    fillMaskScreen(0);
    kitEnableMaskScreen(1);
    ASSERT_TRUE(kitMaskScreenActive());
    drawPictureLayer(layer);
    EXPECT_FALSE(kitMaskScreenActive());
  }
}

}  // namespace
