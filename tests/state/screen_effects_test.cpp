/*
 * Tests the screen-effect state: tone, flash and filter countdowns, blur and hue-saturation filter
 * values, hue wrapping, tone brightness, transition buffers and fade, rule and held transitions,
 * once-per-frame captures, filter-graph routing and cursor clipping. The fixture shrinks the
 * screen to 16×12 at scale 1 and frame unit 1, resets the kit's draw state, and puts the globals
 * back in TearDown. Most tests call updateScreenEffects once per frame, then apply or draw, and
 * read pixels back through at().
 */
#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "platform/blend.h"
#include "platform/capture.h"
#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/raster.h"
#include "platform/window.h"
#include "state/screen_effects.h"
#include "state_test_support.h"

namespace {

class ScreenEffectsTest : public GameStateFixture {
 protected:
  // A small screen keeps each full-screen graph, capture and buffer cheap, and solid() fills
  // exactly this size.
  static constexpr int kW = 16;
  static constexpr int kH = 12;

  // The screen globals and window mode are saved before the base SetUp runs, so TearDown restores
  // the values from before the whole fixture.
  void SetUp() override {
    saved_ = {screenWidth, screenHeight, screenScale, frameUnit};
    savedWindowMode_ = gameIniSettings.windowModeFlag;
    GameStateFixture::SetUp();
    screenWidth = kW;
    screenHeight = kH;
    screenScale = 1;
    frameUnit = 1;
    // Sets the kit's screen to the same kW×kH as the globals, so captures and transition buffers
    // match the pixels that are read back.
    kitSetScreenMode(kW, kH, 32, 60);
    // Drops graphs left by earlier tests, so handle checks such as "no graph yet" start from
    // nothing.
    kitDeleteAllGraphs();
    resetDrawState();
    kitClearDrawTarget();
  }
  void TearDown() override {
    // Cleared first because CursorClipping installs recordClip, which writes into this file's
    // vector and must not be called after the test.
    setCursorClipApplier(nullptr);
    gameIniSettings.windowModeFlag = savedWindowMode_;
    GameStateFixture::TearDown();
    kitDeleteAllGraphs();
    resetDrawState();
    screenWidth = saved_[0];
    screenHeight = saved_[1];
    screenScale = saved_[2];
    frameUnit = saved_[3];
  }
  // Called between frames because an apply step can leave the draw target, blend mode or
  // brightness changed, and the next frame would be drawn through them.
  static void resetDrawState() {
    kitSetDrawTarget(-2);
    kitSetBlendMode(0, 255);
    kitSetDrawBrightness(255, 255, 255);
  }
  // Masks off alpha, so expected values are plain 24-bit RGB such as 0xC80000. By default it reads
  // handle -2, the same target resetDrawState selects.
  static uint32_t at(int x, int y, int32_t graph = -2) { return kitGetGraphPixel(graph, x, y) & 0xFFFFFFu; }
  // Makes a fully opaque graph of one colour, covering the whole screen.
  static int32_t solid(uint32_t rgb) {
    std::vector<uint32_t> px(kW * kH, 0xFF000000u | rgb);
    return kitCreateGraphFromPixels(px.data(), kW, kH, false);
  }

