// Copying and moving a picture onto a number range: the copies merged into
// the sorted list, old pictures erased behind them, the show origin, the
// filtered image and the record cap over the widest ranges.

#include "pictures/picture_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "pictures/picture_delay_queue.h"
#include "pictures/picture_effect.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_text_bytes.h"
#include "pictures/picture_timing_support.h"

namespace {

// Handles no kit object carries, so nothing real is touched when the
// filter code lets them go.
constexpr int32_t kOriginalGraph = 0x7ff00001;
constexpr int32_t kOriginalCell = 0x7ff00002;
// These two stand for the filtered image the source owns; the tests check that no copy ends up
// holding them.
constexpr int32_t kFilterCopy = 0x7ff00003;
constexpr int32_t kFilterCopyCell = 0x7ff00004;

class PictureCopyTest : public PictureTimingTest {
 protected:
  // Numbers in list order, which is sort order, with erased records included.
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (const Picture& p : pictureList.pictures) out.push_back(p.number);
    return out;
  }
  // Runs parallel to numbers(): 1 where a record is erased and waits for updatePictures to drop
  // it.
  static std::vector<int32_t> erasedFlags() {
    std::vector<int32_t> out;
    for (const Picture& p : pictureList.pictures) out.push_back(p.erased);
    return out;
  }
  // Picture 5 with a look and an effect of its own.
  static Picture& source() {
    Picture& p = restingPicture(5);
    p.sourceName = "five.png";
    p.targetX = p.startX = 33;
    // A flash over 30 frames, so copies can be checked for carrying effect state through
    // flashTotal.
    applyPictureEffect(p, static_cast<int32_t>(PictureEffectType::Flash), 200, 0, 0, 30);
    return p;
  }
  // Picture 5 drawn from its filtered image, as the filter code leaves it.
  static void filteredSource(const std::vector<PictureFilter>& filters) {
    Picture& p = source();
    p.filters = filters;
    // The drawn handle and the filter copy are the same image, and the unfiltered one is kept
    // aside.
    p.filterCopyHandle = p.graphHandle = kFilterCopy;
    p.cellHandles = {kFilterCopyCell};
    p.originalGraphHandle = kOriginalGraph;
    p.originalCellHandles = {kOriginalCell};
  }
  // Sets the globals a copy reads as its show origin: map, event and line.
  static void runCommandAt(int32_t map, int32_t event, int32_t line) {
    mapState.mapId = map;
    currentMapEventId = event;
    currentLine = line;
  }
};

TEST_F(PictureCopyTest, CopyInsertsNewNumbersAndPutsTheCopyInFrontOfAnErasedOldOne) {
  source();
  Picture& old = restingPicture(11);
  old.sourceName = "eleven.png";
  runCommandAt(3, 7, 12);
  applyPictureRangeOperation(10, 12, static_cast<int32_t>(PictureEffectType::Copy), 5, 0, 0, 0);

  // 10 and 12 are new. At 11 the copy goes in front of the old picture, which is erased rather
  // than removed, so two records share 11 until the next update.
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 10, 11, 11, 12}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{0, 0, 0, 1, 0}));
  const std::vector<Picture>& list = pictureList.pictures;
  for (size_t i : {1u, 2u, 4u}) {
    SCOPED_TRACE(list[i].number);
    EXPECT_EQ(list[i].sourceName, "five.png");
    EXPECT_EQ(list[i].targetX, 33.0);
    EXPECT_EQ(list[i].flashTotal, 30) << "effect state is copied";
    EXPECT_EQ(list[i].showOriginMap, 3);
    EXPECT_EQ(list[i].showOriginEvent, 7);
    EXPECT_EQ(list[i].showOriginLine, 12);
  }
  EXPECT_EQ(list[3].sourceName, "eleven.png");
  EXPECT_EQ(list[0].showOriginMap, -1) << "the source keeps its own origin";

  int32_t position = -1;
  findPicture(11, position);
  // A lookup hits the first record of a number, here the live copy at index 2.
  EXPECT_EQ(position, 2) << "a lookup finds the copy, not the erased picture";

  updatePictures();
  // The update drops the erased records.
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 10, 11, 12}));
  EXPECT_EQ(pictureNumbered(11).sourceName, "five.png");
}

TEST_F(PictureCopyTest, MoveOntoItsOwnNumberLeavesOneFreshPicture) {
  source();
  runCommandAt(1, 2, 3);
  // The copy is placed in front of its own source, which the move then erases.
  applyPictureRangeOperation(5, 5, static_cast<int32_t>(PictureEffectType::Move), 5, 0, 0, 0);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(pictureList.pictures[0].showOriginLine, 3) << "a new show origin";
  updatePictures();
  ASSERT_EQ(numbers(), (std::vector<int32_t>{5}));
  EXPECT_EQ(pictureList.pictures[0].sourceName, "five.png");
  EXPECT_EQ(pictureList.pictures[0].erased, 0);
}

