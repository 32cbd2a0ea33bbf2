#pragma once
// The frames-per-second figure and the play time. Frame pacing chooses its
// mode by the rate kept here, and the play time goes into save files.

#include <cstdint>

// Counts a frame (countFrame) and keeps framesPerSecond, playTimeSeconds
// and playTimeMilliseconds of systemState and playSecondStart of
// screenState; returns framesPerSecond. The figure is the sum of the frames
// counted in the last two completed 500-ms windows.
int32_t updateFrameCounters(bool countFrame);
// Forgets the counters' windows (a new run in the same process).
void resetFrameCounters();
