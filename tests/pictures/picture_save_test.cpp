// The pictures' save section on its own: records written and read back
// byte for byte, older versions read by their own layout, the pictures a
// load drops, values a hostile file holds brought back into range, and
// lengths and counts that no record can hold refused.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/embedded_blocks.h"
#include "core/globals.h"
#include "core/text_encoding.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_save.h"
#include "pictures/picture_save_support.h"
#include "pictures/picture_test_support.h"
#include "state/save_buffer.h"
#include "state/save_snapshot.h"
#include "state/saved_parts.h"

namespace {

// The code page index is copied in SetUp and restored, and systemState is reset, because tests
// here change both.
class PictureSaveTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    savedCodePage_ = codePageIndex;
  }
  void TearDown() override {
    codePageIndex = savedCodePage_;
    systemState = SystemState();
    PictureTest::TearDown();
  }

  // The list is written through the real section writer. The result is used both as input to
  // readSection and as a byte-for-byte fingerprint.
  static std::vector<uint8_t> sectionOf(const PictureList& list) {
    return writeSection([&list] { EXPECT_TRUE(writePictureSection(list)); });
  }
  // Reads a section; the buffer must end exactly where the section does.
  static PictureList readSection(const std::vector<uint8_t>& bytes, int16_t version, bool recreate = false,
                                 bool utf8 = true) {
    // utf8 false makes the read take texts in the old code page, as
    // OldCodePageTextsAreConvertedAndTheirBlocksUpgraded needs.
    beginSaveRead(bytes, version, utf8);
    PictureList list;
    EXPECT_TRUE(readPictureList(list, recreate));
    // A reader that takes fewer or more bytes than the version's layout wrote stops short of the
    // end, or overruns, and fails this check.
    EXPECT_EQ(saveBuffer.position, saveBuffer.size) << "version " << version;
    return list;
  }
  // The record is wrapped alone in a section of the same version. If it is dropped, a failure is
  // recorded and a blank Picture is returned so the caller's checks still run.
  static Picture readOne(const HandRecord& record, int16_t version, bool recreate = false) {
    PictureList list = readSection(handSection({record}, version), version, recreate);
    if (list.pictures.size() != 1) {
      ADD_FAILURE() << "the picture was dropped";
      return Picture();
    }
    return list.pictures.front();
  }

 private:
  int32_t savedCodePage_ = 0;
};

// One picture of each kind is built: an image file, a window skin with no filters, a window shape
// of kind 0, a free-cornered image, a text and a movie. They are numbered 1 to 6, so the read list
// indexes six.
PictureList everyKind() {
  PictureList list;
  // everySavedFieldSet counts up from number*1000, so the same field differs from picture to
  // picture.
  Picture file = everySavedFieldSet(1, "<CUT/X1-5/Y0-4>pic.png");
  file.sourceName = "pic.png";
  Picture skin = everySavedFieldSet(2, "skin.png");
  skin.isWindow = 1;
  skin.filters.clear();
  Picture shape = everySavedFieldSet(3, "<SQUARE>");
  shape.isWindow = 1;
  shape.shapeKind = 0;
  Picture corners = everySavedFieldSet(4, "pic.png");
  corners.isFree = 1;
  Picture text = everySavedFieldSet(5, "");
  text.sourceName.clear();
  text.isText = 1;
  // The shown text mixes multibyte characters with control bytes, and it must come back unchanged.
  text.textRenderer.shownText = "こんにちは\x01\x03\x05" "7 world";
  Picture movie = everySavedFieldSet(6, "clip.ogv");
  movie.videoPosition = 1234;
  movie.videoPlaying = 1;
  for (Picture* p : {&file, &skin, &shape, &corners, &text, &movie}) list.pictures.push_back(*p);
  return list;
}

