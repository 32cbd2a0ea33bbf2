// Messages and choices from the script to the windows and back: how long a
// message types, the waits the text asks for, closing, a choice under a
// message, and every way a choice ends.

#include <gtest/gtest.h>

#include "interpreter/window_script_fixture.h"

namespace {

using script::choiceOptions;
using script::kChoice;
using script::kMessage;
using script::var;

class MessageScript : public WindowScriptTest {
 protected:
  // A message, then var 1 := 7 to show the script went on.
  void startMessage(const std::string& text) {
    ScriptBuilder s;
    s.add(kMessage, {}, {text}).set(var(1), 7);
    start(s);
  }
  // Frames until the message text shows whole (at most `limit`).
  int framesUntilComplete(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (screenState.messageTextComplete) return n;
    }
    return -1;
  }
};

TEST_F(MessageScript, TypingTakesTheFramesTheSpeedAsks) {
  struct Case {
    int32_t speed, unit;
    std::string text;
    int frames;  // the request is taken in the first, then speed x unit / 30 units a frame
  };
  const Case cases[] = {
      {30, 1, "abcdef", 7}, {60, 1, "abcdef", 4}, {15, 1, "abcdef", 13}, {120, 1, "abcdef", 3},
      {30, 2, "abcdef", 4}, {30, 1, "あいう", 7},  {0, 1, "abcdef", 2},   {-30, 1, "abcdef", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " unit " << c.unit << " " << c.text);
    resetMessage(message_);
    systemState.systemValue9 = c.speed;
    frameUnit = c.unit;
    startMessage(c.text);
    EXPECT_EQ(framesUntilComplete(), c.frames);
    // A speed that would never reveal the text still lets the player close it.
    frameWith(&InputState::decidePushed);
    EXPECT_TRUE(screenState.messageText.empty());
    EXPECT_EQ(interpreter_.waitMessage, 0);
  }
}

TEST_F(MessageScript, DecideClosesTheWholeMessageAndTheScriptGoesOnNextFrame) {
  startMessage("Hello");
  frame();
  EXPECT_EQ(interpreter_.waitMessage, 1);
  EXPECT_EQ(screenState.windowOpen, 1);
  // Decide while typing neither closes nor skips the typing.
  frameWith(&InputState::decidePushed);
  EXPECT_FALSE(screenState.messageText.empty());
  EXPECT_FALSE(screenState.messageTextComplete);
  frames(5);
  EXPECT_TRUE(message_.cursorShown);
  EXPECT_EQ(screenState.systemValue12, 1);
  frames(10);
  EXPECT_EQ(interpreter_.waitMessage, 1);  // a key wait holds until the player answers

  frameWith(&InputState::decidePushed);
  EXPECT_TRUE(screenState.messageText.empty());
  EXPECT_EQ(interpreter_.waitMessage, 0);
  EXPECT_EQ(screenState.windowOpen, 0);
  EXPECT_EQ(variable(1), 0);
  frame();
  EXPECT_EQ(variable(1), 7);
}

TEST_F(MessageScript, CancelAndTheMouseWhereAllowedCloseToo) {
  startMessage("x");
  frames(3);
  frameWith(&InputState::cancelPushed);
  EXPECT_TRUE(screenState.messageText.empty());

  startMessage("x");
  frames(3);
  frameWith(&InputState::mouseLeftPushed);
  EXPECT_FALSE(screenState.messageText.empty());
  systemState.systemValue73 = 1;
  frameWith(&InputState::mouseLeftPushed);
  EXPECT_TRUE(screenState.messageText.empty());
}

TEST_F(MessageScript, KeyWaitInTheTextHoldsUntilDecide) {
  startMessage("ab\\!cd");
  frames(10);
  EXPECT_TRUE(message_.messageRenderer.keyWaitPending);
  EXPECT_TRUE(message_.cursorShown);
  EXPECT_FALSE(screenState.messageTextComplete);
  frameWith(&InputState::decidePushed);
  EXPECT_FALSE(message_.messageRenderer.keyWaitPending);
  EXPECT_FALSE(screenState.messageText.empty());
  EXPECT_GT(framesUntilComplete(), 0);
  EXPECT_EQ(interpreter_.waitMessage, 1);
}

