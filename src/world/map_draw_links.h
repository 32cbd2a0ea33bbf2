#pragma once
#include <cstdint>
// What the map drawing asks of the parts above it, filled at start-up:
// whether the pictures' mask screen is in use, and the program's orderly
// end after an invalid tile (tests put their own ending here).

struct MapDrawLinks {
  bool (*maskScreenInUse)() = nullptr;
  // Draws the pictures of one layer (-2 below the tiles, -1 over the lower
  // tile pass); the pictures sit above the world.
  void (*drawPictureLayer)(int32_t layer) = nullptr;
  // The kit sampling the pictures are drawn with by default.
  int (*pictureSampling)() = nullptr;
  // Ends the program with the exit code after its shutdown; returns only
  // when a test replaced it.
  void (*endProgram)(int exitCode) = nullptr;
};

extern MapDrawLinks mapDrawLinks;
