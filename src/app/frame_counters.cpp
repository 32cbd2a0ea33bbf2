/*
 * Keeps the frame rate and play time in systemState from the millisecond clock. Frames are counted
 * in windows of at least 500 ms, and the rate is the sum of the last two completed windows. Whole
 * seconds are added to the play time, and the leftover milliseconds stay on the clock as
 * playTimeMilliseconds. All state is in one file-local struct, so resetFrameCounters restarts it.
 */
#include "app/frame_counters.h"

#include "platform/clock.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Not part of any game state: a title/reset pass leaves it alone.
struct FrameCounterState {
  // The first updateFrameCounters call sets both window starts to the current time.
  bool started = false;
  int32_t frames = 0;
  // The frame counts of the last two completed 500-ms windows; nextSlot takes the values 0 and 1
  // in turn to pick the one to overwrite.
  int32_t slots[2] = {0, 0};
  int nextSlot = 0;
  int32_t windowStart = 0;
  int32_t secondStart = 0;
};
FrameCounterState counters;

int32_t since(int32_t now, int32_t start) { return kitMsBetween(now, start); }

// Adds through unsigned arithmetic so the sum wraps instead of overflowing a signed value.
int32_t wrappingAdd(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }

}  // namespace

int32_t updateFrameCounters(bool countFrame) {
  const int32_t now = kitGetMs();
  if (!counters.started) {
    counters.started = true;
    counters.windowStart = counters.secondStart = now;
  }
  if (countFrame) {
    counters.frames += 1;
    // Example: 31 frames counted by the time 500 ms have passed go into a slot; with 29 in the
    // other slot, framesPerSecond reads 60.
    if (since(now, counters.windowStart) >= 500) {
      counters.slots[counters.nextSlot] = counters.frames;
      counters.nextSlot ^= 1;
      counters.frames = 0;
      counters.windowStart = now;
    }
  }
  const int32_t elapsed = since(now, counters.secondStart);
  if (elapsed >= 1000) {
    // Whole seconds go to the play time; the rest carries into the next one.
    const uint32_t seconds = static_cast<uint32_t>(elapsed / 1000);
    systemState.playTimeSeconds = wrappingAdd(systemState.playTimeSeconds, seconds);
    // Example: 2,350 ms elapsed adds 2 seconds and moves secondStart by 2,000 ms, leaving 350 ms
    // for playTimeMilliseconds.
    counters.secondStart = wrappingAdd(counters.secondStart, seconds * 1000u);
  }
  screenState.playSecondStart = counters.secondStart;
  systemState.playTimeMilliseconds = since(now, counters.secondStart);
  // Until two windows have completed, the rate counts only the windows done so far, so it starts
  // low.
  systemState.framesPerSecond = counters.slots[0] + counters.slots[1];
  return systemState.framesPerSecond;
}

void resetFrameCounters() { counters = FrameCounterState{}; }