TEST_F(PictureSaveTest, EveryKindComesBackByteForByteWithDoublesTruncated) {
  const PictureList saved = everyKind();
  const std::vector<uint8_t> bytes = sectionOf(saved);
  const PictureList read = readSection(bytes, saveFormatVersion);
  ASSERT_EQ(read.pictures.size(), saved.pictures.size());
  // Writing the read list again gives the same bytes, so every written field is read back into the
  // field it came from.
  EXPECT_EQ(sectionOf(read), bytes);

  const Picture& p = read.pictures.front();
  // 10.75 reads as 10 and -3.5 as -3, truncation toward zero. Corner X[1] was 10*1 + 0.5 = 10.5
  // and reads as 10.
  EXPECT_EQ(p.targetX, 10.0);
  EXPECT_EQ(p.targetY, -3.0);
  EXPECT_EQ(p.targetCornerX[1], 10.0);
  EXPECT_EQ(p.filters, saved.pictures.front().filters);
  EXPECT_EQ(p.erasing, 1) << "an erase fade carries on after the load";
  // The start anchor is taken from the saved anchor 4.
  EXPECT_EQ(p.startAnchor, 4);
  EXPECT_EQ(p.videoReapply, 1);
  EXPECT_EQ(read.pictures[4].textRenderer.shownText, saved.pictures[4].textRenderer.shownText);
  EXPECT_EQ(read.pictures[4].sourceName, "");
  EXPECT_EQ(read.indexedCount, 6);
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(reads().empty()) << "a snapshot's read loads nothing";
}

// Each group carries a marker; a version holds exactly the groups whose gate
// it reaches, and its record ends where its groups end.
TEST_F(PictureSaveTest, EachVersionReadsTheGroupsItsGatesAllow) {
  // Each group gets one value that differs from its default, so each expectation shows whether
  // that group was read.
  HandRecord r;
  r.effects[0] = 555;              // tone target
  r.followsMap = 1;
  r.corners[0] = 42;
  r.blink[0] = 77;
  r.zoomPulse[0] = 88;
  r.autoPattern[0] = 99;
  r.origins[0] = 11;
  r.shape = {3, 4, 0};
  r.transforms[0] = 66;
  r.movie[0] = 321;
  r.filters = {{3}};
  r.tail[0] = 1;                   // mask flag
  // The list holds every version gate in appendTo, plus 104 below the first gate and 139 above the
  // last.
  const int16_t versions[] = {104, 105, 107, 114, 115, 116, 117, 118, 129, 135, 137, 139};
  for (int16_t version : versions) {
    SCOPED_TRACE(version);
    const Picture p = readOne(r, version);
    EXPECT_EQ(p.toneTarget, version >= 105 ? 555 : kNeutralEffectColor);
    // Point zoom target is 100 in every version. Newer files carry 100 from the default effects,
    // and older ones must give the same value without the group.
    EXPECT_EQ(p.pointZoomTarget, 100);
    EXPECT_EQ(p.followsMap, version >= 107 ? 1 : 0);
    EXPECT_EQ(p.targetCornerX[0], version >= 114 ? 42.0 : 0.0);
    EXPECT_EQ(p.blinkColor, version >= 115 ? 77 : 0);
    EXPECT_EQ(p.zoomPulseX, version >= 116 ? 88 : 0);
    EXPECT_EQ(p.autoPatternFrom, version >= 117 ? 99 : 0);
    // The origins are read with the 115 group. moveOriginLine stays -1 in all versions because
    // only origins[0] was changed.
    EXPECT_EQ(p.showOriginEvent, version >= 115 ? 11 : -1);
    EXPECT_EQ(p.moveOriginLine, -1);
    EXPECT_EQ(p.shapeKind, version >= 118 ? 3 : -1);
    EXPECT_EQ(p.rotationCentreTargetX, version >= 129 ? 66 : 0);
    EXPECT_EQ(p.videoPosition, version >= 135 ? 321 : -1);
    // videoReapply is set only when a movie group was read.
    EXPECT_EQ(p.videoReapply, version >= 135 ? 1 : 0);
    EXPECT_EQ(p.filters.size(), version >= 137 ? 1u : 0u);
    EXPECT_EQ(p.maskFlag, version >= 137 ? 1 : 0);
  }
}