TEST_F(MessageScript, AutoCloseEndsTheMessageWhenItShowsWhole) {
  startMessage("abcd\\^");
  // Four letters at two a frame, then the code's own step.
  EXPECT_EQ(framesUntilComplete(), 5);
  EXPECT_TRUE(screenState.messageText.empty());
  EXPECT_EQ(interpreter_.waitMessage, 0);
  frame();
  EXPECT_EQ(variable(1), 7);
}

TEST_F(MessageScript, OpenDelayCountsUpdates) {
  systemState.systemValue10 = 20;
  startMessage("ab");
  frame();
  EXPECT_EQ(message_.openDelay, 20);
  frames(19);
  EXPECT_EQ(message_.openDelay, 1);
  frame();
  EXPECT_EQ(message_.openDelay, 0);
  EXPECT_TRUE(message_.textPositioned);
}

TEST_F(MessageScript, EmptyMessageShowsOneSpaceAndCloseCommandEndsItWhileTyping) {
  ScriptBuilder s;
  s.add(kMessage, {}, {""});
  start(s);
  frame();
  EXPECT_EQ(screenState.messageText, " ");

  resetMessage(message_);
  systemState.systemValue9 = 1;
  startMessage("a long text that types slowly");
  frames(3);
  screenState.messageCloseRequest = 1;  // what command 105 leaves
  frame();
  EXPECT_TRUE(screenState.messageText.empty());
  EXPECT_EQ(interpreter_.waitMessage, 0);
}

TEST_F(MessageScript, AWindowNeverWritesThroughAScriptThatWentAway) {
  {
    EventInterpreter gone;
    ScriptBuilder s;
    s.add(kMessage, {}, {"x"}).add(kChoice, {choiceOptions(2, 1)}, {"a", "b"});
    startCommands(gone, s.shared());
    runInterpreter(gone);
    EXPECT_EQ(screenState.messageInterpreter, &gone);
    EXPECT_EQ(screenState.choiceInterpreter, &gone);
  }
  EXPECT_EQ(screenState.messageInterpreter, nullptr);
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);
  frames(10);
  frameWith(&InputState::decidePushed);  // closes both; nobody to release
  frame();
  EXPECT_TRUE(screenState.choiceText.empty());
  EXPECT_TRUE(screenState.messageText.empty());

  // A reset script is let go of the same way.
  startMessage("y");
  frame();
  resetInterpreter(interpreter_);
  EXPECT_EQ(screenState.messageInterpreter, nullptr);
}

class ChoiceScript : public WindowScriptTest {
 protected:
  // A choice of `rows` at indent 0, then var 1 := 7.
  void startChoice(int32_t options, std::vector<std::string> rows, bool withMessage = false) {
    ScriptBuilder s;
    if (withMessage) s.add(kMessage, {}, {"Pick one"});
    s.add(kChoice, {options}, std::move(rows)).set(var(1), 7);
    start(s);
  }
  int32_t result() const { return interpreter_.branchState[0]; }
  // Opens the choice and runs its open delay down.
  void openAndSettle() { frames(6); }
};

