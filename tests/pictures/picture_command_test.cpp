// The picture command run from scripts: what its packed settings and
// elements make of a show, move, erase and delay reset, over which
// pictures, and the watch lines it writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/command_dispatcher.h"
#include "pictures/picture_argument_support.h"
#include "pictures/picture_command_fixture.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_values.h"

namespace {

using namespace picture_script;

class PictureCommand : public PictureCommandTest {
 protected:
  void SetUp() override {
    PictureCommandTest::SetUp();
    folder_.png("a.png", 4, 4, 0xFFFF0000u);
  }
  // A picture shown at once from "a.png" with zooms 70 and 80.
  void showA(int32_t number) {
    Elements e;
    e.number = number;
    e.zoom = 70;
    e.zoomY = 80;
    picture({.zoomMode = 3}, e);
  }
};

TEST_F(PictureCommand, ShowsCoverTheRangeInEitherOrderOnlyWithTheFlagAndItsElement) {
  struct Case {
    const char* what;
    bool range;
    size_t count;
    std::vector<int32_t> shown;
  } cases[] = {
      {"10 to 5", true, 26, {5, 6, 7, 8, 9, 10}},
      {"no range flag", false, 26, {10}},
      {"range end missing", true, 15, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPictures();
    Elements e;
    e.number = 10;
    e.rangeEnd = 5;
    e.count = c.count;
    picture({.range = c.range}, e);
    EXPECT_EQ(numbers(), c.shown);
    for (const Picture& p : pictureList.pictures) {
      EXPECT_EQ(p.sourceName, "a.png");
      EXPECT_EQ(p.showOriginCommon, 2);
    }
  }
}

TEST_F(PictureCommand, AQueuedShowHoldsWhatTheSettingsAndElementsSay) {
  // A delayed show keeps every value it would pass in its queue entry:
  // delay, kind, divisions, x, y, pattern, opacity, blend word, time,
  // zoom x, zoom y, angle, anchor, colour, relative.
  struct Case {
    const char* what;
    Settings settings;
    int32_t color;
    std::vector<int32_t> entry;
  } cases[] = {
      {"zoom mode 0", {.blend = 2, .anchor = 1, .zoomMode = 0}, kNeutral,
       {5, 0, 1, 1, 8, 9, 1, 255, 2, 3, 150, 150, 45, 1, kNeutral, 0}},
      {"zoom mode 1", {.zoomMode = 1}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 100, 150, 45, 0, kNeutral, 0}},
      {"zoom mode 2", {.zoomMode = 2}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 100, 45, 0, kNeutral, 0}},
      {"zoom mode 3", {.zoomMode = 3}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 60, 45, 0, kNeutral, 0}},
      {"zoom mode 4", {.zoomMode = 4}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, kKeep, kKeep, 45, 0, kNeutral, 0}},
      {"zoom mode 9", {.zoomMode = 9}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 100, 100, 45, 0, kNeutral, 0}},
      {"relative", {.coordinates = 1}, kNeutral, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 150, 45, 0, kNeutral, 1}},
      {"coordinate mode 2 is absolute", {.coordinates = 2}, kNeutral,
       {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 150, 45, 0, kNeutral, 0}},
      {"map link", {.blend = 3, .mapLink = true}, kNeutral,
       {5, 0, 1, 1, 8, 9, 1, 255, 259, 3, 150, 150, 45, 0, kNeutral, 0}},
      {"drawing option wins", {.blend = 3, .mapLink = true, .drawOption = true}, kNeutral,
       {5, 0, 1, 1, 8, 9, 1, 255, 515, 3, 150, 150, 45, 0, kNeutral, 0}},
      {"keep colour", {}, 0x1000000 | 10, {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 150, 45, 0, 0x1000000 | 10, 0}},
      {"colour from elements", {}, 0x2000000 | 0x1000000,
       {5, 0, 1, 1, 8, 9, 1, 255, 0, 3, 150, 150, 45, 0, 200 * 65536 + 0 * 256 + 100, 0}},
      {"window skin", {.source = 3, .fourCorners = true}, kNeutral,
       {5, 4, 1, 1, 8, 9, 1, 255, 0, 3, 150, 150, 45, 0, kNeutral, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPictures();
    Elements e;
    e.time = 3;
    e.x = 8;
    e.y = 9;
    e.zoom = 150;
    e.zoomY = 60;
    e.angle = 45;
    e.delay = 5;
    e.color = c.color;
    e.red = 250;
    e.green = -5;
    e.blue = 100;
    picture(c.settings, e);
    ASSERT_EQ(pictureList.pictures.size(), 1u);
    ASSERT_EQ(numbered(1).delayQueue.size(), 1u);
    EXPECT_EQ(numbered(1).delayQueue[0], c.entry);
    EXPECT_EQ(numbered(1).delayStrings[0][0], "a.png");
  }
}