 private:
  std::array<int32_t, 4> saved_{};
  int savedWindowMode_ = 1;
};

// The counter holds the command count plus one. Each update computes target + (start - target) *
// left / frames from the count before decrementing it. The second call, for example, has left 3,
// giving -200 + 200*3/4 = -50, and then sets left to 2. At -1 the ramp is over and the value stays
// on the target.
TEST_F(ScreenEffectsTest, ToneRampLandsOnTheTargetThenStops) {
  SystemState& s = systemState;
  const int n = 4;  // a command frame count of 3
  s.toneStartRed = 0;
  s.toneTargetRed = -200;
  s.toneFrames = n;
  s.toneFramesLeft = n;
  std::vector<int> reds;
  std::vector<int> counters;
  for (int i = 0; i < n + 2; ++i) {
    s.updateScreenEffects();
    reds.push_back(s.toneRed);
    counters.push_back(s.toneFramesLeft);
  }
  EXPECT_EQ(reds, (std::vector<int>{0, -50, -100, -150, -200, -200}));
  EXPECT_EQ(counters, (std::vector<int>{3, 2, 1, 0, -1, -1}));

  // With frameUnit 2 the counter drops by 2 per update, 5→3→1, but it stops at 0 before going to
  // -1. That guarantees one frame exactly on the target.
  frameUnit = 2;
  s.toneFrames = 5;
  s.toneFramesLeft = 5;
  s.toneStartRed = 100;
  s.toneTargetRed = 0;
  counters.clear();
  for (int i = 0; i < 5; ++i) {
    s.updateScreenEffects();
    counters.push_back(s.toneFramesLeft);
  }
  EXPECT_EQ(counters, (std::vector<int>{3, 1, 0, -1, -1}));
  EXPECT_EQ(s.toneRed, 0);
}

// Zero or negative frame counts skip the division and jump straight to the target, setting the
// counter to -1.
TEST_F(ScreenEffectsTest, ZeroLengthChangesLandAtOnce) {
  SystemState& s = systemState;
  s.toneTargetGreen = 90;
  s.toneStartGreen = -90;
  s.toneFrames = 0;
  s.toneFramesLeft = 0;
  s.updateScreenEffects();
  EXPECT_EQ(s.toneGreen, 90);
  EXPECT_EQ(s.toneFramesLeft, -1);

  s.toneFrames = -1;
  s.toneFramesLeft = 3;
  s.toneTargetGreen = 10;
  s.updateScreenEffects();
  EXPECT_EQ(s.toneGreen, 10);

  // The argument order is (start, target, left, frames), and frames 0 returns the target. With
  // frames 1, left is not capped by frames: -255 + 510*32767 still fits in int32.
  EXPECT_EQ(toneChannelAt(5, 9, 7, 0), 9);
  EXPECT_EQ(toneChannelAt(255, -255, 32767, 1), static_cast<int32_t>(-255 + 32767 * 510));
  FilterStage stage;
  stage.hsbFramesLeft = 3;
  stage.hsbFrames = 0;
  stage.hueStart = 10;
  // With hsbFrames 0 the division is skipped, but left still multiplies: 0 + (10 - 0)*3 = 30.
  ASSERT_TRUE(hsbFilterOf(stage, 0));
  EXPECT_EQ(hsbFilterOf(stage, 0)->hue, 30);  // not divided
  stage.blurFramesLeft = 3;
  stage.blurFrames = 0;
  stage.blurStart = 2;
  // The same rule for blur gives 0 + 2*3 = 6. Strength is 100 times the blur value.
  EXPECT_EQ(blurFilterOf(stage)->strength, 600);
}

// With frameUnit 2, flash drops by the frame unit and rests at -1. The filter counters drop by 1
// per update whatever the frame unit, rest at 0, and only move while filtersOn is set.
TEST_F(ScreenEffectsTest, FlashAndFilterCountdowns) {
  SystemState& s = systemState;
  frameUnit = 2;
  s.flashFramesLeft = 3;
  s.filterStage1.hsbFramesLeft = 1;
  s.filterStage2.blurFramesLeft = 2;
  s.updateScreenEffects();
  EXPECT_EQ(s.flashFramesLeft, 1);
  EXPECT_EQ(s.filterStage1.hsbFramesLeft, 1);  // filters off: no countdown
  s.filtersOn = 1;
  s.updateScreenEffects();
  EXPECT_EQ(s.flashFramesLeft, -1);
  EXPECT_EQ(s.filterStage1.hsbFramesLeft, 0);
  EXPECT_EQ(s.filterStage2.blurFramesLeft, 1);
  s.updateScreenEffects();
  s.updateScreenEffects();
  EXPECT_EQ(s.flashFramesLeft, -1);
  EXPECT_EQ(s.filterStage1.hsbFramesLeft, 0);
  EXPECT_EQ(s.filterStage2.blurFramesLeft, 0);
}

// The blur value is blur + (blurStart - blur) * left / frames, and left equal to frames means the
// change has not started. At left 9 this gives 20 - 20*9/10 = 2, so strength 200 and width 8. At
// left 1 it gives 18, but strength is capped at 1600. The width is 8 up to a value of 8 and 16
// above it.
TEST_F(ScreenEffectsTest, BlurRamp) {
  FilterStage s;
  s.blurStart = 0;
  s.blur = 20;
  s.blurFrames = 10;
  struct Step {
    int left;
    bool blurred;
    int width;
    int strength;
  };
  const Step steps[] = {{10, false, 0, 0},  {9, true, 8, 200},   {5, true, 16, 1000}, {2, true, 16, 1600},
                        {1, true, 16, 1600}, {0, true, 16, 1600}};
  for (const Step& step : steps) {
    s.blurFramesLeft = step.left;
    const auto call = blurFilterOf(s);
    ASSERT_EQ(call.has_value(), step.blurred) << step.left;
    if (call) {
      EXPECT_EQ(call->pixelWidth, step.width) << step.left;
      EXPECT_EQ(call->strength, step.strength) << step.left;
    }
  }
  FilterStage still;
  still.blur = 8;
  EXPECT_EQ(blurFilterOf(still)->pixelWidth, 8);
  EXPECT_EQ(blurFilterOf(still)->strength, 800);
  still.blur = 9;
  EXPECT_EQ(blurFilterOf(still)->pixelWidth, 16);
  EXPECT_EQ(blurFilterOf(still)->strength, 900);
  still.blur = 0;
  EXPECT_FALSE(blurFilterOf(still));
  still.blurFrames = still.blurFramesLeft = 3;  // a change not yet started
  still.blur = 5;
  EXPECT_FALSE(blurFilterOf(still));
}

// Mode 0 folds by remainder into about ±180, so 181 becomes -179. Mode 1 moves the hue into the
// positive range, so -1 becomes 359. Mode 2 leaves it as is. The extremes show the remainder:
// INT32_MAX % 360 is 127.
TEST_F(ScreenEffectsTest, HueIsBroughtIntoRange) {
  const std::tuple<int, int, int> cases[] = {{540, 0, 180},  {-540, 0, -180}, {181, 0, -179}, {-181, 0, 179},
                                             {180, 0, 180},  {-1, 1, 359},    {720, 1, 360},  {361, 1, 1},
                                             {0, 1, 0},      {999, 2, 999},   {INT32_MAX, 0, 127},
                                             {INT32_MIN, 1, 232}};
  for (const auto& [hue, mode, expected] : cases) EXPECT_EQ(wrapFilterHue(hue, mode), expected) << hue << " " << mode;
}

// In mode 0, a stage with nothing to change gives no call.
TEST_F(ScreenEffectsTest, HsbStepOnlyFiltersWhatIsAsked) {
  FilterStage s;
  EXPECT_FALSE(hsbFilterOf(s, 0));
  EXPECT_TRUE(hsbFilterOf(s, 1));  // absolute hue always filters
  s.saturation = -50;
  EXPECT_EQ(hsbFilterOf(s, 0)->saturation, -50);
  s.hsbFrames = 4;
  s.hsbFramesLeft = 4;
  EXPECT_FALSE(hsbFilterOf(s, 0));  // waiting to start
  s.hsbFramesLeft = 1;
  s.saturationStart = 50;
  s.hue = 400;
  s.hueStart = 400;
  const auto call = hsbFilterOf(s, 0);
  ASSERT_TRUE(call);
  // At left 1 of 4: -50 + (50 - (-50))*1/4 = -25. The hue 400 is wrapped in mode 0 to 40.
  EXPECT_EQ(call->saturation, -25);
  EXPECT_EQ(call->hue, 40);
  EXPECT_EQ(s.saturation, -50);  // the stage itself is not changed
}

// Only negative channels lower brightness, so -100 gives 255 - 100 = 155. Zero and positive
// channels stay at 255. When no channel is negative there is nothing to return.
TEST_F(ScreenEffectsTest, ToneBrightness) {
  const auto dark = toneBrightnessOf(-100, 0, 50);
  ASSERT_TRUE(dark);
  EXPECT_EQ(dark->red, 155);
  EXPECT_EQ(dark->green, 255);
  EXPECT_EQ(dark->blue, 255);
  EXPECT_FALSE(toneBrightnessOf(10, 10, 10));
}

// The blue +50 is not part of the brightness. It shows up in the drawn pixel, where blue rises
// from 0x64 to 0x64 + 50 while green is untouched.
TEST_F(ScreenEffectsTest, ToneOnAHeadlessFrame) {
  const int32_t grey = solid(0x646464);
  SystemState& s = systemState;
  s.toneRed = -100;
  s.toneGreen = 0;
  s.toneBlue = 50;
  int32_t out[3] = {0, 0, 0};
  s.applyScreenTone(0, 0, out);
  EXPECT_EQ(out[0], 155);
  kitDrawGraph(0, 0, grey, 0);
  s.applyScreenTone(1, 0);
  // Resets the blend mode after the apply step, so it cannot affect the pixel read.
  kitSetBlendMode(0, 255);
  const uint32_t px = at(5, 5);
  EXPECT_LT(px >> 16, 0x64u);
  EXPECT_GT(px >> 16, 0x30u);
  EXPECT_EQ((px >> 8) & 0xFF, 0x64u);
  EXPECT_EQ(px & 0xFF, 0x64u + 50);

  // A ramp to black: untouched at its start, about half way in its middle,
  // black at its end.
  s = SystemState();
  s.toneTargetRed = s.toneTargetGreen = s.toneTargetBlue = -255;
  s.toneFrames = s.toneFramesLeft = 4;
  std::vector<uint32_t> reds;
  for (int frame = 0; frame < 5; ++frame) {
    s.updateScreenEffects();
    resetDrawState();
    s.applyScreenTone(0, 0);
    kitDrawGraph(0, 0, grey, 0);
    s.applyScreenTone(1, 0);
    s.applyScreenTone(0, 1);
    reds.push_back(at(0, 0) >> 16);
  }
  // Frame 0 has left 4 of 4 and is untouched. Frame 2 has left 2, about -128, so red is roughly
  // halved. Frame 4 is on the target, -255, which is black.
  EXPECT_EQ(reds.front(), 0x64u);
  EXPECT_NEAR(static_cast<double>(reds[2]), 0x64 / 2.0, 2.0);
  EXPECT_EQ(reds.back(), 0u);
}

TEST_F(ScreenEffectsTest, TransitionBuffersAreMadeBlankAtTheirScreenSizeWhenFirstUsed) {
  ScreenState& t = screenState;
  t.createTransitionBuffers();
  const int32_t oldTransition = t.transitionBuffer();
  ASSERT_GT(oldTransition, 0);
  kitSetGraphPixel(oldTransition, 1, 1, 0xFF123456u);

  // A new pair: the old graphs go at once, the new ones wait for their use.
  t.createTransitionBuffers();
  // Asking for a new pair deletes the old graphs at once; the kit reports -1 for the deleted
  // handle's size. The handles are zeroed until an accessor makes the graph.
  EXPECT_EQ(t.transitionGraph, 0);
  EXPECT_EQ(t.savedScreenGraph, 0);
  int width = 0;
  int height = 0;
  EXPECT_EQ(kitGetGraphSize(oldTransition, &width, &height), -1);

  // Made at the size the screen had when they were asked for, even after
  // the screen changed, and blank: opaque black.
  const int savedWidth = screenWidth;
  screenWidth = kW + 64;
  const int32_t saved = t.savedScreenBuffer();
  screenWidth = savedWidth;
  ASSERT_GT(saved, 0);
  // A second call returns the same graph rather than making another.
  EXPECT_EQ(t.savedScreenBuffer(), saved);
  ASSERT_EQ(kitGetGraphSize(saved, &width, &height), 0);
  EXPECT_EQ(width, kW);
  EXPECT_EQ(height, kH);
  EXPECT_EQ(kitGetGraphPixel(saved, 1, 1), 0xFF000000u);
  EXPECT_EQ(kitGetGraphPixel(t.transitionBuffer(), 1, 1), 0xFF000000u);
  EXPECT_NE(t.transitionBuffer(), saved);
}

// The old screen is full red and the new screen is blue, so red measures how much of the old
// screen still shows.
TEST_F(ScreenEffectsTest, FadeTransitionOnAHeadlessFrame) {
  ScreenState& t = screenState;
  t.createTransitionBuffers();
  ASSERT_GT(t.transitionBuffer(), 0);
  // The old screen, captured by the transition command.
  kitDrawBox(0, 0, kW, kH, kitMakeColor(200, 0, 0), 1);
  kitCopyScreenToGraph(0, 0, kW, kH, t.transitionBuffer());
  t.transitionActive = 1;
  t.transitionFade = 1;
  t.transitionFrames = 4;
  t.transitionDrawTimeLeft = 4;

  std::vector<uint32_t> reds;
  for (int left = 4; left >= -1; --left) {
    t.transitionDrawTimeLeft = left;
    resetDrawState();
    kitDrawBox(0, 0, kW, kH, kitMakeColor(0, 0, 200), 1);  // the new screen
    t.drawTransition();
    reds.push_back(at(1, 1) >> 16);
  }
  // The old screen's share is left / frames: 200 at 4/4, 200*2/4 = 100 at 2/4, and 0 at the end.
  EXPECT_EQ(reds[0], 200u);
  EXPECT_NEAR(static_cast<double>(reds[2]), 100.0, 2.0);
  EXPECT_EQ(reds[4], 0u);
  // One call with left at -1 ends the transition and resets transitionFade.
  EXPECT_EQ(t.transitionActive, 0);  // ended after its last frame
  EXPECT_EQ(t.transitionFade, -1);
}

TEST_F(ScreenEffectsTest, RuleTransitionOnAHeadlessFrame) {
  ScreenState& t = screenState;
  t.createTransitionBuffers();
  kitDrawBox(0, 0, kW, kH, kitMakeColor(200, 0, 0), 1);
  kitCopyScreenToGraph(0, 0, kW, kH, t.transitionBuffer());
  // Dark on the left: that half gives way to the new screen first.
  std::vector<uint32_t> rule(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) rule[static_cast<size_t>(y * kW + x)] = x < kW / 2 ? 0xFF000000u : 0xFFFFFFFFu;
  t.transitionRuleGraph = kitCreateGraphFromPixels(rule.data(), kW, kH, false);
  t.ruleGraph = t.transitionRuleGraph;
  t.transitionActive = 1;
  // Fade 0 selects the rule-graph path instead of the plain cross-fade.
  t.transitionFade = 0;
  t.transitionFrames = 10;

  auto frame = [&](int left) {
    t.transitionDrawTimeLeft = left;
    resetDrawState();
    kitDrawBox(0, 0, kW, kH, kitMakeColor(0, 0, 200), 1);
    t.drawTransition();
    return std::pair{at(1, 5), at(kW - 2, 5)};
  };
  EXPECT_EQ(frame(10), std::pair(0xC80000u, 0xC80000u));  // start: the old screen
  // At left 5 of 10, the black half of the rule has already passed to the new screen (0xC8 blue),
  // while the white half still shows the old red.
  EXPECT_EQ(frame(5), std::pair(0x0000C8u, 0xC80000u));   // middle: the dark half has gone
  EXPECT_EQ(frame(0), std::pair(0x0000C8u, 0x0000C8u));   // end: the new screen
  frame(-1);
  EXPECT_EQ(t.transitionActive, 0);
  EXPECT_EQ(t.transitionRuleGraph, t.ruleGraph);  // the kept rule stays loaded
}

// A held transition at -1 does not end. It copies the current screen into the transition buffer
// (green 90 is 0x5A), clears the hold and drawSuppressed flags, and restarts both counters from
// transitionFrames.
TEST_F(ScreenEffectsTest, HeldTransitionRunsAgainOverANewCapture) {
  ScreenState& t = screenState;
  t.createTransitionBuffers();
  t.transitionActive = 1;
  t.transitionHold = 1;
  t.drawSuppressed = 1;
  t.transitionFrames = 6;
  t.transitionDrawTimeLeft = -1;
  kitDrawBox(0, 0, kW, kH, kitMakeColor(0, 90, 0), 1);
  t.drawTransition();
  EXPECT_EQ(t.transitionActive, 1);
  EXPECT_EQ(t.transitionHold, 0);
  EXPECT_EQ(t.drawSuppressed, 0);
  EXPECT_EQ(t.transitionDrawTimeLeft, 6);
  EXPECT_EQ(t.transitionTimeLeft, 6);
  EXPECT_EQ(at(2, 2, t.transitionBuffer()), 0x005A00u);
}

TEST_F(ScreenEffectsTest, TransitionRuleSettings) {
  ScreenState& t = screenState;
  t.transitionValue = 20;
  // An id of -2 changes nothing, not even the value.
  t.loadTransitionRule(-2, 99, 1);
  EXPECT_EQ(t.ruleGraph, 0);
  EXPECT_EQ(t.transitionValue, 20);
  // An id of -1 means no rule: the name is cleared and the flag set, while the value and flag
  // arguments are still stored.
  t.loadTransitionRule(-1, 30, 1);
  EXPECT_EQ(t.ruleFileName, "");
  EXPECT_EQ(t.noTransitionRule, 1);
  EXPECT_EQ(t.transitionValue, 30);
  EXPECT_EQ(t.transitionFlag, 1);
  // An entry whose file is missing keeps the kit's failure value.
  systemDatabase.types[11].fieldKinds = {2000, 1000};  // field 0 names the file
  t.loadTransitionRule(1, 12, 0);
  EXPECT_EQ(t.noTransitionRule, 0);
  EXPECT_EQ(t.ruleGraph, -1);
  EXPECT_NE(t.ruleFileName.find("sys1"), std::string::npos);
}

// Taking a capture creates the graph when it is missing, and returns 1 when it captured.
TEST_F(ScreenEffectsTest, CapturesOncePerFrame) {
  SystemState& s = systemState;
  kitDrawBox(0, 0, kW, kH, kitMakeColor(1, 2, 3), 1);
  EXPECT_EQ(s.captureScreen(2), 1);  // no graph yet
  const int32_t first = s.screenCapture;
  s.screenCaptureRequested = 1;
  // A request in the same frame is refused and the old handle is kept. updateScreenEffects starts
  // a new frame, so the pending request is then honoured and makes a new graph.
  EXPECT_EQ(s.captureScreen(2), 0);  // already this frame
  EXPECT_EQ(s.screenCapture, first);
  s.updateScreenEffects();
  EXPECT_EQ(s.captureScreen(2), 1);
  EXPECT_NE(s.screenCapture, first);
  EXPECT_EQ(at(4, 4, s.screenCapture), 0x010203u);
  EXPECT_EQ(s.captureScreen(2), 0);  // no new request
  // The map capture needs no request the first time. Kind 3 gives 0 here.
  EXPECT_EQ(s.captureScreen(1), 1);  // the map capture is taken on first use
  EXPECT_EQ(s.captureScreen(3), 0);
}

// A capture taken again reuses the soft image's pixels; whatever turned
// smoothed draws of the old capture learnt from them (the row-paired copy
// of the widest form) must not outlive it. Each drawing form in turn, as
// far as this processor has it.
TEST_F(ScreenEffectsTest, ACaptureTakenAgainDrawsTurnedAsTaken) {
  const struct {
    const char* name;
    bool reference, avx2, avx512;
  } forms[] = {
      {"reference", true, false, false},
      {"SSE2", false, false, false},
      {"AVX2", false, true, false},
      {"AVX-512", false, true, true},
  };
  constexpr double kTurn = 0.5;  // radians
  SystemState& s = systemState;
  kitSetDrawFilter(1);
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    kitSetReferenceDrawing(form.reference);
    // The setters return what was actually enabled, so forms the processor lacks are skipped
    // rather than tested under another form.
    if (kitSetAvx2Drawing(form.avx2) != form.avx2 || kitSetAvx512Drawing(form.avx512) != form.avx512) continue;
    s = SystemState();
    kitDrawBox(0, 0, kW, kH, kitMakeColor(10, 20, 30), 1);
    ASSERT_EQ(s.captureScreen(1), 1);
    // Drawing twice lets anything the turned draw learns from the capture build up before the
    // capture is replaced.
    for (int i = 0; i < 2; ++i) {
      kitClearDrawTarget();
      kitDrawGraphRotated(kW / 2.0, kH / 2.0, 1.0, kTurn, s.mapCapture, 0);
      // The capture is one colour, so the smoothed, turned sample at the centre equals it exactly.
      EXPECT_EQ(at(kW / 2, kH / 2), 0x0A141Eu);
    }
    kitDrawBox(0, 0, kW, kH, kitMakeColor(200, 100, 50), 1);
    s.updateScreenEffects();
    s.mapCaptureRequested = 1;
    ASSERT_EQ(s.captureScreen(1), 1);
    kitClearDrawTarget();
    kitDrawGraphRotated(kW / 2.0, kH / 2.0, 1.0, kTurn, s.mapCapture, 0);
    // After the new capture, the turned draw must show the new colour, not pixels kept from the
    // old one.
    EXPECT_EQ(at(kW / 2, kH / 2), 0xC86432u);
  }
  // Puts the capture state and the kit's drawing switches back to their usual settings, so later
  // tests draw with every form enabled.
  s = SystemState();
  kitSetDrawFilter(0);
  kitSetReferenceDrawing(false);
  kitSetAvx2Drawing(true);
  kitSetAvx512Drawing(true);
}