TEST_F(PictureCopyTest, MoveErasesTheSourceAndASecondCopyStepsOverTheErasedDuplicates) {
  source();
  // A move erases the source after placing copies at 7 and 8.
  applyPictureRangeOperation(7, 8, static_cast<int32_t>(PictureEffectType::Move), 5, 0, 0, 0);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 7, 8}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{1, 0, 0}));
  // The source found for 7 is the live record. Copies go in front of the old 7 and 8, which are
  // erased, and 6 and 9 are inserted plainly.
  applyPictureRangeOperation(6, 9, static_cast<int32_t>(PictureEffectType::Copy), 7, 0, 0, 0);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 6, 7, 7, 8, 8, 9}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{1, 0, 0, 1, 0, 1, 0}));
  applyPictureRangeOperation(7, 8, static_cast<int32_t>(PictureEffectType::Copy), 6, 0, 0, 0);
  // Each new copy again lands first among its number and erases everything behind it, so 7 and 8
  // now carry two erased records each.
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 6, 7, 7, 7, 8, 8, 8, 9}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{1, 0, 0, 1, 1, 0, 1, 1, 0}));
  updatePictures();
  EXPECT_EQ(numbers(), (std::vector<int32_t>{6, 7, 8, 9}));
}

TEST_F(PictureCopyTest, AMissingSourceOrAnEmptyRangeChangesNothing) {
  applyPictureRangeOperation(1, 3, static_cast<int32_t>(PictureEffectType::Copy), 5, 0, 0, 0);
  EXPECT_TRUE(pictureList.pictures.empty());
  source();
  restingPicture(9);
  // Source numbers absent from the list, the extremes included, place nothing.
  for (int32_t missing : {4, 6, 10, INT_MIN, INT_MAX})
    applyPictureRangeOperation(1, 3, static_cast<int32_t>(PictureEffectType::Copy), missing, 0, 0, 0);
  // A reversed range places nothing, and a move that places nothing leaves its source as it was.
  applyPictureRangeOperation(3, 1, static_cast<int32_t>(PictureEffectType::Move), 5, 0, 0, 0);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 9}));
  EXPECT_EQ(erasedFlags(), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(reports().empty());
}

TEST_F(PictureCopyTest, CopiesOverTheWholeNumberRangeStopAtTheRecordCapWithOneReport) {
  source();
  restingPicture(100000);
  // 2^32 numbers: the count is formed in 64 bits, not wrapped to 0.
  applyPictureRangeOperation(INT_MIN, INT_MAX, static_cast<int32_t>(PictureEffectType::Copy), 5, 0, 0, 0);
  const std::vector<int32_t> all = numbers();
  // Copies stop once the list reaches the record cap, counting the records already there.
  ASSERT_EQ(static_cast<int64_t>(all.size()), kPictureRecordCap);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(all.front(), INT_MIN);
  // Since 5 and 100000 stay, the cap leaves room for cap - 2 copies from INT_MIN upward, so the
  // last copy is INT_MIN + cap - 3.
  EXPECT_EQ(all[all.size() - 3], INT_MIN + static_cast<int32_t>(kPictureRecordCap) - 3) << "copies in a row";
  EXPECT_EQ(all[all.size() - 2], 5) << "records past the copies stay";
  EXPECT_EQ(all.back(), 100000);
  EXPECT_EQ(reports().size(), 1u);

  reports().clear();
  // With the list full, a move reports again and places nothing.
  applyPictureRangeOperation(200000, 200000, static_cast<int32_t>(PictureEffectType::Move), 5, 0, 0, 0);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(pictureNumbered(5).erased, 0) << "a move that can place no copy keeps its source";
  EXPECT_EQ(numbers(), all);
}

TEST_F(PictureCopyTest, ACopyOfAFilteredPictureFiltersItsOwnImageFromTheUnfilteredOne) {
  filteredSource({{0, 30, 0, 0, 0}});
  applyPictureRangeOperation(6, 6, static_cast<int32_t>(PictureEffectType::Copy), 5, 0, 0, 0);

  const Picture& copy = pictureNumbered(6);
  EXPECT_EQ(copy.filters, (std::vector<PictureFilter>{{0, 30, 0, 0, 0}})) << "the copy keeps the list";
  EXPECT_NE(copy.filterCopyHandle, kFilterCopy) << "never the source's filtered image";
  EXPECT_NE(copy.graphHandle, kFilterCopy);
  EXPECT_EQ(std::count(copy.cellHandles.begin(), copy.cellHandles.end(), kFilterCopyCell), 0);
  const Picture& original = pictureNumbered(5);
  EXPECT_EQ(original.filterCopyHandle, kFilterCopy) << "the source is untouched";
  EXPECT_EQ(original.cellHandles, (std::vector<int32_t>{kFilterCopyCell}));
}