TEST_F(PictureCommand, ColourBit25TakesTheElementsClamped) {
  Elements e;
  e.color = 0x2000000;
  e.red = 250;
  e.green = -5;
  e.blue = 100;
  picture({}, e);
  EXPECT_EQ(numbered(1).targetColor, decodePictureColor(200 * 65536 + 0 * 256 + 100));
}

TEST_F(PictureCommand, AFourCornerShowTakesTheCornersAndKeepsZoomAndAngle) {
  Elements e;
  e.x = 1;
  e.y = 2;
  e.delay = 5;
  e.zoom = 150;
  e.angle = 45;
  for (int i = 0; i < 6; ++i) e.corners[i] = 10 + i;
  picture({.fourCorners = true}, e);
  const std::vector<int32_t> entry{5, 5, 1, 1, 1, 2, 10, 11, 12, 13, 14, 15, 1, 255, 0, 0, kKeep, kKeep, kKeep, 0,
                                   kNeutral, 0};
  EXPECT_EQ(numbered(1).delayQueue.at(0), entry);
}

TEST_F(PictureCommand, SourcesGiveTheNameOrTextAsTheShowTakesIt) {
  stringVariable(5) = "a\nb.png";
  variable(4) = 12;
  struct Case {
    int32_t source;
    const char* name;
  } cases[] = {
      {0, "pic\\v[4].png"},  // a file name as stored
      {1, "a\\nb.png"},      // a string variable's line break as backslash and n
      {2, "pic12.png"},       // a text expanded
      {3, "pic\\v[4].png"},
      {4, "a\nb.png"},
  };
  for (const Case& c : cases) {
    resetPictures();
    Elements e;
    e.stringVariable = script::text(5);
    e.delay = 1;  // the queue keeps the name exactly as passed
    picture({.source = c.source}, e, {"pic\\v[4].png"});
    ASSERT_EQ(numbered(1).delayStrings.size(), 1u) << c.source;
    EXPECT_EQ(numbered(1).delayStrings[0][0], c.name) << c.source;
  }
}

TEST_F(PictureCommand, MovesTakeTheZoomModeAndStampTheirOrigin) {
  struct Case {
    int32_t zoomMode;
    double zoomX, zoomY;
  } cases[] = {{4, 70, 80}, {1, 100, 150}, {0, 150, 150}, {2, 150, 100}};
  for (const Case& c : cases) {
    resetPictures();
    showA(1);
    Elements e;
    e.zoom = 150;
    e.x = 12;
    e.opacity = 128;
    picture({.operation = 1, .zoomMode = c.zoomMode}, e);
    const Picture& p = numbered(1);
    EXPECT_EQ(p.targetZoomX, c.zoomX) << c.zoomMode;
    EXPECT_EQ(p.targetZoomY, c.zoomY) << c.zoomMode;
    EXPECT_EQ(p.targetX, 12);
    EXPECT_EQ(p.targetOpacity, 128);
    EXPECT_EQ(p.moveOriginMap, mapState.mapId);
    EXPECT_EQ(p.moveOriginCommon, 2);
    EXPECT_EQ(p.moveOriginLine, 0);
  }
}

