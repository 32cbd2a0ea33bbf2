// One frame of one picture at 60, 30 and 20 frames a second: delayed
// commands, moves and erase fades counted in ticks, the effect counters
// and the movie state.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pictures/picture_movie_state.h"
#include "pictures/picture_movie_support.h"
#include "pictures/picture_timing_support.h"
#include "state/input_state.h"

namespace {

// Each test runs once per frame unit. SetUp puts the parameter into frameUnit, which every later
// updatePicture call reads, so 60 ticks take 60, 30 or 20 updates.
class UpdateTimingTest : public PictureTimingTest,
                         public ::testing::WithParamInterface<int32_t> {
protected:
  void SetUp() override {
    PictureTimingTest::SetUp();
    frameUnit = GetParam();
    inputState.decidePushed = 0;  // the text reveal reads it
  }
};

INSTANTIATE_TEST_SUITE_P(FrameUnits, UpdateTimingTest,
                         ::testing::Values(1, 2, 3));

TEST_P(UpdateTimingTest,
       ADelayedCommandRunsInTheUpdateItsDelayInFrameUnitsLater) {
  for (int32_t delay : {1, 3, 60}) {
    SCOPED_TRACE(delay);
    clearPictures(pictureList, 1);
    Picture &p = restingPicture(1);
    // A move of time 0 behind a delay only queues it. The queue and its strings stay paired, and
    // both are empty once the command has run.
    moveX(p, 50, 0, delay);
    EXPECT_EQ(p.targetX, 0.0) << "queuing changes nothing";
    int32_t ranIn = -1;
    for (int32_t frame = 0; frame < 100 && ranIn < 0; ++frame) {
      updatePicture(p);
      if (p.targetX == 50.0)
        ranIn = frame;
    }
    // ranIn is the zero-based update. Delay 1 at unit 3 gives ceilDiv(1, 3) = 1, the second
    // update, and delay 60 at unit 2 gives 30.
    EXPECT_EQ(ranIn, ceilDiv(delay, frameUnit));
    EXPECT_TRUE(p.delayQueue.empty());
    EXPECT_TRUE(p.delayStrings.empty());
  }
}

TEST_P(UpdateTimingTest,
       DueEntriesRunInQueueOrderInOnePassWhileLaterOnesCountDown) {
  Picture &p = restingPicture(1);
  moveX(p, 10, 0, 1);
  moveX(p, 20, 0, 1);
  moveX(p, 30, 0, 9);
  updatePicture(p);
  EXPECT_EQ(p.targetX, 0.0);
  updatePicture(p);
  EXPECT_EQ(p.targetX, 20.0) << "both ran, the second last";
  ASSERT_EQ(p.delayQueue.size(), 1u);
  ASSERT_EQ(p.delayStrings.size(), 1u);
  // Element 0 of an entry holds its remaining ticks: at unit 3 the delay-9 entry is at 9 - 6 = 3
  // after the two updates.
  EXPECT_EQ(p.delayQueue[0][0], 9 - 2 * frameUnit)
      << "the waiting entry was counted down in both frames";
}

TEST_P(UpdateTimingTest,
       ASixtyTickMoveIsOneFrameAlongAtOnceAndAtItsTargetInItsLastFrame) {
  Picture &p = restingPicture(1);
  moveX(p, 600, 60);
  const int32_t frames = ceilDiv(60, frameUnit);
  for (int32_t frame = 0; frame < frames + 3; ++frame) {
    updatePicture(p);
    // These are the ticks still to go after this update. At unit 2, frame 0 leaves 58, so x is 600
    // - 600 * 58 / 60 = 20, already one frame along.
    const int32_t left = std::max(60 - (frame + 1) * frameUnit, 0);
    EXPECT_EQ(xNow(p), 600.0 - 600.0 * left / 60) << "frame " << frame;
    // The last update, frame frames - 1, already lands on 600. The value -1, no move running, is
    // only required from the update after it, and it holds through the three extra ones.
    if (frame >= frames) {
      EXPECT_EQ(p.remainingFrames, -1) << "frame " << frame;
    }
  }
  EXPECT_EQ(xNow(p), 600.0);
}

TEST_P(UpdateTimingTest, AnEraseFadesItsOpacityAndEndsInItsLastFrame) {
  for (int32_t time : {1, 30}) {
    SCOPED_TRACE(time);
    clearPictures(pictureList, 1);
    Picture &p = restingPicture(1);
    p.sourceName = "a.png";
    erasePicture(p, time, 0, kKeepColor);
    // A 1-tick erase takes one update at every unit, so its only update is the last; 30 ticks at
    // unit 3 take 10.
    const int32_t frames = ceilDiv(time, frameUnit);
    for (int32_t frame = 0; frame < frames; ++frame) {
      updatePicture(p);
      const bool last = frame == frames - 1;
      EXPECT_EQ(p.erased, last ? 1 : 0) << "frame " << frame;
      // Drawing fades the opacity by remaining over total ticks.
      if (!last) {
        EXPECT_EQ(p.remainingFrames, time - (frame + 1) * frameUnit)
            << "frame " << frame;
      }
      // totalFrames stays in ticks whatever the unit.
      EXPECT_EQ(p.totalFrames, time);
    }
    EXPECT_EQ(p.hidden, 1);
    // Once erased, the source name is listed for release together with the picture number.
    EXPECT_EQ(releaseCandidates.count("a.png"), 1u);
    EXPECT_EQ(releaseCandidateNumbers["a.png"], 1);
  }
}

TEST_F(PictureTimingTest, AnEraseOfColourWordZeroTintsTowardTheDarkestColour) {
  Picture &p = restingPicture(1);
  p.targetColor = p.startColor = {10, 20, 30};
  erasePicture(p, 30, 0, 0);
  EXPECT_EQ(p.startColor, (PictureColor{10, 20, 30}));
  // Colour word 0 leaves the start colour and sets every channel of the target to -254.
  EXPECT_EQ(p.targetColor, (PictureColor{-254, -254, -254}));
  for (int32_t frame = 0; frame < 15; ++frame)
    updatePicture(p);
  // The expected red is halfway from 10 to -254: -254 + 264 / 2 = -122.
  EXPECT_EQ(valueInEffect(p.targetColor.red, p.startColor.red,
                          p.remainingFrames, p.totalFrames),
            -254 + 264 / 2);
}

TEST_F(PictureTimingTest, ASecondEraseChangesNothingOfTheRunningFade) {
  Picture &p = restingPicture(1);
  erasePicture(p, 30, 0, kKeepColor);
  updatePicture(p);
  // The copy is taken after one update, so the fade is under way. The later erases, with other
  // times and colour word 0, must leave it as it is.
  const Picture before = p;
  erasePicture(p, 5, 0, 0);
  erasePicture(p, 0, 0, 0);
  EXPECT_EQ(p.remainingFrames, before.remainingFrames);
  EXPECT_EQ(p.totalFrames, 30);
  EXPECT_EQ(p.targetColor, before.targetColor);
  EXPECT_EQ(p.erased, 0);
}

TEST_F(PictureTimingTest, AnEraseOfNoTimeEndsAtOnceAndTheUpdateFinishesIt) {
  for (int32_t time : {0, -5}) {
    SCOPED_TRACE(time);
    clearPictures(pictureList, 1);
    Picture &p = restingPicture(1);
    p.graphHandle = p.previousGraphHandle = 77;
    // Zero and negative times both end the erase inside erasePicture: erased and erasing are set
    // and both graph handles zeroed, but hiding is left to the next update.
    erasePicture(p, time, 0, kKeepColor);
    EXPECT_EQ(p.erased, 1);
    EXPECT_EQ(p.erasing, 1);
    EXPECT_EQ(p.graphHandle, 0);
    EXPECT_EQ(p.previousGraphHandle, 0);
    EXPECT_EQ(p.hidden, 0) << "hidden by the update";
    updatePicture(p);
    EXPECT_EQ(p.hidden, 1);
  }
}

TEST_F(PictureTimingTest, AnEraseHalfwayThroughAMoveFadesAtTheMoveTarget) {
  Picture &p = restingPicture(1);
  p.cellWidth = p.cellHeight = 8;
  moveX(p, 600, 60);
  for (int32_t frame = 0; frame < 30; ++frame)
    updatePicture(p);
  // Thirty updates into the 60-tick move the picture is halfway, yet the erase draws it at 600,
  // the move's target, as drawnLeft shows.
  erasePicture(p, 30, 0, kKeepColor);
  updatePicture(p);
  drawPicture(p, 0);
  EXPECT_EQ(p.drawnLeft, 600.0);
}

TEST_F(PictureTimingTest, ADelayedEraseWaitsAndUnknownCodesAreDropped) {
  Picture &p = restingPicture(1);
  erasePicture(p, 0, 2, kKeepColor);
  // Both queues grow together. Code 42 is no known command, the move entry has only two elements,
  // and both entries have delay 0.
  p.delayQueue.push_back({0, 42, 1, 2});
  p.delayStrings.push_back({""});
  p.delayQueue.push_back({0, delayedMove}); // too short for a move
  p.delayStrings.push_back({""});
  EXPECT_EQ(p.erasing, 0);
  updatePicture(p);
  EXPECT_EQ(p.delayQueue.size(), 1u)
      << "the unknown and the short entry went without effect";
  EXPECT_EQ(p.targetX, 0.0);
  // The erase queued with delay 2 is still waiting after the second update. It runs in the third,
  // where its zero time ends it and the same update hides the picture.
  updatePicture(p);
  EXPECT_EQ(p.erasing, 0);
  updatePicture(p);
  EXPECT_EQ(p.erased, 1);
  EXPECT_EQ(p.hidden, 1);
}

TEST_P(UpdateTimingTest,
       ATextPictureRevealsByTheFrameUnitAndWaitsForTheDecideKey) {
  Picture &p = restingPicture(1);
  p.isText = 1;
  p.textRenderer.displaySpeed = 30;
  updatePicture(p);
  // With displaySpeed 30, each update moves the reveal on by frameUnit.
  EXPECT_EQ(p.textRenderer.progress, frameUnit);
  p.textRenderer.keyWaitPending = true;
  updatePicture(p);
  EXPECT_EQ(p.textRenderer.progress, frameUnit) << "held by the key wait";
  EXPECT_EQ(p.textRenderer.previousProgress, frameUnit);
  inputState.decidePushed = 1;
  // The update that sees the decide key clears the wait but adds no progress; only the next update
  // reaches 2 * frameUnit.
  updatePicture(p);
  inputState.decidePushed = 0;
  EXPECT_FALSE(p.textRenderer.keyWaitPending);
  updatePicture(p);
  EXPECT_EQ(p.textRenderer.progress, 2 * frameUnit);
}

// --- effect counters

TEST_F(PictureTimingTest, ShakeCountsHalfSwingsOrSwapsForever) {
  struct Case {
    int32_t count;
    std::vector<int32_t> countsAfterEachHalfSwing;
  };
  // Every four updates make one half swing here. A count of 3 counts down to 0 and stays there,
  // while 100000 and 100001 swap with each other each half swing and so never run out.
  const Case cases[] = {
      {3, {2, 1, 0, 0, 0}},
      {100000, {100001, 100000, 100001, 100000, 100001}},
      {100001, {100000, 100001, 100000, 100001, 100000}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    Picture p;
    p.shakeCount = c.count;
    p.shakeHalfPeriod = 2;
    p.shakeCounter = 4;
    for (int32_t expected : c.countsAfterEachHalfSwing) {
      for (int32_t frame = 0; frame < 4; ++frame)
        updatePicture(p);
      EXPECT_EQ(p.shakeCount, expected);
    }
  }
}

TEST_F(PictureTimingTest, AutoPatternStepsByItsMode) {
  struct Case {
    int32_t mode, from, to, current;
    std::vector<int32_t> currents; // after each step
    int32_t finalTarget;
  };
  // Mode 0 steps from from toward to, stops there and sets targetPattern to to; equal ends leave
  // current and target alone. Mode 1 wraps from 3 back to 1, and mode 2 turns back at each end.
  // Each step takes interval updates, two here.
  const Case cases[] = {
      {0, 3, 1, 3, {2, 1, 1}, 1},
      {0, 2, 2, 2, {2, 2}, 7},
      {1, 1, 3, 1, {2, 3, 1, 2}, 7},
      {2, 1, 3, 1, {2, 3, 2, 1, 2}, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    Picture p;
    p.targetPattern = 7;
    p.autoPatternMode = c.mode;
    p.autoPatternFrom = c.from;
    p.autoPatternTo = c.to;
    p.autoPatternCurrent = c.current;
    p.autoPatternInterval = p.autoPatternCounter = 2;
    for (int32_t expected : c.currents) {
      updatePicture(p);
      updatePicture(p);
      EXPECT_EQ(p.autoPatternCurrent, expected);
    }
    EXPECT_EQ(p.targetPattern, c.finalTarget);
  }
  // Here the mode is left as a new Picture has it, with an interval of 1. Three updates carry 3
  // down to 1 and end the pattern: interval becomes 0 and targetPattern takes the last pattern.
  Picture once;
  once.autoPatternFrom = once.autoPatternCurrent = 3;
  once.autoPatternTo = 1;
  once.autoPatternInterval = once.autoPatternCounter = 1;
  for (int32_t frame = 0; frame < 3; ++frame)
    updatePicture(once);
  EXPECT_EQ(once.autoPatternInterval, 0) << "ended";
  EXPECT_EQ(once.targetPattern, 1);
}

TEST_F(PictureTimingTest, CountersFromSavesStepWithoutOverflow) {
  Picture p;
  p.shakeCount = 5;
  p.shakeHalfPeriod = INT_MAX;
  p.shakeCounter = 1;
  p.blinkPeriod = INT_MAX;
  p.blinkPhase = INT_MAX - 1;
  p.zoomPulseHalfPeriod = INT_MAX;
  p.zoomPulsePause = 0;
  p.zoomPulseCounter = 1;
  // These are values a save may hold: counters at 1 with INT_MAX periods, a blink phase one below
  // INT_MAX, and remainingFrames at INT_MIN.
  p.remainingFrames = INT_MIN;
  updatePicture(p);
  EXPECT_EQ(p.shakeCounter, INT_MAX);
  EXPECT_EQ(p.blinkPhase, INT_MAX)
      << "taken modulo twice the period, formed in 64 bits";
  EXPECT_EQ(p.zoomPulseCounter, INT_MAX);
  // INT_MIN for remainingFrames comes back as -1, no move running.
  EXPECT_EQ(p.remainingFrames, -1);
  p.blinkShape = 1;
  updatePicture(p);
  // With blinkShape set, the next update takes the phase to 1.
  EXPECT_EQ(p.blinkPhase, 1);
}

TEST_F(PictureTimingTest,
       TransitionFlagsDropWhenTheirTransitionsAreOverAtRest) {
  Picture p;
  // A fresh Picture has no transition running, so one update leaves all three flags at 0.
  updatePicture(p);
  EXPECT_EQ(p.rotationCentreActive, 0);
  EXPECT_EQ(p.zoomScaleActive, 0);
  EXPECT_EQ(p.offsetEffectActive, 0);
  p.angleOffsetTarget = 90;
  p.angleOffsetRemaining = 2;
  p.zoomScaleTargetX = 150;
  p.zoomScaleRemaining = 1;
  updatePicture(p);
  EXPECT_EQ(p.offsetEffectActive, 1);
  EXPECT_EQ(p.zoomScaleActive, 1);
  // The zoom had one tick left, so this update finished it and its start already equals the
  // target, while its flag still reads 1.
  EXPECT_EQ(p.zoomScaleStartX, 150);
  updatePicture(p);
  // The angle offset needs a second update to use up its two ticks.
  EXPECT_EQ(p.angleOffsetStart, 90);
  EXPECT_EQ(p.offsetEffectActive, 1) << "its target is not 0";
}

// --- movies

TEST_F(PictureMovieTest, AStoppedMovieRestartsOnlyWhenItLoopsAndRanToItsEnd) {
  // The clip is 500 ms long; a looping movie stopped before its end was
  // paused, through another picture of the same movie.
  struct Case {
    int32_t loop, stoppedAt;
  };
  for (const Case& c : {Case{1, 500}, Case{0, 500}, Case{1, 300}}) {
    SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " stopped at " << c.stoppedAt);
    // movieRecord records the calls made on the movie, and it holds the state and position the
    // update reads; it is reset for each case.
    movieRecord = MovieRecord();
    Picture p;
    p.isVideo = 1;
    p.videoLoop = c.loop;
    movieRecord.position = c.stoppedAt;
    // The first update starts the movie and copies the recorded position.
    updatePicture(p);
    EXPECT_EQ(p.videoPlaying, 1);
    EXPECT_EQ(p.videoPosition, c.stoppedAt);
    // State 0 reads as stopped. Only a looping movie stopped at 500, its end, is sought back to 0
    // and played again.
    movieRecord.state = 0;
    updatePicture(p);
    if (c.loop == 1 && c.stoppedAt == 500) {
      EXPECT_EQ(movieRecord.calls,
                (std::vector<std::string>{"seek 0", "play"}));
      EXPECT_EQ(p.videoPlaying, 1);
      EXPECT_EQ(p.videoPosition, 0);
    } else {
      EXPECT_TRUE(movieRecord.calls.empty());
      EXPECT_EQ(p.videoPlaying, 0);
    }
  }
}

TEST_F(PictureMovieTest, AMovieFromASaveGetsItsStateBackOnce) {
  Picture p;
  p.videoReapply = 1;
  p.videoPosition = 1234;
  p.videoSpeed = 150;
  p.videoVolume = 50;
  p.videoPlaying = 0;
  updatePicture(p);
  // The saved state is applied once over the two updates: position, speed as a factor (150 gives
  // 1.5), volume, and pause since it was not playing. Then videoReapply is cleared.
  updatePicture(p);
  EXPECT_EQ(
      movieRecord.calls,
      (std::vector<std::string>{
          "seek 1234", "speed 1.500000",
          "volume " + std::to_string(pictureMovieVolume(50, 100)), "pause"}));
  EXPECT_EQ(p.videoReapply, 0);
}

TEST(PictureMovieVolume, FollowsTheCubeOfTheDistanceFromFull) {
  struct Case {
    int32_t volume, bgm, expected;
  };
  // At half volume the distance from full is 1/2, and its cube, 1/8 of 10000, takes 1250 off to
  // leave 8750. A track volume of 50 counts the same, and the largest inputs come back as INT_MAX.
  const Case cases[] = {{100, 100, 10000},
                        {0, 100, 0},
                        {50, 100, 10000 - 1250},
                        {100, 50, 10000 - 1250},
                        {INT_MAX, INT_MAX, INT_MAX}};
  for (const Case &c : cases)
    EXPECT_EQ(pictureMovieVolume(c.volume, c.bgm), c.expected) << c.volume;
}

} // namespace