TEST_F(PictureCopyTest, AMovedFilteredPictureKeepsItsFiltersOnAnImageOfItsOwn) {
  filteredSource({{3, 0, 0, 0, 0}});
  applyPictureRangeOperation(8, 8, static_cast<int32_t>(PictureEffectType::Move), 5, 0, 0, 0);
  // The update drops the erased source, and its filtered image goes with it, so the moved picture
  // must already hold an image of its own.
  updatePictures();
  ASSERT_EQ(numbers(), (std::vector<int32_t>{8}));
  const Picture& moved = pictureList.pictures[0];
  EXPECT_EQ(moved.erased, 0);
  EXPECT_EQ(moved.filters, (std::vector<PictureFilter>{{3, 0, 0, 0, 0}}));
  EXPECT_NE(moved.graphHandle, kFilterCopy) << "the source's filtered image went with the source";
  EXPECT_EQ(std::count(moved.cellHandles.begin(), moved.cellHandles.end(), kFilterCopyCell), 0);
  // The moved picture has cells of its own rather than none.
  EXPECT_FALSE(moved.cellHandles.empty());
}

// A copy counts against the bound of the text pictures' texts what it adds
// net of the texts of the pictures it erases at once (a move's source among
// them), whose texts go with the erase; a picture that is fading out keeps
// showing its text. A copy refused on either bound counts nothing, its
// waiting commands included.
TEST_F(PictureCopyTest, ACopyCountsTheTextItAddsNetOfWhatItReplacesAndARefusedOneNothing) {
  // 1000 bytes, one more than the room each case leaves.
  const std::string longText(1000, 'a');
  struct Target {
    int32_t number;
    bool fading;
  };
  struct Case {
    const char* what;
    bool move;
    std::string sourceText;
    std::vector<Target> targets;  // pictures at the copy's numbers, holding as long a text
    int32_t last;                 // the copies go to 2..last
    std::vector<int32_t> numbers;
    int64_t heldChange;
    int64_t waiting;
  } cases[] = {
      {"refused for its text: no waiting command counted", false, longText, {}, 2, {1}, 0, 1},
      {"over pictures of as long a text", false, longText, {{2, false}, {3, false}}, 3, {1, 2, 2, 3, 3}, 0, 3},
      {"a move in the room of its source", true, longText, {}, 2, {1, 2}, 0, 2},
      {"a short text over a long one gives bytes back", false, "abc", {{2, false}}, 2, {1, 2, 2}, -1000, 2},
      {"over a picture fading out", false, longText, {{2, true}}, 2, {1, 2}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list for each case; the byte and waiting counters are set by hand below.
    pictureList = PictureList();
    Picture& source = restingPicture(1);
    source.isText = 1;
    source.textRenderer.shownText = c.sourceText;
    for (const Target& t : c.targets) {
      Picture& target = restingPicture(t.number);
      target.isText = 1;
      target.textRenderer.shownText = longText;
      target.erasing = t.fading ? 1 : 0;
      // A fading target is erasing with 30 frames left, so it keeps showing its text and frees no
      // bytes for the copy.
      target.remainingFrames = target.totalFrames = t.fading ? 30 : -1;
    }
    noteWaitingPictureDelays(0, 0);
    // One waiting delayed erase on the source. Copies take it along, so the waiting count grows
    // with each copy placed, for example 1 + 2 = 3 in the second case.
    queuePictureDelay(pictureList.pictures[0], {60, delayedErase, 0, 0}, std::string(), PictureWatchKind::erase);
    // Room for less than one more long text.
    const int64_t held = kMaxPictureTextBytes - 999;
    notePictureTextBytes(held);
    // Clears any refusal flag left over from earlier work.
    takePictureTextRefusal();

    copyPictureRange(2, c.last, 1, c.move);
    EXPECT_EQ(numbers(), c.numbers);
    // A copy was placed exactly when the list grew beyond the source and the targets.
    const bool made = c.numbers.size() > 1 + c.targets.size();
    EXPECT_EQ(takePictureTextRefusal(), !made);
    EXPECT_EQ(pictureTextBytesHeld() - held, c.heldChange);
    EXPECT_EQ(waitingPictureDelays(), c.waiting);
    for (const Picture& p : pictureList.pictures) {
      SCOPED_TRACE(p.number);
      if (p.erased) {
        EXPECT_TRUE(p.textRenderer.shownText.empty()) << "an erased picture's text is let go";
      } else if (p.number != 1 || !c.move) {
        EXPECT_FALSE(p.textRenderer.shownText.empty());
      }
    }
  }
  // Zeroes the shared counters, so later tests start from empty bounds.
  noteWaitingPictureDelays(0, 0);
  notePictureTextBytes(0);
}

}  // namespace