TEST_F(PictureCommand, MovesEraseAndDelayResetsVisitOnlyExistingPicturesOfTheRange) {
  showA(3);
  showA(7);
  showA(12);
  // Erase 9..1 over 10 frames: elements 3 time, 4 delay, 6 range end.
  runScript(ScriptBuilder().add(kPicture, {Settings{.operation = 2, .range = true}.packed(), 9, 10, 0, 0, 1}), 2);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{3, 7, 12}));
  EXPECT_EQ(numbered(3).erasing, 1);
  EXPECT_EQ(numbered(7).erasing, 1);
  EXPECT_EQ(numbered(7).remainingFrames, 10);
  EXPECT_EQ(numbered(12).erasing, 0);

  // A queued erase of 12 from a move's range end, then a delay reset of it
  // over 12..20 (element 3 the range end).
  runScript(ScriptBuilder().add(kPicture, {Settings{.operation = 2}.packed(), 12, 10, 30}), 2);
  EXPECT_EQ(numbered(12).delayQueue.size(), 1u);
  runScript(ScriptBuilder().add(kPicture, {Settings{.operation = 3, .range = true}.packed(), 20, 12}), 2);
  EXPECT_TRUE(numbered(12).delayQueue.empty());
  EXPECT_EQ(numbers(), (std::vector<int32_t>{3, 7, 12}));
}

TEST_F(PictureCommand, MissingElementsReadAsZero) {
  showA(1);
  // A move of picture 1 with nothing after the number: x, y, opacity,
  // zoom and angle 0, at once.
  runScript(ScriptBuilder().add(kPicture, {Settings{.operation = 1}.packed(), 1}), 2);
  const Picture& p = numbered(1);
  EXPECT_EQ(p.targetX, 0);
  EXPECT_EQ(p.targetOpacity, 0);
  EXPECT_EQ(p.targetZoomX, 0);
  EXPECT_EQ(p.targetAngle, 0);
  EXPECT_EQ(p.targetColor, decodePictureColor(kNeutral));
  EXPECT_TRUE(p.delayQueue.empty());
  // A command of the code alone acts on picture 0, which does not exist.
  runScript(ScriptBuilder().add(kPicture, {}), 2);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 1}));  // a refused show keeps its record
}

TEST_F(PictureCommand, WatchLinesNameTheOperationAndDelay) {
  watchedPictures = {4, 5, 30};
  struct Case {
    const char* what;
    Settings settings;
    int32_t delay;
    std::string expected;
  } cases[] = {
      {"show with delay", {.range = true}, 30,
       "# PictureWatch=> 4 <New(D30)>\r\n     -->[Common2/0line]\r\n"
       "# PictureWatch=> 5 <New(D30)>\r\n     -->[Common2/0line]\r\n"},
      {"move at once", {.operation = 1, .range = true}, 0,
       "# PictureWatch=> 4 <Move>\r\n     -->[Common2/0line]\r\n"
       "# PictureWatch=> 5 <Move>\r\n     -->[Common2/0line]\r\n"},
      {"unknown operation", {.operation = 5, .range = true}, 30, "# PictureWatch=> 4 <>\r\n     -->[Common2/0line]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    debugLog.clear();
    Elements e;
    e.number = 4;
    e.rangeEnd = 6;
    e.delay = c.delay;
    picture(c.settings, e);
    EXPECT_EQ(debugLog, c.expected);
  }
}

TEST_F(PictureCommand, AnUnknownOperationOnlyWritesWatchLines) {
  showA(4);
  const Picture before = numbered(4);
  watchedPictures = {4};
  debugLog.clear();
  Elements e;
  e.number = 4;
  e.x = 50;
  picture({.operation = 5}, e);
  EXPECT_EQ(debugLog, "# PictureWatch=> 4 <>\r\n     -->[Common2/0line]\r\n");
  EXPECT_EQ(numbers(), (std::vector<int32_t>{4}));
  EXPECT_EQ(numbered(4).targetX, before.targetX);
  EXPECT_EQ(numbered(4).moveOriginLine, before.moveOriginLine);
  EXPECT_EQ(numbered(4).remainingFrames, before.remainingFrames);
  EXPECT_TRUE(numbered(4).delayQueue.empty());
}

TEST_F(PictureCommand, AWatchedShowWithDelayIsTaggedAndAnEffectOnItToo) {
  watchedPictures = {7};
  Elements e;
  e.number = 7;
  e.delay = 30;
  picture({}, e);
  EXPECT_EQ(debugLog, "# PictureWatch=> 7 <New(D30)>\r\n     -->[Common2/0line]\r\n");
  debugLog.clear();
  effect(0, 1, {10, 9, 5, 100, 100, 100});
  EXPECT_EQ(debugLog, "# PictureWatch=> 7 <Effect>\r\n     -->[Common2/0line]\r\n");
}

}  // namespace

