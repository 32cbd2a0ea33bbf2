#pragma once
// The frame loop of the map scene: paces each frame, presents the one drawn
// before, polls input and runs the frame body, until the window closes, the
// scene variable leaves 1 or a replay ends.

#include <cstdint>

struct MapScene;

void runFrames(MapScene& scene);

// After `frames` more frames the loop asks the window to close, as the
// close button would; -1 (the default) never. Tests and benchmarks use it.
void setFrameLimit(int64_t frames);
// Frames run since the limit was last set.
int64_t framesRun();

// With `on` the process ends at once (exit code 0, no orderly shutdown)
// right after the loop presents its first frame: start-up timing runs a
// fresh process to its first frame and no further.
void setExitAfterFirstFrame(bool on);
