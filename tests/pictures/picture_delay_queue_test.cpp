// Delayed shows wait in the picture's queue with their arguments, Delay
// Reset empties queues, and watched pictures get their debug-log line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "i18n/language.h"
#include "interpreter/interpreter_services.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_show_support.h"
#include "pictures/picture_update.h"
#include "pictures/picture_watch.h"

namespace {

// Fixture for the delay-queue tests: it saves the interpreter services and the language, starts
// and ends each test with an empty watch list, and routes the debugWindowOpen service to a flag
// that test bodies can flip.
class PictureDelayTest : public PictureShowTest {
protected:
  void SetUp() override {
    PictureShowTest::SetUp();
    // Both are copied before anything is replaced, so TearDown can put back exactly what the next
    // test expects to find.
    savedServices_ = interpreterServices;
    savedLanguage_ = currentLanguage;
    currentLanguage = 0;
    watchedPictures.clear();
    // The flag is a static that outlives each test, so it is set back to true here in case an
    // earlier test left it closed.
    windowOpen() = true;
    // The lambda captures nothing and reads the flag only when it is called, so flipping
    // windowOpen() in the middle of a test changes what the code under test sees from then on.
    interpreterServices.debugWindowOpen = [] { return windowOpen(); };
  }
  void TearDown() override {
    interpreterServices = savedServices_;
    currentLanguage = savedLanguage_;
    watchedPictures.clear();
    PictureShowTest::TearDown();
  }
  // A function-local static gives one flag that both the captureless service lambda and the test
  // bodies can reach.
  static bool &windowOpen() {
    static bool open = true;
    return open;
  }

