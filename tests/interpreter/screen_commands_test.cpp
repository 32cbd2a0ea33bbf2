// The screen colour command and the start of a prepared transition.

#include <gtest/gtest.h>

#include "core/screen_geometry.h"
#include "interpreter/screen_commands.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"
#include "platform/window.h"
#include "script_harness.h"
#include "state/system_state.h"

namespace {

using namespace script;

// Bit 24 of the first argument selects a flash instead of a tone change.
constexpr int32_t kScreenColor = 151;
constexpr int32_t kFreeze = 161;
constexpr int32_t kPrepareTransition = 162;
constexpr int32_t kFlash = 1 << 24;

// Red goes in the low byte, green in the next and blue in the third. For example, packedColour(0,
// 200, 100) = 51200 + 6553600 = 6604800.
constexpr int32_t packedColour(int32_t red, int32_t green, int32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// The five fields let one comparison cover the colour and both timers. The defaulted == compares
// them member by member.
struct Effect {
  int16_t red, green, blue, framesLeft, frames;
  bool operator==(const Effect&) const = default;
};

Effect toneTarget() {
  const SystemState& s = systemState;
  return {s.toneTargetRed, s.toneTargetGreen, s.toneTargetBlue, s.toneFramesLeft, s.toneFrames};
}
Effect flash() {
  const SystemState& s = systemState;
  return {s.flashRed, s.flashGreen, s.flashBlue, s.flashFramesLeft, s.flashFrames};
}

// For tones, a channel c from 0 to 200 becomes (c − 100) × 255 / 100, truncated, so 50 gives −127
// and 101 gives 2. A time t lasts t + 1 frames, so 29 gives 30. A negative time gives 1 frame, and
// 100000 is clamped to 32767. In the long-form flash, 200 gives 510. The channel given by variable
// 8 clamps to −32768.
TEST_F(InterpreterTest, ScreenColourConvertsEachChannelAndCountsTimePlusOne) {
  struct Case {
    const char* what;
    std::vector<int32_t> arguments;
    bool isFlash;
    Effect expected;
  };
  variable(7) = 50;
  variable(8) = -2'000'000'000;
  const Case cases[] = {
      {"neutral tone, packed", {packedColour(100, 100, 100), 0}, false, {0, 0, 0, 1, 1}},
      {"black and white tone, packed", {packedColour(0, 200, 100), 29}, false, {-255, 255, 0, 30, 30}},
      {"red 50 truncates toward zero", {packedColour(50, 150, 101), 1}, false, {-127, 127, 2, 2, 2}},
      {"long form wins over the packed colour", {packedColour(0, 0, 0), 4, var(7), 100, 199}, false,
       {-127, 0, 252, 5, 5}},
      {"flash, long form", {kFlash, 10, 200, 100, 0}, true, {510, 255, 0, 11, 11}},
      {"flash, packed", {kFlash | packedColour(100, 0, 49), 0}, true, {255, 0, 125, 1, 1}},
      {"short long form reads the missing blue as 0", {0, 0, 100, 100}, false, {0, 0, -255, 1, 1}},
      {"negative time takes effect at once", {packedColour(0, 0, 0), -20}, false, {-255, -255, -255, 1, 1}},
      {"a time past the 16-bit timers stays countable", {packedColour(0, 0, 0), 100000}, false,
       {-255, -255, -255, 32767, 32767}},
      {"huge channels stay at the ends of the field", {0, 0, var(8), 100, 100}, false, {-32768, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a default state, so the effect the command must leave alone can be
    // compared with a fresh SystemState.
    systemState = SystemState();
    runScript(ScriptBuilder().add(kScreenColor, c.arguments).set(var(1), 1));
    EXPECT_EQ(variable(1), 1);
    variable(1) = 0;
    // The other effect, tone or flash, has to keep its default values.
    const Effect untouched = c.isFlash ? toneTarget() : flash();
    EXPECT_EQ(c.isFlash ? flash() : toneTarget(), c.expected);
    const SystemState fresh;
    EXPECT_EQ(untouched, (c.isFlash ? Effect{fresh.toneTargetRed, fresh.toneTargetGreen, fresh.toneTargetBlue,
                                             fresh.toneFramesLeft, fresh.toneFrames}
                                    : Effect{fresh.flashRed, fresh.flashGreen, fresh.flashBlue,
                                             fresh.flashFramesLeft, fresh.flashFrames}));
  }
}

// The change starts from the tone in effect. One update leaves red at −40, and four more reach the
// target at 100, which is neutral.
TEST_F(InterpreterTest, AToneChangeStartsFromTheToneInEffect) {
  systemState.toneRed = -40;
  systemState.toneGreen = 12;
  systemState.toneBlue = 255;
  runScript(ScriptBuilder().add(kScreenColor, {packedColour(100, 100, 100), 3}));
  EXPECT_EQ(systemState.toneStartRed, -40);
  EXPECT_EQ(systemState.toneStartGreen, 12);
  EXPECT_EQ(systemState.toneStartBlue, 255);
  // The effects update walks from there to the target.
  systemState.updateScreenEffects();
  EXPECT_EQ(systemState.toneRed, -40);
  for (int frame = 0; frame < 4; ++frame) systemState.updateScreenEffects();
  EXPECT_EQ(systemState.toneRed, 0);
  EXPECT_EQ(systemState.toneBlue, 0);
}

// Sets an 8×6 screen at scale 1 with fresh transition buffers. A prepared transition lasts 12
// frames, and noTransitionRule makes it a fade unless a test clears it.
class TransitionCommandTest : public InterpreterTest {
 protected:
  static constexpr int kW = 8;
  static constexpr int kH = 6;

  void SetUp() override {
    InterpreterTest::SetUp();
    savedWidth_ = screenWidth;
    savedHeight_ = screenHeight;
    savedScale_ = screenScale;
    screenWidth = kW;
    screenHeight = kH;
    screenScale = 1;
    kitSetScreenMode(kW, kH, 32, 60);
    kitDeleteAllGraphs();
    screenState.createTransitionBuffers();
    screenState.transitionValue = 12;
    screenState.noTransitionRule = 1;
  }
  void TearDown() override {
    kitDeleteAllGraphs();
    screenWidth = savedWidth_;
    screenHeight = savedHeight_;
    screenScale = savedScale_;
    InterpreterTest::TearDown();
  }

  static void fillScreen(uint32_t argb) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) kitSetGraphPixel(kKitBackBuffer, x, y, argb);
  }
  // Samples pixel (3,2) of the transition buffer with alpha dropped.
  static uint32_t captured() { return kitGetGraphPixel(screenState.transitionBuffer(), 3, 2) & 0xFFFFFFu; }

 private:
  int32_t savedWidth_ = 0, savedHeight_ = 0, savedScale_ = 1;
};

// The prepare command copies the drawn screen and copies the prepared 12 into all three timers.
// With no rule, it fades.
TEST_F(TransitionCommandTest, StartsThePreparedTransitionFromTheScreenAsDrawn) {
  fillScreen(0xFF112233u);
  runScript(ScriptBuilder().add(kPrepareTransition).set(var(1), 1));
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(captured(), 0x112233u);
  EXPECT_EQ(screenState.transitionActive, 1);
  EXPECT_EQ(screenState.drawSuppressed, 0);
  EXPECT_EQ(screenState.transitionTimeLeft, 12);
  EXPECT_EQ(screenState.transitionDrawTimeLeft, 12);
  EXPECT_EQ(screenState.transitionFrames, 12);
  EXPECT_EQ(screenState.transitionFade, 1);
}

// The freeze capture wins over the later screen contents, and starting the transition clears
// drawSuppressed.
TEST_F(TransitionCommandTest, RightAfterAFreezeTheFreezesCaptureIsUsed) {
  fillScreen(0xFFAA0000u);
  runScript(ScriptBuilder().add(kFreeze).set(var(1), 1));
  ASSERT_EQ(variable(1), 1);
  EXPECT_EQ(screenState.drawSuppressed, 1);
  fillScreen(0xFF00BB00u);  // what a later draw would leave on the screen
  runScript(ScriptBuilder().add(kPrepareTransition).set(var(2), 1));
  EXPECT_EQ(variable(2), 1);
  EXPECT_EQ(captured(), 0xAA0000u);
  EXPECT_EQ(screenState.transitionActive, 1);
  EXPECT_EQ(screenState.drawSuppressed, 0);
}

// With a window open the buffer stays empty, yet the transition still starts and the call returns
// true.
TEST_F(TransitionCommandTest, WhileAWindowHasWorkNothingIsCaptured) {
  fillScreen(0xFF445566u);
  screenState.windowOpen = 1;
  EXPECT_TRUE(cmdPrepareTransition());
  EXPECT_EQ(captured(), 0u);
  EXPECT_EQ(screenState.transitionActive, 1);
}

TEST_F(TransitionCommandTest, WaitsFrameByFrameWhileOneRuns) {
  screenState.transitionActive = 1;
  screenState.transitionTimeLeft = 3;
  fillScreen(0xFF010203u);
  EventInterpreter& run = runScript(ScriptBuilder().add(kPrepareTransition).set(var(1), 1), -1, 3);
  EXPECT_EQ(variable(1), 0);
  EXPECT_EQ(run.line, 0);
  EXPECT_EQ(captured(), 0u) << "a running transition keeps its capture";
  screenState.transitionActive = 0;
  runFrame(run);
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(screenState.transitionActive, 1);
  EXPECT_EQ(captured(), 0x010203u);
}

// When the running rule graph matches ruleGraph, it is kept. When it differs, the old graph is
// released and the current rule replaces it. With a rule present, transitionFade is 0.
TEST_F(TransitionCommandTest, TheRunningRuleGraphicIsReleasedOnlyWhenReplaced) {
  const int32_t rule = kitMakeGraph(kW, kH);
  const int32_t older = kitMakeGraph(kW, kH);
  int w = 0, h = 0;

  screenState.ruleGraph = rule;
  screenState.transitionRuleGraph = rule;
  screenState.noTransitionRule = 0;
  EXPECT_TRUE(cmdPrepareTransition());
  EXPECT_EQ(kitGetGraphSize(rule, &w, &h), 0) << "the same graphic stays";
  EXPECT_EQ(screenState.transitionRuleGraph, rule);
  EXPECT_EQ(screenState.transitionFade, 0);

  screenState.transitionActive = 0;
  screenState.transitionRuleGraph = older;
  EXPECT_TRUE(cmdPrepareTransition());
  EXPECT_EQ(kitGetGraphSize(older, &w, &h), -1) << "the replaced one is released";
  EXPECT_EQ(kitGetGraphSize(rule, &w, &h), 0);
  EXPECT_EQ(screenState.transitionRuleGraph, rule);
}

}  // namespace
