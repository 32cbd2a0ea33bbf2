#pragma once
// The title/reset pass, which brings the whole game state back to a new
// game, the scene loop around it, and the restore of graphics the kit lost.

struct MapScene;

void titleResetPass(MapScene& scene);
// Calls the running scene until the window closes or the scene variable
// becomes -1; runs the title/reset pass again whenever it becomes 0.
void runSceneLoop(MapScene& scene);
// Entry 1 of the scene table: the frame loop on the map scene.
void runMapScene(MapScene& scene);

// After the kit re-created its presentation (kept images in place) ...
void restoreLostGraphics();
// ... and after a change of window size or screen mode (every image made
// again).
void reloadAllGraphics();
