// Shows over ranges of picture numbers: which records are made or reused,
// their show origin, the wide-range warning and the record cap.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "i18n/translate.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_show_support.h"
#include "platform/file_paths.h"

namespace {

class ShowRangeTest : public PictureShowTest {
 protected:
  // SetUp writes an 8 x 8 a.png, the source that every default showRange reads.
  void SetUp() override {
    PictureShowTest::SetUp();
    folder_.png("a.png", 8, 8);
  }
  // An image show of first..last with plain values.
  static void showRange(int32_t first, int32_t last, int32_t delay = 0, const std::string& source = "a.png") {
    // Only first, last, delay and source vary between calls; every other argument is fixed, with
    // relative 0.
    const int32_t one = 1, zero = 0, full = 255, hundred = 100, color = kNeutralColor;
    const uint8_t relative = 0;
    showPictureRange(first, last, source, one, one, zero, zero, one, full, zero, zero, hundred, hundred, zero, zero,
                     color, delay, relative, 0);
  }
  // Numbers come back in list order, so one comparison checks both which records exist and where
  // they sit.
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> list;
    for (const Picture& p : pictureList.pictures) list.push_back(p.number);
    return list;
  }
  // Counts only the reports whose first line is the translated wide-range warning.
  static size_t rangeWarnings() {
    size_t count = 0;
    for (const Report& r : reports())
      count += r.line1 == translateUtf8(u"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！\u3000"
                                        u"クラッシュの危険性があります！");
    return count;
  }
};

TEST_F(ShowRangeTest, ARangeOnAnEmptyListMakesEveryNumberWithItsOrigin) {
  mapState.mapId = 7;
  currentMapEventId = 3;
  currentCommonEventId = -1;
  currentLine = 12;
  showRange(5, 7);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(pictureList.indexedCount, 3);
  for (const Picture& p : pictureList.pictures) {
    EXPECT_EQ(p.showOriginMap, 7);
    EXPECT_EQ(p.showOriginEvent, 3);
    EXPECT_EQ(p.showOriginCommon, -1);
    EXPECT_EQ(p.showOriginLine, 12);
    EXPECT_EQ(p.hidden, 0);
    EXPECT_EQ(p.sourceName, "a.png");
  }
  EXPECT_TRUE(reports().empty());
}

// A range may hold 32,767 pictures: a missing file is looked for, and
// reported, once for the whole range, and again by the next command.
TEST_F(ShowRangeTest, AMissingFileIsReportedOnceForTheWholeRange) {
  // Reports are counted by the translated file-read error line. Once missing.png is written,
  // kitForgetPathCache lets the next lookup find it, so no third report comes and picture 44 gets
  // a graph.
  const auto missingReports = [] {
    size_t count = 0;
    for (const Report& r : reports()) count += r.line1 == translateUtf8(u"【ピクチャ表示】ファイル読み込みエラー");
    return count;
  };
  showRange(1, 40, 0, "missing.png");
  EXPECT_EQ(missingReports(), 1u);
  EXPECT_EQ(numbers().size(), 40u);
  showRange(41, 42, 0, "missing.png");
  EXPECT_EQ(missingReports(), 2u);
  folder_.png("missing.png", 8, 8);
  kitForgetPathCache();
  showRange(43, 44, 0, "missing.png");
  EXPECT_EQ(missingReports(), 2u) << "a file that came since is read";
  EXPECT_GT(pictureNumbered(44).graphHandle, 0);
}

TEST_F(ShowRangeTest, ARangeOverExistingPicturesReusesThemAndKeepsTheOrder) {
  // maskFlag 1 marks the existing records, so a reused record can be told apart from a new one.
  for (int32_t n : {1, 4, 9}) addPicture(n).maskFlag = 1;
  showRange(3, 6);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 3, 4, 5, 6, 9}));
  EXPECT_EQ(pictureNumbered(4).maskFlag, 1) << "record 4 is reused";
  EXPECT_EQ(pictureNumbered(5).maskFlag, 0);
  EXPECT_EQ(pictureNumbered(1).sourceName, "");
  EXPECT_EQ(pictureNumbered(9).sourceName, "");
  int32_t position = 0;
  // Number 9 must sit at position 5, behind the three inserted numbers, so the index has to follow
  // the insertions.
  findPicture(9, position);
  EXPECT_EQ(position, 5);
}

TEST_F(ShowRangeTest, AnErasedRecordNotYetRemovedIsReused) {
  // An erased record still in the list is shown again in place: erased and hidden are cleared, and
  // no second record 2 is added.
  Picture& old = addPicture(2);
  old.erased = 1;
  old.hidden = 1;
  showRange(2, 2);
  ASSERT_EQ(numbers(), (std::vector<int32_t>{2}));
  EXPECT_EQ(pictureList.pictures[0].erased, 0);
  EXPECT_EQ(pictureList.pictures[0].hidden, 0);
}

