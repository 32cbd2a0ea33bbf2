#include "core/frame_timing.h"

#include <algorithm>

#include "platform/clock.h"

namespace {

constexpr int64_t kPreciseSliceUs = 2000;
// A frame that ends this little after its deadline keeps the frame grid, so
// a wait's overshoot does not slow the frame rate; a later one restarts it.
constexpr int64_t kOnTimeUs = 2000;

int64_t preciseDeadline(const FrameTiming& t) { return t.frameStamp + preciseFrameUs + 1; }

int32_t elapsedMs(int32_t since) { return kitMsBetween(kitGetMs(), since); }

void recordDuration(FrameTiming& t) {
  t.lastDurations[2] = t.lastDurations[1];
  t.lastDurations[1] = t.lastDurations[0];
  t.lastDurations[0] = elapsedMs(t.lastTick);
}

void pacePrecisely(FrameTiming& t, FramePacingRun& run, float drawRateFactor, int32_t& frameDebt,
                   bool (*windowOpen)()) {
  recordDuration(t);
  run.late = 0;
  kitWaitMs(std::max(0, frameDebt - t.lastDurations[0] + 16));
  // Sleeping in short slices keeps the window answering without keeping a
  // core busy; the sleep's overshoot is taken back by the frame stamp.
  const int64_t deadline = preciseDeadline(t);
  for (int64_t now = kitGetUs(); now < deadline; now = kitGetUs()) {
    if (windowOpen && !windowOpen()) break;
    kitSleepUs(std::min(deadline - now, kPreciseSliceUs));
  }
  frameDebt = 0;
  // The frame is drawn once the accumulator, with this frame's share added
  // after the pacing, reaches 1.0; the frame body empties it when it draws.
  // So the frame-skip levels thin out the drawing in precise timing too:
  // every frame at 1.0, every second at 0.5, every fourth at 0.25.
  t.drawFlag = t.drawAccumulator + drawRateFactor >= 1.0f ? 1 : 0;
}

void paceByTimer(FrameTiming& t, FramePacingRun& run, int32_t& frameDebt) {
  int32_t over = elapsedMs(t.lastTick) - t.interval;
  run.late += std::max(0, over);
  if (t.drawFlag == 0) run.late = elapsedMs(t.lastTick) - t.interval;
  recordDuration(t);
  if (run.late <= 0) {
    if (t.drawFlag == 1) {
      int32_t spent = t.lastDurations[0] + t.lastDurations[1] + t.lastDurations[2];
      int32_t wait = std::max(0, t.tripleInterval - spent);
      kitWaitMs(wait);
      t.lastDurations[0] += wait;
      frameDebt -= wait;
    }
    t.drawFlag = 1;
    run.skips = 0;
  } else {
    run.skips += 1;
    t.drawFlag = 0;
    if (run.skips > 1) {
      t.drawFlag = 1;
      run.skips = 0;
      run.late = 0;
    }
  }
}

}  // namespace

void startFrameTiming(FrameTiming& t, FramePacingRun& run, int frameUnit) {
  t.drawAccumulator = 0.0f;
  t.lastTick = kitGetMs();
  double a = frameUnit * 16.6;
  int32_t one = static_cast<int32_t>(a + 0.5);
  t.interval = t.normalInterval = one;
  t.lastDurations[0] = t.lastDurations[1] = t.lastDurations[2] = one;
  t.tripleInterval = static_cast<int32_t>(a * 3.0 + 0.5);
  run = FramePacingRun{};
}

void paceFrame(FrameTiming& t, FramePacingRun& run, int framesPerSecond, float drawRateFactor, int32_t& frameDebt,
               bool (*windowOpen)()) {
  const bool precise = framesPerSecond >= preciseTimingMinimumFps;
  if (precise) pacePrecisely(t, run, drawRateFactor, frameDebt, windowOpen);
  else paceByTimer(t, run, frameDebt);
  t.drawAccumulator += drawRateFactor;
  t.lastTick = kitGetMs();
  const int64_t now = kitGetUs();
  const int64_t pastDeadline = now - preciseDeadline(t);
  t.frameStamp = precise && pastDeadline >= 0 && pastDeadline < kOnTimeUs ? preciseDeadline(t) : now;
}

void chooseReplayInterval(FrameTiming& t, bool replayPlayback, bool decideHeld, bool subHeld) {
  if (replayPlayback && decideHeld && subHeld) t.interval = 1;
  else if (replayPlayback && decideHeld) t.interval = 5;
  else t.interval = t.normalInterval;
}
