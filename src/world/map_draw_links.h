#pragma once
// What the map drawing asks of the parts above it, filled at start-up:
// whether the pictures' mask screen is in use, and the program's orderly
// end after an invalid tile (tests put their own ending here).

struct MapDrawLinks {
  bool (*maskScreenInUse)() = nullptr;
  // Ends the program with the exit code after its shutdown; returns only
  // when a test replaced it.
  void (*endProgram)(int exitCode) = nullptr;
};

extern MapDrawLinks mapDrawLinks;