namespace {

using namespace picture_script;

TEST_F(PictureCommandTest, AMoveOverEveryNumberVisitsOnlyThePicturesThatExist) {
  folder_.png("a.png", 4, 4);
  // Numbers from a million up are storage locations: the large ones come
  // from variables.
  variable(1) = 2'000'000'000;
  variable(2) = 2147483646;
  for (int32_t n : {-2'000'000'000, 5, script::var(1)}) {
    Elements e;
    e.number = n;
    picture({}, e);
  }
  Elements e;
  e.number = -2147483647;
  e.rangeEnd = script::var(2);
  e.x = 33;
  picture({.operation = 1, .zoomMode = 4, .range = true}, e);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{-2'000'000'000, 5, 2'000'000'000}));
  for (const Picture& p : pictureList.pictures) EXPECT_EQ(p.targetX, 33) << p.number;
}

TEST_F(PictureCommandTest, ANameLeavingTheGameFolderIsNotRead) {
  folder_.png("../outside.png", 4, 4);  // beside the data folder
  Elements e;
  picture({}, e, {"../outside.png"});
  EXPECT_EQ(numbered(1).erased, 1);
  EXPECT_EQ(numbered(1).graphHandle, 0);
  EXPECT_FALSE(reports().empty());
}

}  // namespace