TEST_F(ShowRangeTest, AnErasedDuplicateBehindACopyDoesNotBreakTheOrder) {
  addPicture(4);
  // The show goes to the live 4 in front. The erased copy behind it is left as it was, and 5 goes
  // after both.
  Picture duplicate;
  duplicate.number = 4;
  duplicate.erased = 1;
  pictureList.pictures.push_back(duplicate);
  showRange(4, 5);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{4, 4, 5}));
  EXPECT_EQ(pictureList.pictures[0].sourceName, "a.png");
  EXPECT_EQ(pictureList.pictures[1].erased, 1);
}

TEST_F(ShowRangeTest, ADelayedShowMakesHiddenRecordsAndChangesNothingElse) {
  currentLine = 30;
  addPicture(2);
  // A delay of 15 makes hidden records with no graph or source but with the show's line. The show
  // itself waits as one queue entry whose first value is 15.
  showRange(1, 2, 15);
  ASSERT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
  for (const Picture& p : pictureList.pictures) {
    EXPECT_EQ(p.hidden, 1);
    EXPECT_EQ(p.graphHandle, 0);
    EXPECT_EQ(p.sourceName, "");
    EXPECT_EQ(p.showOriginLine, 30);
    ASSERT_EQ(p.delayQueue.size(), 1u);
    EXPECT_EQ(p.delayQueue[0][0], 15);
  }
}

TEST_F(ShowRangeTest, RangesOfTenThousandAndMoreAreWarnedAboutButShown) {
  // 0..9999 is 10,000 numbers and draws no warning; 0..10000 is 10,001 and draws one, with the
  // range on its second line. The delay only queues each show.
  showRange(0, 9999, 1);
  EXPECT_EQ(rangeWarnings(), 0u);
  clearPictures(pictureList, 1);
  showRange(0, 10000, 1);
  ASSERT_EQ(rangeWarnings(), 1u);
  EXPECT_EQ(reports()[0].line2, "0 - 10000");
  EXPECT_EQ(reports()[0].line3, "");
  EXPECT_EQ(pictureList.pictures.size(), 10001u);
  EXPECT_EQ(pictureList.pictures.back().number, 10000);
}

TEST_F(ShowRangeTest, TheWidestRangeStopsAtTheRecordCapWithOneReport) {
  // Picture 2,147,483,000 exists: it still gets the show after the cap.
  addPicture(2'147'483'000);
  // Records are made in order from the first number until the list holds kPictureRecordCap. The
  // existing 2,147,483,000 fills the last slot and still gets its queued show, and a second
  // report, after the warning, carries the range.
  showRange(-2'147'483'647, 2'147'483'646, 1);
  EXPECT_EQ(rangeWarnings(), 1u);
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[1].line2, "-2147483647 - 2147483646");
  ASSERT_EQ(pictureList.pictures.size(), static_cast<size_t>(kPictureRecordCap));
  EXPECT_EQ(pictureList.pictures[kPictureRecordCap - 2].number, -2'147'483'647 + kPictureRecordCap - 2);
  EXPECT_EQ(pictureList.pictures.back().number, 2'147'483'000);
  EXPECT_EQ(pictureList.pictures.back().delayQueue.size(), 1u);
  EXPECT_EQ(pictureList.indexedCount, kPictureRecordCap);

  // A later range at the cap shows what exists and makes nothing.
  reports().clear();
  // At the cap, INT_MAX - 1 and INT_MAX are not made, and the command gives one report.
  showRange(INT_MAX - 1, INT_MAX, 1);
  EXPECT_EQ(pictureList.pictures.size(), static_cast<size_t>(kPictureRecordCap));
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(ShowRangeTest, FourCornerAndTextRangesMakeTheirRecordsToo) {
  const int32_t first = 1, last = 2, one = 1, zero = 0, ten = 10, full = 255, hundred = 100, keep = -1000000;
  const int32_t color = kNeutralColor, delay = 0, later = 5;
  const uint8_t relative = 0;
  // The free range passes corner values of 10, so picture 2's bottom-right corner x is 10.
  showPictureRangeFree(first, last, "a.png", one, one, zero, zero, ten, zero, zero, ten, ten, ten, one, full, zero,
                       zero, keep, keep, keep, zero, color, delay, relative);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(pictureList.pictures[0].isFree, 1);
  EXPECT_EQ(pictureList.pictures[1].targetCornerX[3], 10);

  // A delayed text show on picture 2 queues 14 numbers and keeps its text in the matching
  // delayStrings entry.
  showPictureRangeText(last, last, "text", zero, zero, one, full, zero, zero, hundred, hundred, zero, zero, color,
                       later, relative);
  ASSERT_EQ(pictureList.pictures[1].delayQueue.size(), 1u);
  EXPECT_EQ(pictureList.pictures[1].delayQueue[0].size(), 14u);
  EXPECT_EQ(pictureList.pictures[1].delayStrings[0][0], "text");
}

}  // namespace