TEST_F(ScreenEffectsTest, FiltersDrawThroughTheFilterGraph) {
  SystemState& s = systemState;
  s.filtersOn = 1;
  s.createScreenBuffer();
  ASSERT_NE(s.filterGraph, -1);
  s.filterStage2.brightness = -100;
  // Phase 0 sends drawing into the filter graph, and phases 1 and 2 draw it back to -2 through the
  // stage's settings. Brightness -100 therefore leaves red below the 200 that was drawn.
  s.applyScreenFilters(0);
  EXPECT_EQ(kitGetDrawTarget(), s.filterGraph);
  kitDrawBox(0, 0, kW, kH, kitMakeColor(200, 200, 200), 1);
  s.applyScreenFilters(1);
  s.applyScreenFilters(2);
  EXPECT_EQ(kitGetDrawTarget(), -2);
  EXPECT_LT(at(3, 3) >> 16, 200u);

  s.filtersOn = 0;
  // With filters off, phase 0 leaves drawing on the screen target.
  s.applyScreenFilters(0);
  EXPECT_EQ(kitGetDrawTarget(), -2);
}

// Holds one entry per applier call, with nullopt for each release.
std::vector<std::optional<CursorClipRect>> clips;
void recordClip(const CursorClipRect* rect) { clips.push_back(rect ? std::optional(*rect) : std::nullopt); }

