// The mask screen as the game shapes it: fills and mask images drawn into
// the kit's buffer, recorded, and replayed after a device loss.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_report.h"
#include "media/game_folder_support.h"
#include "pictures/picture_draw_support.h"

namespace {

// Drives the mask screen through fills, mask image draws, clears and rebuilds on a 64 by 64
// screen, checking the bytes in the kit's buffer against the record of commands and names kept for
// replay. SetUp routes error reports into a shared list and writes two black images, 2 by 2 and
// 101 by 51, into a temporary game folder. TearDown unhooks the reporter before the base fixture
// ends. Each record entry is an x, y and mode triple; a fill puts the fill marker in x and an
// empty name beside it.
class MaskScreenTest : public PictureDrawTest {
 protected:
  void SetUp() override {
    PictureDrawTest::SetUp();
    reports().clear();
    // Each report is joined as its three parts separated by bars, so a test can search one string
    // for the offending name.
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      reports().push_back(a + "|" + b + "|" + c);
    });
    setScreen(64, 64);
    folder_.png("dark.png", 2, 2, 0xFF000000u);
    // Odd sizes make centring visible: half of 101 and of 51 rounds down to 50 and 25.
    folder_.png("wide.png", 101, 51, 0xFF000000u);
  }
  void TearDown() override {
    setErrorReportHook(nullptr);
    PictureDrawTest::TearDown();
  }
  // A function-local static, so the capture-less hook lambda can reach it; SetUp empties it before
  // each test.
  static std::vector<std::string>& reports() {
    static std::vector<std::string> list;
    return list;
  }
  using Entry = std::array<int32_t, 3>;

  GameFolder folder_;
};