// The case record sits between pictures 1 and 3, so a drop shows as a gap while its neighbours
// still read. Each case is run both into a snapshot and into the game.
TEST_F(PictureSaveTest, PicturesWithNothingToShowAgainAreDropped) {
  struct Case {
    const char* what;
    HandRecord record;
    int16_t version;
    bool kept;
  };
  HandRecord erased, screenshot, mapCapture, oldScreenshot, sourceless, emptyText, erasing;
  erased.erased = 1;
  screenshot.text = "<SCREENSHOT>";
  // tail[1] is the capture value. The old screenshot is read at version 136, before the tail group
  // exists, so it has no capture mark and is kept.
  screenshot.tail[1] = 2;
  mapCapture.text = "<MAP_SCREENSHOT>";
  mapCapture.tail[1] = 1;
  oldScreenshot.text = "<SCREENSHOT>";
  sourceless.text = "";
  emptyText.text = "";
  emptyText.isText = 1;
  erasing.erasing = 1;
  const Case cases[] = {
      {"erased", erased, 139, false},
      {"a screen capture", screenshot, 137, false},
      {"a map capture", mapCapture, 139, false},
      {"a capture from before captures were marked", oldScreenshot, 136, true},
      {"no source", sourceless, 139, false},
      {"a text picture with no text", emptyText, 139, true},
      {"still fading out", erasing, 139, true},
  };
  for (bool recreate : {false, true}) {
    for (const Case& c : cases) {
      HandRecord before, after;
      before.number = 1;
      after.number = 3;
      HandRecord middle = c.record;
      middle.number = 2;
      const PictureList list = readSection(handSection({before, middle, after}, c.version), c.version, recreate);
      std::vector<int32_t> numbers;
      for (const Picture& p : list.pictures) numbers.push_back(p.number);
      EXPECT_EQ(numbers, (c.kept ? std::vector<int32_t>{1, 2, 3} : std::vector<int32_t>{1, 3}))
          << c.what << (recreate ? ", into the game" : ", into a snapshot");
      // The index count must follow the kept pictures, not the records in the file.
      EXPECT_EQ(list.indexedCount, static_cast<int32_t>(numbers.size())) << c.what;
    }
  }
}

TEST_F(PictureSaveTest, RecreatingLoadsEachKindAgain) {
  folder_.png("pic.png", 8, 6);
  folder_.png("skin.png", 12, 12);
  // The later check finds this value as the text picture's display speed.
  systemState.systemValue11 = 30;

  HandRecord image;
  image.text = "pic.png";
  // The 8 by 6 image split 2 by 3 gives six cells of 8/2 = 4 by 6/3 = 2.
  image.placement = {5, 6, 2, 3};
  HandRecord skin;
  skin.text = "skin.png";
  skin.isWindow = 1;
  // For a window the placement values hold its size, 200 by 100, not a division count.
  skin.placement = {0, 0, 200, 100};
  HandRecord shape;
  shape.text = "<CIRCLE>";
  shape.isWindow = 1;
  shape.placement = {0, 0, 40, 30};
  shape.shape = {2, -1, 1};
  HandRecord text;
  text.isText = 1;
  text.text = "Hello";
  HandRecord missing;
  missing.text = "gone.png";

  const Picture i = readOne(image, 139, true);
  EXPECT_EQ(i.hidden, 0);
  EXPECT_EQ(i.cellHandles.size(), 6u);
  EXPECT_EQ(i.cellWidth, 4);
  EXPECT_EQ(i.startCellWidth, 4);
  EXPECT_EQ(i.startCellHeight, 2);

  const Picture s = readOne(skin, 139, true);
  EXPECT_EQ(s.hidden, 0);
  EXPECT_EQ(s.cellHandles.size(), 9u) << "the skin is cut 3 x 3";
  EXPECT_EQ(s.divisionsX, 200) << "the window keeps its size";
  EXPECT_EQ(s.divisionsY, 100);

  const Picture o = readOne(shape, 139, true);
  EXPECT_EQ(o.hidden, 0);
  // A shape draws without an image, so no graph handle is made.
  EXPECT_EQ(o.graphHandle, 0);
  EXPECT_EQ(o.shapeKind, 2);

  const Picture t = readOne(text, 139, true);
  EXPECT_EQ(t.hidden, 0);
  EXPECT_GT(t.cellWidth, 0);
  EXPECT_GT(t.cellHeight, 0);
  EXPECT_EQ(t.startCellWidth, t.cellWidth);
  EXPECT_EQ(t.textRenderer.displaySpeed, 30.0);

  const Picture m = readOne(missing, 139, true);
  EXPECT_EQ(m.hidden, 1) << "kept, as a missing file leaves it";
  EXPECT_EQ(m.graphHandle, 0);

  // Into a snapshot nothing is loaded or measured.
  for (const HandRecord& r : {image, skin, shape, text}) {
    const Picture p = readOne(r, 139, false);
    EXPECT_EQ(p.hidden, 1);
    EXPECT_EQ(p.graphHandle, 0);
    EXPECT_EQ(p.cellWidth, 0);
  }
}

