#pragma once
// STAND-IN until the function keys and the debug window are built: the
// calls the start-up, the title/reset pass and the frame loop make. The
// frame counters are already the real ones, because frame pacing chooses
// its mode by the rate they keep. Each later piece of work moves its entry
// points out of this file.

#include <cstdint>

// Function keys F2 to F12 and Print Screen, once per frame.
void handleFunctionKeys();
// Counts a frame (countFrame) and keeps the frames-per-second figure and
// the play time in systemState; returns framesPerSecond.
int32_t updateFrameCounters(bool countFrame);
// Forgets the counters' windows (a new run in the same process).
void resetFrameCounters();

// The debug window.
extern uint8_t debugLogChanged;
bool isDebugWindowOpen();
void openDebugWindow();
void closeDebugWindow();
void refreshDebugWindow();

