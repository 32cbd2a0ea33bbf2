#pragma once
// Frame pacing of the frame loop. Two modes: precise timing waits on the
// microsecond clock for 16,650 us a frame while the game keeps 54 frames a
// second or more; timer timing paces by the millisecond clock and drops the
// drawing (never the update) of a late frame, never of two in a row.

#include <cstdint>

// Kept by the map scene across frame-loop runs.
struct FrameTiming {
  uint8_t drawFlag = 0;          // 1: draw the coming frame
  float drawAccumulator = 0.0f;  // the draw-rate factor, summed per frame
  int32_t lastTick = 0;          // ms clock at the end of the previous pacing
  int32_t interval = 17;         // timer timing: this frame's length, ms
  int32_t normalInterval = 17;   // the same outside replay fast-forward
  int32_t tripleInterval = 50;   // three frames, ms
  int32_t lastDurations[3] = {17, 17, 17};  // newest first
  int64_t frameStamp = 0;        // us clock at the end of the previous pacing
  uint8_t flipPending = 0;       // a drawn frame waits to be presented
};

// The locals of one frame-loop run.
struct FramePacingRun {
  int32_t late = 0;   // ms timer timing is behind
  int32_t skips = 0;  // consecutive skipped draws
};

// Precise timing's frame length, slightly below 1/60 s.
constexpr int64_t preciseFrameUs = 16650;
constexpr int preciseTimingMinimumFps = 54;

// Derives the intervals from frameUnit and restarts the run's locals.
void startFrameTiming(FrameTiming& timing, FramePacingRun& run, int frameUnit);

// Waits for the coming frame and decides whether it is drawn. `frameDebt`
// is the screen state's never-positive record of timer-timing waits.
// `windowOpen` is asked between the short sleeps of precise timing; it
// returns false once the window closed, which ends the wait at once.
void paceFrame(FrameTiming& timing, FramePacingRun& run, int framesPerSecond, float drawRateFactor,
               int32_t& frameDebt, bool (*windowOpen)());

// The frame interval while a replay plays: fast-forward with the decide key,
// faster with decide and sub held.
void chooseReplayInterval(FrameTiming& timing, bool replayPlayback, bool decideHeld, bool subHeld);