TEST_F(PictureSaveTest, DivisionsAShowWouldRefuseLeaveThePictureHidden) {
  folder_.png("pic.png", 8, 8);
  // Each pair is refused: a zero, a negative, 100 × 100 = 10000 cells, a million cells and the
  // int32 maximum.
  const std::vector<int32_t> refused[] = {{0, 1}, {1, -5}, {100, 100}, {1000, 1000}, {INT32_MAX, INT32_MAX}};
  for (const auto& divisions : refused) {
    HandRecord r;
    r.text = "pic.png";
    r.placement = {0, 0, divisions[0], divisions[1]};
    const Picture p = readOne(r, 139, true);
    EXPECT_EQ(p.hidden, 1) << divisions[0] << " x " << divisions[1];
    EXPECT_TRUE(p.cellHandles.empty());
  }
  // None of the refused reads may leave an image cache row for the file.
  EXPECT_EQ(rowsNamed("pic.png"), 0u);
  HandRecord fits;
  fits.text = "pic.png";
  fits.placement = {0, 0, 99, 1};
  // 99 by 1 passes the division check even though the image is 8 pixels wide.
  EXPECT_EQ(readOne(fits, 139, true).hidden, 0) << "99 cells pass; the load cuts what the image allows";
}

TEST_F(PictureSaveTest, ACutRegionNarrowsTheCellAndTheAnchorStartsWhereItIs) {
  folder_.png("pic.png", 20, 10);
  HandRecord r;
  r.text = "pic.png";
  r.anchor = 3;
  // The tail sets mask 0 and capture -1, and its cut values narrow the 20 pixel wide image to a 5
  // pixel cell while the height of 10 stays.
  r.tail = {0, -1, 1, 2, 5, 1, 30};
  const Picture p = readOne(r, 139, true);
  EXPECT_EQ(p.cellWidth, 5);
  EXPECT_EQ(p.startCellWidth, 5);
  EXPECT_EQ(p.cellHeight, 10);
  EXPECT_EQ(p.startAnchor, 3);
  // Version 136 has no tail group, and the start anchor stays 0.
  EXPECT_EQ(readOne(r, 136, true).startAnchor, 0) << "older saves leave the start anchor alone";
}

TEST_F(PictureSaveTest, OldCodePageTextsAreConvertedAndTheirBlocksUpgraded) {
  codePageIndex = 0;  // Japanese
  const std::string old = "古い\x01\x07\x14x";
  // The assertion makes sure the upgrade changes this text, so the two cases below can tell
  // upgraded from not.
  const std::string upgraded = upgradeEmbeddedBlocks(old);
  ASSERT_NE(upgraded, old);
  HandRecord text;
  text.isText = 1;
  // The text is stored in the old code page, and the read below uses utf8 false to convert it.
  text.text = utf8ToCodePage(old, "jpn_jpn.932");
  HandRecord file = text;
  file.isText = 0;
  file.number = 2;
  struct Case {
    int16_t version;
    std::string textPicture, fileName;
  };
  // At version 124 the text picture's blocks are upgraded, at 125 they are left as they are, and
  // the file name is left unchanged in both.
  const Case cases[] = {{124, upgraded, old}, {125, old, old}};
  for (const Case& c : cases) {
    const PictureList list = readSection(handSection({text, file}, c.version), c.version, false, false);
    ASSERT_EQ(list.pictures.size(), 2u);
    EXPECT_EQ(list.pictures[0].textRenderer.shownText, c.textPicture) << c.version;
    EXPECT_EQ(list.pictures[1].sourceName, c.fileName) << c.version << ": source names are never upgraded";
  }
}