TEST_F(ChoiceScript, EveryWayAChoiceEndsDeliversItsResult) {
  struct Case {
    const char* name;
    int32_t cancelIndex, flags;
    std::vector<int32_t> directions;  // pushed one per frame first
    uint8_t InputState::*key;         // then this
    bool forcedEnd;
    int32_t expected;  // in the branch state: row + 2 or the special result + 2
  };
  const Case cases[] = {
      {"decide on the first row", -1, 0, {}, &InputState::decidePushed, false, 2},
      {"down then decide", -1, 0, {2}, &InputState::decidePushed, false, 3},
      {"up wraps to the last row", -1, 0, {8}, &InputState::decidePushed, false, 4},
      {"down past the end wraps to the first", -1, 0, {2, 2, 2}, &InputState::decidePushed, false, 2},
      {"cancel gives its index", 3, 0, {}, &InputState::cancelPushed, false, 5},
      {"left with bit 0", -1, 1, {}, &InputState::leftPushed, false, 100},
      {"right with bit 1", -1, 2, {}, &InputState::rightPushed, false, 101},
      {"forced end with bit 2", -1, 4, {2}, nullptr, true, 102},
      {"forced end without bit 2 keeps the row", -1, 0, {2}, nullptr, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startChoice(choiceOptions(3, c.cancelIndex, c.flags), {"One", "Two", "Three"});
    openAndSettle();
    ASSERT_TRUE(choice_.choiceOpen);
    EXPECT_EQ(interpreter_.waitMessage, 1);
    for (int32_t d : c.directions) frameWithDirection(d);
    if (c.forcedEnd) {
      screenState.choiceEndRequest = 1;
      frame();
    } else {
      frameWith(c.key);
    }
    EXPECT_FALSE(choice_.choiceOpen);
    EXPECT_EQ(result(), c.expected);
    EXPECT_EQ(interpreter_.waitMessage, 0);
    EXPECT_TRUE(screenState.choiceText.empty());
    frame();
    EXPECT_EQ(variable(1), 7);
    variable(1) = 0;
  }
}

TEST_F(ChoiceScript, KeysThatTheChoiceDoesNotAllowChangeNothing) {
  startChoice(choiceOptions(2, -1, 0), {"One", "Two"});
  openAndSettle();
  frameWith(&InputState::cancelPushed);
  frameWith(&InputState::leftPushed);
  frameWith(&InputState::rightPushed);
  EXPECT_TRUE(choice_.choiceOpen);
  EXPECT_EQ(screenState.systemValue20, 0);
}

TEST_F(ChoiceScript, UpInTheSameFrameAsDecideMovesFirst) {
  startChoice(choiceOptions(3, -1), {"One", "Two", "Three"});
  openAndSettle();
  inputState.direction4Repeat = 8;
  frameWith(&InputState::decidePushed);
  EXPECT_EQ(result(), 4);
}

TEST_F(ChoiceScript, InitialRowComesFromTheSystemVariableOnce) {
  systemState.systemValue7 = 5;
  startChoice(choiceOptions(3, -1), {"One", "Two", "Three"});
  openAndSettle();
  EXPECT_EQ(choice_.cursorRow, 2);
  EXPECT_EQ(systemState.systemValue7, 0);
}

TEST_F(ChoiceScript, AMouseClickOnARowChoosesIt) {
  systemState.systemValue73 = 1;
  startChoice(choiceOptions(3, -1), {"One", "Two", "Three"});
  openAndSettle();
  ChoiceRect rect;
  ASSERT_TRUE(choiceRowRect(choice_, 2, rect));
  inputState.mouseX = (rect.x1 + rect.x2) / 2;
  inputState.mouseY = (rect.y1 + rect.y2) / 2;
  frame();
  EXPECT_EQ(screenState.systemValue20, 2);  // hovering moves the cursor
  frameWith(&InputState::mouseLeftPushed);
  EXPECT_EQ(result(), 4);
}

TEST_F(ChoiceScript, ARowOfHeightZeroIsSkipped) {
  // An empty first row lays out no line of its own.
  startChoice(choiceOptions(3, -1), {"", "Two", "Three"});
  openAndSettle();
  EXPECT_EQ(choice_.cursorRow, 1);
  frameWithDirection(8);
  EXPECT_EQ(choice_.cursorRow, 2);  // up from row 1 wraps past row 0
  frameWithDirection(2);
  EXPECT_EQ(choice_.cursorRow, 1);
}

TEST_F(ChoiceScript, AMiddleRowOfHeightZeroIsSteppedOverBothWays) {
  startChoice(choiceOptions(3, -1), {"One", "Two", "Three"});
  openAndSettle();
  choice_.choiceRenderer.lineHeights[1] = 0;
  frameWithDirection(2);
  EXPECT_EQ(choice_.cursorRow, 2);
  frameWithDirection(8);
  EXPECT_EQ(choice_.cursorRow, 0);
  frameWithDirection(8);
  EXPECT_EQ(choice_.cursorRow, 2);
  // The mouse never lands on it either.
  systemState.systemValue73 = 1;
  ChoiceRect rect;
  EXPECT_FALSE(choiceRowRect(choice_, 1, rect));
  ASSERT_TRUE(choiceRowRect(choice_, 0, rect));
  inputState.mouseX = (rect.x1 + rect.x2) / 2;
  inputState.mouseY = rect.y2 + 2;  // where row 1 would be
  frame();
  EXPECT_NE(choice_.cursorRow, 1);
}

TEST_F(ChoiceScript, AllRowsEmptyTakeTheCancelBranchAtOnce) {
  startChoice(choiceOptions(2, 1), {"", ""});
  frame();
  EXPECT_EQ(result(), 3);
  EXPECT_EQ(variable(1), 7);
  EXPECT_FALSE(choice_.choiceVisible);
  EXPECT_EQ(screenState.choiceInterpreter, nullptr);
}

TEST_F(ChoiceScript, RowsBeyondTheTenthAreIgnored) {
  std::vector<std::string> rows;
  for (int i = 0; i < 12; ++i) rows.push_back("Row " + std::to_string(i));
  startChoice(choiceOptions(10, -1), rows);
  frame();
  EXPECT_EQ(screenState.choiceOptionTexts[9], "Row 9");
  EXPECT_EQ(screenState.choiceText.find("Row 10"), std::string::npos);
}

TEST_F(ChoiceScript, AResultSlotOutsideTheBranchStateStillReleasesTheScript) {
  startChoice(choiceOptions(2, -1), {"One", "Two"});
  openAndSettle();
  screenState.choiceResultLocation = static_cast<int32_t>(kBranchSlots);
  const auto before = interpreter_.branchState;
  frameWith(&InputState::decidePushed);
  EXPECT_EQ(interpreter_.branchState, before);
  EXPECT_EQ(interpreter_.waitMessage, 0);
}

TEST_F(ChoiceScript, AMessageFollowedByAChoiceWaitsOnceAndClosesWithIt) {
  startChoice(choiceOptions(3, -1), {"One", "Two", "Three"}, true);
  frame();
  EXPECT_EQ(screenState.messageWithChoice, 1);
  EXPECT_FALSE(screenState.choiceText.empty());
  // The choice waits for the whole message text.
  int opened = 0;
  for (int n = 1; n <= 20 && !opened; ++n) {
    frame();
    if (choice_.choiceOpen) opened = n;
  }
  ASSERT_GT(opened, 0);
  EXPECT_FALSE(message_.cursorShown);
  frames(6);
  frameWithDirection(2);
  frameWith(&InputState::decidePushed);
  // The message closes in the same frame as the choice.
  EXPECT_TRUE(screenState.messageText.empty());
  EXPECT_TRUE(screenState.choiceText.empty());
  EXPECT_EQ(result(), 3);
  EXPECT_EQ(interpreter_.waitMessage, 0);
  frame();
  EXPECT_EQ(variable(1), 7);
}

TEST_F(ChoiceScript, AChoiceWaitsWhileAnotherMessageIsShown) {
  screenState.messageText = "someone else's";
  startChoice(choiceOptions(2, -1), {"One", "Two"});
  frames(3);
  EXPECT_TRUE(screenState.choiceText.empty());
  EXPECT_EQ(interpreter_.line, 0);
  screenState.messageText.clear();
  frame();
  EXPECT_FALSE(screenState.choiceText.empty());
}

// The second message of a script starts typing right after the first
// closed; the choice under it waits for its whole text, whatever the first
// message had under it.
TEST_F(ChoiceScript, AChoiceUnderASecondMessageWaitsForItsText) {
  struct Case {
    const char* name;
    bool firstHasChoice;
  };
  const Case cases[] = {{"message, then message and choice", false},
                        {"message and choice, then message and choice", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBuilder s;
    s.add(kMessage, {}, {"First"});
    if (c.firstHasChoice) s.add(kChoice, {choiceOptions(2, -1)}, {"A", "B"});
    s.add(kMessage, {}, {"A second message long enough to take some frames to type out"});
    s.add(kChoice, {choiceOptions(2, -1)}, {"One", "Two"});
    start(s);
    frames(c.firstHasChoice ? 20 : 10);
    frameWith(&InputState::decidePushed);  // closes the first message
    ASSERT_TRUE(screenState.messageText.empty());

    int typed = 0, shown = 0;
    for (int n = 1; n <= 60 && !(typed && shown); ++n) {
      frame();
      if (!typed && screenState.messageTextComplete) typed = n;
      if (!shown && choice_.choiceVisible) shown = n;
    }
    ASSERT_GT(typed, 2) << "the second message types for a while";
    EXPECT_GE(shown, typed) << "no choice rows over a message still typing";
    resetMessage(message_);
    closeChoice(choice_);
  }
}

}  // namespace
