/*
 * Checks the text that says where a script is running. formatProcessingLocation prefers the
 * running interpreter and otherwise falls back to the published currentMapEventId,
 * currentCommonEventId and currentLine. formatEventCallChain and system string 55 list the chain
 * of callers. Interpreters are built by hand and linked with addChild, so no script runs.
 */
#include <gtest/gtest.h>

#include "core/processing_location.h"
#include "i18n/language.h"
#include "interpreter/event_call_chain.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"
#include "state/system_variables.h"

namespace {

// Only the three fields the location text reads are set.
EventInterpreter makeInterpreter(int32_t mapEventId, int32_t commonEventId, int32_t line) {
  EventInterpreter interpreter;
  interpreter.mapEventId = mapEventId;
  interpreter.commonEventIndex = commonEventId;
  interpreter.line = line;
  return interpreter;
}

class ProcessingLocation : public ::testing::Test {
 protected:
  // This is captured when the fixture is built, before SetUp switches to language 0, whose labels
  // the expected strings use; TearDown restores it and clears the published location again.
  int savedLanguage = currentLanguage;

  void SetUp() override {
    currentLanguage = 0;
    screenState.runningInterpreter = nullptr;
    currentMapEventId = -1;
    currentCommonEventId = -1;
    currentLine = 0;
  }
  void TearDown() override {
    currentLanguage = savedLanguage;
    screenState.runningInterpreter = nullptr;
    currentMapEventId = -1;
    currentCommonEventId = -1;
    currentLine = 0;
  }
};

TEST_F(ProcessingLocation, WithoutRunningInterpreterUsesPublishedLocation) {
  struct Case {
    int32_t mapEvent, commonEvent, line;
    const char* expected;
  };
  // An id of -1 drops its label, so the four cases cover each mix of map and common ids.
  const Case cases[] = {
      {3, -1, 7, "処理地点:【マップEv 3 行 7 】"},
      {-1, 12, 0, "処理地点:【コモンEv 12 行 0 】"},
      {4, 9, 15, "処理地点:【マップEv 4 コモンEv 9 行 15 】"},
      {-1, -1, 2, "処理地点:【行 2 】"},
  };
  for (const Case& c : cases) {
    currentMapEventId = c.mapEvent;
    currentCommonEventId = c.commonEvent;
    currentLine = c.line;
    EXPECT_EQ(formatProcessingLocation(), c.expected) << c.mapEvent << " " << c.commonEvent;
  }
}

TEST_F(ProcessingLocation, RunningInterpreterWinsOverPublishedValues) {
  EventInterpreter running = makeInterpreter(8, -1, 21);
  screenState.runningInterpreter = &running;
  currentMapEventId = 3;
  currentLine = 7;
  EXPECT_EQ(formatProcessingLocation(), "処理地点:【マップEv 8 行 21 】");
}

TEST_F(ProcessingLocation, CalledCommonEventShowsItsCallerOnOneLine) {
  // Map event 3 called common event 12 at line 5 and now waits one past it.
  EventInterpreter mapEvent = makeInterpreter(3, -1, 6);
  // The callee prints its own line as stored, while the caller's stored 6 prints as 5, the calling
  // command.
  EventInterpreter& common = mapEvent.addChild(makeInterpreter(-1, 12, 2));
  screenState.runningInterpreter = &common;
  EXPECT_EQ(formatProcessingLocation(), "処理地点:【コモンEv 12 行 2 】       <=[ Ev3  line5 ]");
}

TEST_F(ProcessingLocation, DeepChainIsJoinedWithoutLineBreaks) {
  EventInterpreter top = makeInterpreter(3, -1, 6);
  EventInterpreter& middle = top.addChild(makeInterpreter(-1, 12, 10));
  EventInterpreter& bottom = middle.addChild(makeInterpreter(-1, 40, 1));
  screenState.runningInterpreter = &bottom;
  // Every caller prints one line back (10 as 9, 6 as 5). The items are joined by " <- " with no
  // line breaks, unlike the upward text of formatEventCallChain.
  EXPECT_EQ(formatProcessingLocation(),
            "処理地点:【コモンEv 40 行 1 】       <=[ Common12 line9 <- Ev3  line5 ]");
}

TEST_F(ProcessingLocation, SystemString55IsTheWholeRunningChain) {
  EXPECT_EQ(readSystemString(55), "");
  EventInterpreter top = makeInterpreter(3, -1, 6);
  EventInterpreter& middle = top.addChild(makeInterpreter(-1, 12, 10));
  middle.addChild(makeInterpreter(-1, 40, 1));
  // Running at the middle still lists the chain from the top down to its last callee. A write
  // returns empty and changes nothing.
  screenState.runningInterpreter = &middle;
  EXPECT_EQ(readSystemString(55), "Ev3  line5 -> \r\nCommon12 line9 -> \r\nCommon40 line1");
  EXPECT_EQ(writeSystemString(55, "x"), "");
  EXPECT_EQ(readSystemString(55), "Ev3  line5 -> \r\nCommon12 line9 -> \r\nCommon40 line1");
}

TEST(EventCallChain, ItemsAndJoiners) {
  // A null start gives an empty string either way. A lone interpreter prints its line as stored,
  // and an id of -1 leaves out its Ev or Common part.
  EXPECT_EQ(formatEventCallChain(nullptr, true), "");
  EXPECT_EQ(formatEventCallChain(nullptr, false), "");

  EventInterpreter alone = makeInterpreter(3, -1, 7);
  EXPECT_EQ(formatEventCallChain(&alone, true), "Ev3  line7");
  EXPECT_EQ(formatEventCallChain(&alone, false), "Ev3  line7");

  EventInterpreter neither = makeInterpreter(-1, -1, 4);
  EXPECT_EQ(formatEventCallChain(&neither, true), " line4");

  EventInterpreter both = makeInterpreter(2, 5, 0);
  EXPECT_EQ(formatEventCallChain(&both, true), "Ev2 Common5 line0");
}

TEST(EventCallChain, UpwardAndDownwardFromTheMiddle) {
  EventInterpreter top = makeInterpreter(3, -1, 6);
  EventInterpreter& middle = top.addChild(makeInterpreter(-1, 12, 10));
  middle.addChild(makeInterpreter(-1, 40, 1));

  // Upward stops at the top; downward starts there whatever it was given.
  EXPECT_EQ(formatEventCallChain(&middle, true), "Common12 line9 <- \r\nEv3  line5");
  const std::string down = "Ev3  line5 -> \r\nCommon12 line9 -> \r\nCommon40 line1";
  EXPECT_EQ(formatEventCallChain(&middle, false), down);
  EXPECT_EQ(formatEventCallChain(&top, false), down);
  // Starting at the bottom callee gives the same text.
  EXPECT_EQ(formatEventCallChain(&middle.children.front(), false), down);
}

}  // namespace