TEST_F(PictureSaveTest, ValuesNoCommandCanSetAreBroughtBackIntoRange) {
  HandRecord r;
  // Pattern 50 and opacity 255 are followed by blend 9 and a remaining move of 5 with a total of
  // 0.
  r.look = {50, 255, 9, 5, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0};  // blend 9, a move of 5 with total 0
  r.anchor = 12;
  r.effects[2] = 5;   // tone remaining
  r.effects[3] = 0;   // tone total
  r.effects[14] = 5;  // point zoom remaining
  r.effects[15] = -4; // point zoom total
  r.effects[8] = 0;   // shift remaining, total 0: no transition runs
  // Shape kind 6 comes back as -1, while kind 5 in the edge case below is kept.
  r.shape = {6, 0, 1};
  r.transforms[4] = 0;   // rotation centre total
  r.transforms[5] = 9;   // remaining
  const Picture p = readOne(r, 139);
  EXPECT_EQ(p.targetBlend, 0);
  EXPECT_EQ(p.anchor, 0);
  EXPECT_EQ(p.startAnchor, 0);
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.targetPattern, 50) << "a pattern past the cells draws nothing but stays";
  // Each transition saved with frames remaining but a total of 0 or less comes back with both
  // total and remaining set to 1. For example, point zoom 5 of -4 becomes 1 of 1.
  const std::pair<int32_t, int32_t> settled[] = {{p.remainingFrames, p.totalFrames},
                                                 {p.toneRemaining, p.toneTotal},
                                                 {p.pointZoomRemaining, p.pointZoomTotal},
                                                 {p.rotationCentreRemaining, p.rotationCentreTotal}};
  for (const auto& [remaining, total] : settled) {
    EXPECT_EQ(total, 1);
    EXPECT_EQ(remaining, 1);
  }
  // With nothing remaining, the shift is left as it was, at 0 of 0.
  EXPECT_EQ(p.shiftRemaining, 0);
  EXPECT_EQ(p.shiftTotal, 0) << "a transition that does not run keeps its zero total";

  HandRecord edge;
  // Blend 4, anchor 6 and shape kind 5 are the highest values kept as saved.
  edge.look[2] = 4;
  edge.anchor = 6;
  edge.shape = {5, 0, 1};
  const Picture q = readOne(edge, 139);
  EXPECT_EQ(q.targetBlend, 4);
  EXPECT_EQ(q.anchor, 6);
  EXPECT_EQ(q.shapeKind, 5);
}

TEST_F(PictureSaveTest, FilterKindsThatFilterNothingAreDroppedAndShortEntriesRefused) {
  HandRecord r;
  // Kinds 4, 9 and -1 are dropped. Kinds 0, 2, 3 and 5 are kept with all their values, including
  // the extra 99 after the four levels values.
  r.filters = {{4, 1, 2, 3, 4}, {0, 30, 10, 20}, {9}, {-1, 5}, {2, 7}, {3}, {5, 1, 2, 3, 4, 99}};
  const Picture p = readOne(r, 139);
  EXPECT_EQ(p.filters, (std::vector<PictureFilter>{{0, 30, 10, 20}, {2, 7}, {3}, {5, 1, 2, 3, 4, 99}}));

  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> filters;
    int32_t count;
  };
  // Entry sizes below these are refused: kind 0 needs four entries counting its kind, kind 5 five,
  // kind 2 two, and any entry needs a kind.
  const Case refused[] = {
      {"hue with two values", {{0, 30, 10}}, -2},
      {"levels with four", {{5, 1, 2, 3}}, -2},
      {"blur without its strength", {{2}}, -2},
      {"an entry with no kind", {{}}, -2},
      {"a negative filter count", {}, -1},
      {"a filter count beyond the bytes", {{3}}, 1 << 28},
  };
  for (const Case& c : refused) {
    HandRecord bad;
    bad.filters = c.filters;
    bad.filterCount = c.count;
    beginSaveRead(handSection({bad}, 139), 139);
    PictureList list;
    EXPECT_FALSE(readPictureList(list, false)) << c.what;
    // Every refused filter list sets the overrun flag, the negative count included.
    EXPECT_EQ(saveBuffer.overrun, 1) << c.what;
  }
}