namespace {

using namespace picture_script;

// A command over a range counts each picture past the first as a step of
// the frame: a range of thousands in a loop meets the step limit, which is
// reported, and the script goes on in a later frame after the pause.
TEST_F(PictureCommandTest, RangesEndAtTheFrameStepLimit) {
  folder_.png("a.png", 4, 4);
  constexpr int32_t kLast = 1000;
  struct Case {
    const char* what;
    std::vector<int32_t> command;                 // first 1, last kLast
    bool (*touched)(const Picture&);
  } cases[] = {
      {"delayed show",
       {Settings{.range = true}.packed(), 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, kNeutralEffectColor, 30, kLast},
       [](const Picture& p) { return p.delayQueue.size() == 1; }},
      {"move",
       {Settings{.operation = 1, .range = true}.packed(), 1, 10, 1, 1, 1, 255, 50, 0, 100, 0, 0, kNeutralEffectColor,
        0, kLast},
       [](const Picture& p) { return p.targetX == 50; }},
      {"erase", {Settings{.operation = 2, .range = true}.packed(), 1, 10, 0, 0, kLast},
       [](const Picture& p) { return p.erasing == 1; }},
      {"flash effect", {effectKind(0, 0), 10, 1, kLast, 255, 0, 0},
       [](const Picture& p) { return p.flashTotal != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPictures();
    Elements all;
    all.rangeEnd = kLast;
    picture({.range = true}, all);
    ASSERT_EQ(pictureList.pictures.size(), size_t{kLast});
    reports().clear();

    const int32_t code = c.command[0] == effectKind(0, 0) ? kEffect : kPicture;
    start(interpreter_, ScriptBuilder().add(code, c.command).set(script::var(999), 1), 2);
    screenState.frameCommandSteps = kFrameStepLimit - 100;
    screenState.updateTimes[0] = kitGetUs();
    runInterpreter(interpreter_);
    size_t touched = 0;
    for (const Picture& p : pictureList.pictures) touched += c.touched(p) ? 1 : 0;
    EXPECT_GT(touched, 50u);
    EXPECT_LT(touched, 150u) << "pictures past the budget are left alone";
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(variable(999), 0) << "the interpreter pauses after the report";
    for (int frame = 0; frame < 5; ++frame) runFrame(interpreter_);
    EXPECT_EQ(variable(999), 1) << "the script goes on after the range";
    variable(999) = 0;
  }
}

// Delayed commands wait in memory until they run: past the limit of waiting
// entries the command that queues one is reported and ends its script. The
// per-frame update counts the waiting entries afresh, so the limit follows
// what actually waits.
TEST_F(PictureCommandTest, QueuingPastTheWaitingLimitEndsTheScript) {
  folder_.png("a.png", 4, 4);
  Elements delayed;
  delayed.delay = 30;
  delayed.rangeEnd = 10;
  noteWaitingPictureDelays(kMaxWaitingPictureDelays - 4);
  runScript(ScriptBuilder()
                .add(kPicture, delayed.arguments({.range = true}), {"a.png"})
                .set(script::var(999), 1),
            2, 3);
  size_t queued = 0;
  for (const Picture& p : pictureList.pictures) queued += p.delayQueue.size();
  EXPECT_EQ(queued, 4u);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("500000"), std::string::npos) << reports()[0].line1;
  EXPECT_EQ(variable(999), 0) << "the script ended at the command";

  // The frame's update finds only the four entries waiting.
  updatePictures();
  EXPECT_EQ(waitingPictureDelays(), 4);
  reports().clear();
  runScript(ScriptBuilder().add(kPicture, delayed.arguments({.range = true}), {"a.png"}).set(script::var(999), 1), 2);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(variable(999), 1);
  EXPECT_EQ(waitingPictureDelays(), 14);
}

// Each delayed text show keeps its own copy of the text in each picture it
// waits for, so a loop of delayed shows of a long text would take memory
// without end well within the count limit. The bytes of the waiting texts
// are bounded too: the show that would pass the bound is reported and ends
// its script, as the count's does, and what waits is counted afresh each
// frame.
TEST_F(PictureCommandTest, DelayedTextsPastTheirByteLimitEndTheScript) {
  struct Case {
    const char* what;
    int64_t roomLeft;
    size_t queued;
    bool refused;
  } cases[] = {
      {"room for every text", 10 * 6, 10, false},
      {"room for two texts", 2 * 6 + 5, 2, true},
      {"no room", 0, 0, true},
  };
  const std::string text = "hello!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPictures();
    reports().clear();
    variable(999) = 0;
    Elements delayed;
    delayed.delay = 30;
    delayed.rangeEnd = 10;
    noteWaitingPictureDelays(0, kMaxWaitingPictureDelayTextBytes - c.roomLeft);
    runScript(ScriptBuilder()
                  .add(kPicture, delayed.arguments({.source = 2, .range = true}), {text})
                  .set(script::var(999), 1),
              2, 3);
    size_t queued = 0;
    for (const Picture& p : pictureList.pictures) queued += p.delayQueue.size();
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(variable(999), c.refused ? 0 : 1);
    if (c.refused) {
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_NE(reports()[0].line1.find("128 MB"), std::string::npos) << reports()[0].line1;
    } else {
      EXPECT_TRUE(reports().empty());
    }
    updatePictures();
    EXPECT_EQ(waitingPictureDelayTextBytes(), static_cast<int64_t>(c.queued * text.size()));
  }
}

}  // namespace
