// The sorted picture list: its coarse index, lookups and clearing.

#include <gtest/gtest.h>

#include "pictures/picture_test_support.h"

namespace {

// Each test runs with the picture list shared through PictureTest, and every record goes through
// the same lookup that findPicture gives the tests.
class PictureListTest : public PictureTest {
protected:
  // Numbers are added in the order given, and every call here passes them ascending.
  static void fill(std::initializer_list<int32_t> numbers) {
    for (int32_t n : numbers)
      addPicture(n);
  }
  // The -99 would show if findPicture left the slot alone; the empty-list case expects 0, so a
  // position is written even when no record has the number.
  static int32_t positionOf(int32_t number) {
    int32_t position = -99;
    findPicture(number, position);
    return position;
  }
};

// For {1, 5, 9}, 6 gives 2 (the slot of 9), 100 gives 3 (the size), and -7 gives 0.
TEST_F(PictureListTest, LookupsGiveTheLowerBound) {
  EXPECT_EQ(positionOf(5), 0); // empty list
  fill({1, 5, 9});
  struct Case {
    int32_t number, position;
  };
  for (const Case c : {Case{5, 1}, Case{6, 2}, Case{100, 3}, Case{-7, 0},
                       Case{1, 0}, Case{9, 2}}) {
    EXPECT_EQ(positionOf(c.number), c.position) << c.number;
  }
}

// With 40 records, sample i holds the number at position floor((i + 1) × 40 / 32): i = 0 gives
// 1.25, so position 1 and number 10; i = 30 gives 38.75, so number 380.
TEST_F(PictureListTest, TheIndexSamplesThirtyTwoths) {
  for (int32_t n = 0; n < 40; ++n)
    pictureList.pictures.emplace_back().number = n * 10;
  pictureList.rebuildPictureIndex();
  EXPECT_EQ(pictureList.indexedCount, 40);
  const int32_t firstPositions[] = {1, 2, 3, 5, 6, 7, 8, 10};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(pictureList.sampleNumbers[i], firstPositions[i] * 10) << i;
  EXPECT_EQ(pictureList.sampleNumbers[30], 380);
  for (int32_t n = -5; n <= 400; ++n) {
    // Records hold 0, 10, …, 390, so n = 15 gives (15 + 9) / 10 = 2, the slot of 20; every n above
    // 390 gives the size, 40.
    const int32_t expected = n <= 0 ? 0 : std::min(40, (n + 9) / 10);
    ASSERT_EQ(positionOf(n), expected) << n;
  }
}

// The index is built over 64 even numbers; odd numbers then go in at their lower bounds while the
// samples stay stale, and lookups must still land exactly.
TEST_F(PictureListTest, InsertionsWithoutARebuildAreStillFound) {
  for (int32_t n = 0; n < 64; ++n)
    pictureList.pictures.emplace_back().number = n * 2;
  pictureList.rebuildPictureIndex();
  // Copies land in front of existing records without a rebuild.
  for (int32_t n : {1, 33, 77, 125}) {
    // Inserting at the lower bound keeps the list sorted, which the checks below rely on.
    int32_t position = 0;
    findPicture(n, position);
    pictureList.pictures
        .insert(pictureList.pictures.begin() + position, Picture())
        ->number = n;
  }
  for (int32_t n : {0, 1, 2, 33, 34, 77, 78, 125, 126}) {
    const int32_t at = positionOf(n);
    ASSERT_LT(at, static_cast<int32_t>(pictureList.pictures.size()));
    EXPECT_EQ(pictureList.pictures[at].number, n);
    if (at > 0) {
      EXPECT_LT(pictureList.pictures[at - 1].number, n);
    }
  }
  // After four insertions the list holds 68 records, so a number past the end gives 68.
  EXPECT_EQ(positionOf(1000), 68);
}

// Mode 0 zeroes the count and every sample, but lastFoundIndex keeps 17.
TEST_F(PictureListTest, ClearingEmptiesTheListAndTheIndexButNotTheResultSlot) {
  fill({3, 4});
  pictureList.lastFoundIndex = 17;
  clearPictures(pictureList, 0);
  EXPECT_TRUE(pictureList.pictures.empty());
  EXPECT_EQ(pictureList.indexedCount, 0);
  for (int32_t sample : pictureList.sampleNumbers)
    EXPECT_EQ(sample, 0);
  EXPECT_EQ(pictureList.lastFoundIndex, 17);
  EXPECT_EQ(positionOf(4), 0);
}

// With mode 0 the graphs outlive the list: showing the same file again reuses the graph handle,
// and nothing new is recorded in reads().
TEST_F(PictureListTest, ClearingWithoutReleaseKeepsTheImageCache) {
  folder_.png("a.png", 8, 8);
  ASSERT_TRUE(show(addPicture(1), "a.png"));
  const int32_t graph = pictureNumbered(1).graphHandle;
  const int graphs = kitGetGraphCount();
  clearPictures(pictureList, 0);
  EXPECT_EQ(kitGetGraphCount(), graphs);
  reads().clear();
  ASSERT_TRUE(show(addPicture(2), "a.png"));
  EXPECT_EQ(pictureNumbered(2).graphHandle, graph);
  EXPECT_TRUE(reads().empty());

  clearPictures(pictureList, 1);
  EXPECT_EQ(pictureImageCache.rowCount(), 0u);
  EXPECT_EQ(kitGetGraphCount(), graphs - 2); // the graph and its one cell
}

// Copying takes the records, the index and lastFoundIndex together; moving leaves the source's
// records empty.
TEST_F(PictureListTest, SnapshotsCopyAndMoveTheWholeList) {
  fill({2, 8});
  pictureList.lastFoundIndex = 1;
  PictureList copy;
  copy = pictureList;
  EXPECT_EQ(copy.pictures.size(), 2u);
  EXPECT_EQ(copy.indexedCount, 2);
  EXPECT_EQ(copy.sampleNumbers, pictureList.sampleNumbers);
  EXPECT_EQ(copy.lastFoundIndex, 1);
  PictureList moved;
  moved = std::move(copy);
  EXPECT_EQ(moved.pictures.size(), 2u);
  EXPECT_EQ(moved.pictures[1].number, 8);
  EXPECT_EQ(moved.indexedCount, 2);
  EXPECT_TRUE(copy.pictures.empty());
}

} // namespace