TEST_F(PictureSaveTest, LengthsAndCountsNoSectionCanHoldAreRefused) {
  const std::vector<uint8_t> good = handSection({HandRecord(), HandRecord()}, 139);
  // Every cut of a section ends in an overrun, never in a read past it.
  for (size_t length = 0; length < good.size(); ++length) {
    beginSaveRead(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)), 139);
    PictureList list;
    EXPECT_FALSE(readPictureList(list, true)) << length;
    EXPECT_EQ(saveBuffer.overrun, 1) << length;
  }

  HandRecord negativeText, longText;
  negativeText.textLength = -5;
  longText.textLength = 30000;
  for (const HandRecord& r : {negativeText, longText}) {
    beginSaveRead(handSection({r}, 139), 139);
    PictureList list;
    EXPECT_FALSE(readPictureList(list, false)) << r.textLength;
    EXPECT_EQ(saveBuffer.overrun, 1) << r.textLength;
  }

  // 32767 records are announced, but the bytes hold only one.
  beginSaveRead(handSection({HandRecord()}, 139, 32767), 139);
  PictureList many;
  EXPECT_FALSE(readPictureList(many, false)) << "more records announced than bytes left";
  EXPECT_EQ(saveBuffer.overrun, 1);
  // A capacity below 2 shows the list was not reserved from the announced count.
  EXPECT_LT(many.pictures.capacity(), 2u) << "nothing is sized by a count the bytes cannot hold";

  beginSaveRead(handSection({HandRecord()}, 139, -1), 139);
  PictureList negative;
  EXPECT_FALSE(readPictureList(negative, false));
  // A negative picture count fails the section but leaves the overrun flag at 0, unlike a negative
  // filter count.
  EXPECT_EQ(saveBuffer.overrun, 0) << "a negative count fails the section without an overrun";
}

TEST_F(PictureSaveTest, RecordsOutOfOrderAreSortedByNumber) {
  HandRecord a, b, c;
  // One record has a negative number, so the sort must handle numbers below zero.
  a.number = 30;
  b.number = -4;
  c.number = 7;
  const PictureList list = readSection(handSection({a, b, c}, 139), 139);
  ASSERT_EQ(list.pictures.size(), 3u);
  EXPECT_EQ(list.pictures[0].number, -4);
  EXPECT_EQ(list.pictures[1].number, 7);
  EXPECT_EQ(list.pictures[2].number, 30);
}

TEST_F(PictureSaveTest, TextsTooLongForTheirLengthAreCutBeforeAWholeCharacter) {
  PictureList list;
  Picture text;
  text.number = 1;
  text.isText = 1;
  text.textRenderer.shownText = "a";
  // "a" plus 13333 three-byte characters is 1 + 39999 = 40000 bytes, far more than a 16-bit length
  // can carry.
  for (int i = 0; i < 13333; ++i) text.textRenderer.shownText += "あ";
  Picture file = text;
  file.number = 2;
  file.isText = 0;
  file.sourceName = text.textRenderer.shownText;
  list.pictures = {text, file};

  const PictureList read = readSection(sectionOf(list), 139);
  ASSERT_EQ(read.pictures.size(), 2u);
  std::string expected = "a";
  // 1 + 10921 × 3 = 32764 bytes. One more character would make 32767, so the cut falls on the last
  // whole character that fits.
  for (int i = 0; i < 10921; ++i) expected += "あ";
  EXPECT_EQ(read.pictures[0].textRenderer.shownText, expected);
  // The source name is cut at the same place as the text.
  EXPECT_EQ(read.pictures[1].sourceName, expected);
}

// A save kept in memory holds its pictures' texts whole, laid out too,
// though its file holds each cut short: the save cache counts what the save
// really holds.
TEST_F(PictureSaveTest, ASaveKeptInMemoryCountsTheTextsItsPicturesHold) {
  // The text is 1 MiB, and the laid-out copy makes 2 MiB in memory.
  Picture text;
  text.number = 1;
  text.isText = 1;
  text.textRenderer.shownText.assign(size_t{1} << 20, 'x');
  text.textRenderer.laidOutText = text.textRenderer.shownText;
  pictureList.pictures = {text};
  SaveSnapshot snapshot;
  snapshot.parts = copyLiveSavedParts();
  // The file size is that of the written section, which holds the text cut short.
  snapshot.fileBytes = static_cast<int64_t>(sectionOf(pictureList).size());
  // The cache counts at least both whole strings, 2 MiB, not the smaller file size.
  EXPECT_GE(cachedSnapshotBytes(snapshot), int64_t{2} << 20);
  // The global list is cleared so the 2 MiB picture does not reach the fixture's teardown.
  pictureList = PictureList();
}

}  // namespace
