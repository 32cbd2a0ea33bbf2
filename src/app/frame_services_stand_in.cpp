/*
 * Supplies the debug-log flag, a debug window kept as a single open flag, an empty function-key
 * handler and the frame counters. The counters work like the ones in frame_counters.cpp: frames
 * are counted in 500-ms windows, the rate is the sum of the last two windows, and whole seconds go
 * into the play time. refreshDebugWindow only clears debugLogChanged, the flag the frame body
 * checks before calling it.
 */
#include "app/frame_services_stand_in.h"

#include "platform/clock.h"
#include "state/screen_state.h"
#include "state/system_state.h"

// Set when the debug log changes; the frame body calls refreshDebugWindow only while it is
// nonzero.
uint8_t debugLogChanged = 0;

namespace {

// Not part of any game state: a title/reset pass leaves it alone.
struct FrameCounterState {
  bool started = false;
  int32_t frames = 0;
  int32_t slots[2] = {0, 0};
  int nextSlot = 0;
  int32_t windowStart = 0;
  int32_t secondStart = 0;
};
FrameCounterState counters;

int32_t since(int32_t now, int32_t start) { return kitMsBetween(now, start); }

}  // namespace

// Does nothing here, so no function key has any effect through this entry point.
void handleFunctionKeys() {}

int32_t updateFrameCounters(bool countFrame) {
  const int32_t now = kitGetMs();
  if (!counters.started) {
    counters.started = true;
    counters.windowStart = counters.secondStart = now;
  }
  if (countFrame) {
    counters.frames += 1;
    if (since(now, counters.windowStart) >= 500) {
      counters.slots[counters.nextSlot] = counters.frames;
      counters.nextSlot ^= 1;
      counters.frames = 0;
      counters.windowStart = now;
    }
  }
  const int32_t elapsed = since(now, counters.secondStart);
  if (elapsed >= 1000) {
    // Elapsed time is split into whole seconds, and the remainder stays in playTimeMilliseconds
    // below.
    const int32_t seconds = elapsed / 1000;
    // The unsigned casts make the addition wrap instead of overflowing a signed value; secondStart
    // below moves by the same whole seconds.
    systemState.playTimeSeconds =
        static_cast<int32_t>(static_cast<uint32_t>(systemState.playTimeSeconds) + static_cast<uint32_t>(seconds));
    counters.secondStart = static_cast<int32_t>(static_cast<uint32_t>(counters.secondStart) +
                                                static_cast<uint32_t>(seconds) * 1000u);
  }
  screenState.playSecondStart = counters.secondStart;
  systemState.playTimeMilliseconds = since(now, counters.secondStart);
  // The rate is the sum of the last two completed 500-ms windows, for example 30 and 30 giving 60.
  systemState.framesPerSecond = counters.slots[0] + counters.slots[1];
  return systemState.framesPerSecond;
}

void resetFrameCounters() { counters = FrameCounterState{}; }

namespace {
// The debug window's only state; opening and closing just set this flag.
bool debugWindowOpen = false;
}
bool isDebugWindowOpen() { return debugWindowOpen; }
void openDebugWindow() { debugWindowOpen = true; }
void closeDebugWindow() { debugWindowOpen = false; }
// Clears the flag so the frame body stops calling this until the log changes again.
void refreshDebugWindow() { debugLogChanged = 0; }