TEST_F(MaskScreenTest, ImagesAreDrawnAndReplayedAtTheScaledPosition) {
  screenScale = 2;
  fillMaskScreen(1);
  // With screen scale 2 the position (10, 20) lands at (20, 40), and the record keeps the scaled
  // position, so a replay applies no scale.
  drawMaskImage(10, 20, 0, 0, "dark.png");
  // A dark image opens the blocking mask where it lands.
  EXPECT_EQ(kitGetMaskScreenByte(20, 40), 0);
  EXPECT_EQ(kitGetMaskScreenByte(21, 41), 0);
  // One pixel left of the image keeps the fill's blocking value.
  EXPECT_EQ(kitGetMaskScreenByte(19, 40), 255);
  const std::vector<Entry> want{{kMaskFillMarker, -1, 1}, {20, 40, 0}};
  EXPECT_EQ(maskScreen.recordedCommands, want);
  EXPECT_EQ(maskScreen.recordedNames, (std::vector<std::string>{"", "dark.png"}));

  kitDeleteMaskScreen();  // the device went away
  // Replay from the record recreates the buffer once and restores the same bytes without adding
  // entries.
  rebuildMaskScreen();
  EXPECT_EQ(kitGetMaskScreenByte(20, 40), 0);
  EXPECT_EQ(kitGetMaskScreenByte(19, 40), 255);
  EXPECT_EQ(maskScreen.recordedCommands, want);
  EXPECT_EQ(maskScreen.created, 1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(MaskScreenTest, PositionsAreCentredAndHeldAboveTheFillMarker) {
  struct Row {
    int32_t x, y, centre;
    std::string name;
    Entry want;
  } rows[] = {
      {100, 100, 1, "wide.png", {50, 75, 0}},
      {100, 100, 2, "wide.png", {100, 100, 0}},
      {-20000, 5, 0, "dark.png", {-9998, 5, 0}},
  };
  for (const Row& row : rows) {
    // Centre 1 subtracts half the size: 100 - 50 = 50 and 100 - 25 = 75. Centre 2 leaves the point
    // as given. A far negative x is raised to -9998.
    drawMaskImage(row.x, row.y, 0, row.centre, row.name);
    EXPECT_EQ(maskScreen.recordedCommands.back(), row.want) << row.x << " centre " << row.centre;
  }
  // The first image created the buffer and recorded an open fill first.
  EXPECT_EQ(maskScreen.recordedCommands.front(), (Entry{kMaskFillMarker, -1, 0}));
  // One open fill plus the three images.
  EXPECT_EQ(maskScreen.recordedCommands.size(), 4u);
}

TEST_F(MaskScreenTest, FillEmptiesTheRecordAndOtherModesDrawNothing) {
  drawMaskImage(1, 1, 0, 0, "dark.png");
  // Mode 1 is recorded too, but the fill that follows discards every earlier entry.
  drawMaskImage(5, 5, 1, 0, "dark.png");
  fillMaskScreen(1);
  EXPECT_EQ(maskScreen.recordedCommands, (std::vector<Entry>{{kMaskFillMarker, -1, 1}}));

  // Mode 2 changes neither the record nor the buffer.
  drawMaskImage(3, 3, 2, 0, "dark.png");
  EXPECT_EQ(maskScreen.recordedCommands.size(), 1u);
  EXPECT_EQ(kitGetMaskScreenByte(3, 3), 255);
  EXPECT_EQ(maskScreen.masks.count("dark.png"), 1u);  // loaded all the same
}

TEST_F(MaskScreenTest, ClearReleasesImagesAndFillsOnlyAnExistingBuffer) {
  maskScreen.masks["dark.png"] = kitLoadMask(dataPath + "dark.png");
  maskScreen.recordedCommands = {{4, 4, 0}};
  maskScreen.recordedNames = {"dark.png"};
  clearMaskScreen();
  EXPECT_TRUE(maskScreen.masks.empty());
  // A byte read of -1 means no buffer exists, and a clear then leaves the record alone.
  EXPECT_EQ(maskScreen.recordedCommands.size(), 1u);  // nothing created: record kept
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), -1);

  fillMaskScreen(1);
  drawMaskImage(4, 4, 0, 0, "dark.png");
  clearMaskScreen();
  // With a buffer, a clear replaces the record by a single open fill and opens the whole buffer.
  EXPECT_EQ(maskScreen.recordedCommands, (std::vector<Entry>{{kMaskFillMarker, -1, 0}}));
  EXPECT_EQ(kitGetMaskScreenByte(30, 30), 0);
}

TEST_F(MaskScreenTest, MissingOrOutsideNamesAreReportedOnceAndRecorded) {
  // A real image beside the data folder: refused all the same.
  folder_.png("../outside.png", 2, 2, 0xFF000000u);
  ASSERT_NE(kitLoadMask(dataPath + "../outside.png"), -1);
  // One missing file, one leaving the data folder and one absolute path.
  for (const std::string name : {"none.png", "../outside.png", "/etc/passwd"}) {
    reports().clear();
    drawMaskImage(2, 2, 0, 0, name);
    drawMaskImage(4, 4, 0, 0, name);
    // Two draws of the same bad name give one report, because the failed load stays cached as -1;
    // the name is still recorded.
    ASSERT_EQ(reports().size(), 1u) << name;
    EXPECT_NE(reports()[0].find(name), std::string::npos);
    EXPECT_EQ(maskScreen.masks.at(name), -1);
    EXPECT_EQ(maskScreen.recordedNames.back(), name);
  }
}

TEST_F(MaskScreenTest, RebuildCreatesTheBufferAndRecordsNothingNew) {
  rebuildMaskScreen();
  EXPECT_EQ(maskScreen.created, 1);
  EXPECT_TRUE(maskScreen.recordedCommands.empty());
  EXPECT_EQ(kitGetMaskScreenByte(0, 0), 0);
  // Rebuild leaves recording switched on; with it off, a fill is drawn but not recorded.
  EXPECT_EQ(maskScreen.recording, 1);

  maskScreen.recording = 0;
  fillMaskScreen(1);
  EXPECT_TRUE(maskScreen.recordedCommands.empty());
}

}  // namespace