  InterpreterServices savedServices_;
  int32_t savedLanguage_ = 0;
};

// The first show has no delay, so it is applied at once and serves as the reference; the two later
// shows carry delays of 30 and 2, so every checked field must stay as it was and the arguments
// only pile up in the queue.
TEST_F(PictureDelayTest, ADelayedShowOnlyQueuesItsArguments) {
  folder_.png("a.png", 8, 8);
  Picture &p = addPicture(1);
  ShowArguments show;
  show.source = "a.png";
  show.x = 40;
  show.on(p);
  // Copied after the immediate show, so the comparisons below catch any field that a delayed show
  // changed.
  const Picture before = p;

  ShowArguments later;
  later.source = "<SQUARE>";
  later.kind = 4;
  later.divisionsX = 30;
  later.divisionsY = 20;
  later.x = -7;
  later.y = 8;
  later.pattern = 2;
  later.opacity = 100;
  later.blendWord = 0x101;
  later.frames = 9;
  later.zoomX = 50;
  later.zoomY = 60;
  later.angle = 900;
  later.anchor = 4;
  later.color = 0x1000000;
  later.delay = 30;
  later.relative = 1;
  later.on(p);
  FreeShowArguments free;
  free.source = "b.png";
  for (int i = 0; i < 8; ++i)
    free.corners[i] = i + 1;
  free.delay = 2;
  free.on(p);

  EXPECT_EQ(p.targetX, before.targetX);
  EXPECT_EQ(p.followsMap, before.followsMap);
  EXPECT_EQ(p.sourceName, before.sourceName);
  EXPECT_EQ(p.shapeKind, before.shapeKind);
  EXPECT_EQ(p.isFree, before.isFree);
  EXPECT_EQ(p.remainingFrames, before.remainingFrames);
  // Two delayed shows give exactly two entries, kept in the order they arrived.
  ASSERT_EQ(p.delayQueue.size(), 2u);
  // The entry starts with the delay 30, and the other values follow in the order the test set them
  // (kind 4 through relative 1), 16 values in all; the source name is not among them.
  EXPECT_EQ(p.delayQueue[0],
            (PictureDelayEntry{30, 4, 30, 20, -7, 8, 2, 100, 0x101, 9, 50, 60,
                               900, 4, 0x1000000, 1}));
  // The free show's entry has 22 values: delay 2 comes first, the corners 1 to 8 sit at positions
  // 4 to 11, and the rest are the values expected for fields the test never set, such as 255, 100
  // and kNeutralColor.
  EXPECT_EQ(p.delayQueue[1],
            (PictureDelayEntry{2, 5, 1,   1,   1, 2, 3,
                               4, 5, 6,   7,   8, 1, 255,
                               0, 0, 100, 100, 0, 0, kNeutralColor,
                               0}));
  // Texts are kept in a parallel vector with one list per queue entry, in the same order as the
  // entries.
  EXPECT_EQ(p.delayStrings,
            (std::vector<std::vector<std::string>>{{"<SQUARE>"}, {"b.png"}}));
  // Each entry's length must match pictureDelayEntrySize of its second value, so both the 16-value
  // shape and the 22-value shape are checked.
  for (const PictureDelayEntry &entry : p.delayQueue)
    EXPECT_EQ(static_cast<int32_t>(entry.size()),
              pictureDelayEntrySize(entry[1]));
}

// Four pictures each get one delayed erase; the range 2 to 4 takes in pictures 2 and 3, while
// pictures 1 and 5 lie outside it and keep their entry.
TEST_F(PictureDelayTest, DelayResetEmptiesTheQueuesInItsRangeOnly) {
  for (int32_t n : {1, 2, 3, 5}) {
    Picture &p = addPicture(n);
    // The entry is the delay 10, the code delayedErase and two zeros, with an empty text.
    queuePictureDelay(p, {10, delayedErase, 0, 0}, "", PictureWatchKind::erase);
  }
  clearPictureDelays(2, 4);
  EXPECT_EQ(pictureNumbered(1).delayQueue.size(), 1u);
  EXPECT_TRUE(pictureNumbered(2).delayQueue.empty());
  // Clearing drops the parallel text lists as well as the numeric entries, so the two stay the
  // same length.
  EXPECT_TRUE(pictureNumbered(2).delayStrings.empty());
  EXPECT_TRUE(pictureNumbered(3).delayQueue.empty());
  EXPECT_EQ(pictureNumbered(5).delayQueue.size(), 1u);
  // The widest possible bounds reach picture 5, so the range check must cope with INT32_MIN and
  // INT32_MAX.
  clearPictureDelays(INT32_MIN, INT32_MAX);
  EXPECT_TRUE(pictureNumbered(5).delayQueue.empty());
}

TEST_F(PictureDelayTest, TheWatchLineNamesTheCommandAndWhereItRan) {
  watchedPictures = {7};
  Picture &p = addPicture(7);
  struct Case {
    int32_t language;
    PictureWatchKind kind;
    int32_t mapEvent, commonEvent, line;
    const char *expected;
  };
  // An id of -1 leaves that part out of the place; with both ids set, the map event comes before
  // the common event. Language 1 gives the English words "Common" and "line", and language 0 gives
  // its own text.
  const Case cases[] = {
      {0, PictureWatchKind::erase, -1, 2, 4,
       "# PictureWatch=> 7 <Delete/D>\r\n     -->[ｺﾓﾝ2/4行]"},
      {1, PictureWatchKind::erase, -1, 2, 4,
       "# PictureWatch=> 7 <Delete/D>\r\n     -->[Common2/4line]"},
      {0, PictureWatchKind::newPicture, 3, -1, 12,
       "# PictureWatch=> 7 <New/D>\r\n     -->[MapEv3/12行]"},
      {1, PictureWatchKind::move, 3, 6, 1,
       "# PictureWatch=> 7 <Move/D>\r\n     -->[MapEv3/Common6/1line]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    currentLanguage = c.language;
    currentMapEventId = c.mapEvent;
    currentCommonEventId = c.commonEvent;
    currentLine = c.line;
    EXPECT_EQ(logPictureWatch(p, c.kind), c.expected);
  }
}

// In test play with the window open, a second text slot is always reserved next to the source
// name; it is filled only for a watched picture. In any other state, only the name is stored.
TEST_F(PictureDelayTest,
       OnlyAWatchedPictureQueuedInTestPlayWithTheWindowOpenGetsALine) {
  watchedPictures = {7};
  currentCommonEventId = 2;
  currentLine = 4;
  struct Case {
    int32_t number;
    uint8_t testPlay;
    bool windowOpen;
    size_t strings;
    bool line;
  };
  const Case cases[] = {
      {7, 1, true, 2, true},
      {8, 1, true, 2, false},
      {7, 1, false, 1, false},
      {7, 0, true, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.number << " " << int(c.testPlay) << " " << c.windowOpen);
    // The list is emptied for each case, so addPicture starts from a fresh picture.
    clearPictures(pictureList, 1);
    testPlay = c.testPlay;
    windowOpen() = c.windowOpen;
    Picture &p = addPicture(c.number);
    ShowArguments show;
    show.source = "a.png";
    show.delay = 3;
    show.on(p);
    ASSERT_EQ(p.delayStrings.size(), 1u);
    ASSERT_EQ(p.delayStrings[0].size(), c.strings);
    EXPECT_EQ(p.delayStrings[0][0], "a.png");
    // A second slot that exists but is empty means the picture was not watched (picture 8 in the
    // second case).
    if (c.strings == 2) {
      EXPECT_EQ(p.delayStrings[0][1].empty(), !c.line);
    }
    if (c.line) {
      EXPECT_EQ(p.delayStrings[0][1],
                "# PictureWatch=> 7 <New/D>\r\n     -->[ｺﾓﾝ2/4行]");
    }
  }
  // Once the watch list is empty, logPictureWatch returns an empty string even for picture 7.
  watchedPictures.clear();
  windowOpen() = true;
  EXPECT_EQ(
      logPictureWatch(pictureList.pictures[0], PictureWatchKind::newPicture),
      "");
}

} // namespace

namespace {

// The watch line queued with a command reaches the debug log when the
// command runs, and only while the debug window is open in test play.
TEST_F(PictureDelayTest, AQueuedWatchLineIsLoggedWhenItsEntryRuns) {
  // The counter is static so the captureless lambda can reach it; each pass resets it to zero.
  static int changes = 0;
  interpreterServices.debugLogChanged = [] { ++changes; };
  // The line is always queued with the window open; only the window state at the time the entry
  // runs decides whether it is logged.
  for (bool openWhenRun : {true, false}) {
    SCOPED_TRACE(openWhenRun);
    changes = 0;
    debugLog.clear();
    testPlay = 1;
    windowOpen() = true;
    watchedPictures = {7};
    currentCommonEventId = 2;
    currentLine = 4;
    Picture &p = addPicture(7);
    erasePicture(p, 0, 1, 0x1000000);
    // Two texts in the last list show that a watch line was queued with the erase.
    ASSERT_EQ(p.delayStrings.back().size(), 2u);
    windowOpen() = openWhenRun;
    // The entry has run after two updates, as erased being 1 shows.
    updatePicture(p);
    updatePicture(p);
    EXPECT_EQ(p.erased, 1);
    if (openWhenRun) {
      EXPECT_NE(debugLog.find("-->["), std::string::npos);
      // A logged line ends with CRLF, and debugLogChanged fires exactly once for it.
      EXPECT_EQ(debugLog.substr(debugLog.size() - 2), "\r\n");
      EXPECT_EQ(changes, 1);
    } else {
      EXPECT_TRUE(debugLog.empty());
      EXPECT_EQ(changes, 0);
    }
    // Emptied so that the next pass's addPicture(7) starts over.
    clearPictures(pictureList, 1);
  }
  debugLog.clear();
}

} // namespace

namespace {

// Waiting texts may stand past their bound for a moment (copies count in as
// they are made): an entry that brings no text of its own, a delayed move
// or erase, frees nothing by being refused and is queued; a text is not.
TEST_F(PictureDelayTest, PastTheByteBoundOnlyEntriesWithATextAreRefused) {
  struct Case {
    const char *what;
    int32_t code;
    std::string text;
    bool queued;
  } cases[] = {
      {"erase", delayedErase, "", true},
      {"move", delayedMove, "", true},
      {"text show", delayedShowText, "hello", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Picture &p = addPicture(1);
    p.delayQueue.clear();
    p.delayStrings.clear();
    // The waiting text total is set 10 bytes past the bound, so whether an entry is accepted
    // depends only on whether it brings text.
    noteWaitingPictureDelays(1, kMaxWaitingPictureDelayTextBytes + 10);
    // Each entry is zero-filled to the length pictureDelayEntrySize gives for its code, with the
    // delay 10 at index 0 and the code at index 1.
    PictureDelayEntry entry(static_cast<size_t>(pictureDelayEntrySize(c.code)), 0);
    entry[0] = 10;
    entry[1] = c.code;
    queuePictureDelay(p, entry, c.text, PictureWatchKind::move);
    EXPECT_EQ(p.delayQueue.size(), c.queued ? 1u : 0u);
    EXPECT_EQ(takePictureDelayRefusal(),
              c.queued ? PictureDelayRefusal::none : PictureDelayRefusal::textBytes);
  }
  // The waiting count is set back to zero so that later tests do not start out past the bound.
  noteWaitingPictureDelays(0, 0);
}

}  // namespace