TEST_F(ScreenEffectsTest, CursorClipping) {
  // The right and bottom edges are origin + size × scale: 100 + 640*2 = 1380 and 50 + 480*2 =
  // 1010.
  EXPECT_EQ(cursorClipRectOf(100, 50, 2.0, 640, 480), (CursorClipRect{100, 50, 1380, 1010}));
  clips.clear();
  setCursorClipApplier(&recordClip);
  gameIniSettings.windowModeFlag = 1;
  ScreenState& t = screenState;
  t.cursorClipAllowed = 1;
  // In window mode, a positive argument clips and a negative one releases. Each call reaches the
  // applier.
  t.clipMouseCursor(5);
  EXPECT_EQ(t.cursorClipOn, 1);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_TRUE(clips.back().has_value());
  t.clipMouseCursor(-3);
  EXPECT_EQ(t.cursorClipOn, 0);
  EXPECT_FALSE(clips.back().has_value());
  t.clipMouseCursor(1);
  gameIniSettings.windowModeFlag = 0;  // full screen frees the cursor
  // In full screen the applier is handed null, while cursorClipOn keeps the 1 set by the earlier
  // call.
  t.clipMouseCursor(-1);
  EXPECT_EQ(t.cursorClipOn, 1);
  EXPECT_FALSE(clips.back().has_value());
}

}  // namespace
