#pragma once
// The player's run: start-up, the title/reset pass, the scene loop and the
// orderly end. main() only hands over its arguments.

#include <cstdint>
#include <string>
#include <vector>

// What tests and benchmarks change about a run; a real start uses none.
struct PlayerOptions {
  // The game folder to run, instead of the executable's folder or the
  // working folder at start.
  std::string gameFolder;
  // After this many frames the run asks its window to close, as the close
  // button would; -1 runs until the window closes.
  int64_t frameLimit = -1;
  // The desktop's colour depth as a display would report it; 0 asks the
  // system.
  int desktopDepth = 0;
  // Ends the process right after the first frame is presented (see
  // setExitAfterFirstFrame); runPlayer(argc, argv) sets it when the
  // environment holds KOVA_EXIT_AFTER_FIRST_FRAME=1.
  bool exitAfterFirstFrame = false;
  // Once the game's data is found, the system's fonts are read on a spare
  // thread while the start goes on (the first text waits for them). Only
  // the program's own start asks for it: a run inside the tests leaves no
  // thread working behind it.
  bool readFontsAside = false;
};

// Start-up, then the title/reset pass and the scene loop. -1 after a
// start-up failure that was shown to the user, 0 once the scene loop ended.
// Called inside runPlayer, which ends the run whatever this gives.
int runGame(const std::vector<std::string>& arguments, const PlayerOptions& options);

// The whole program: runGame and the orderly shutdown. Returns the process's
// exit code: 0 after a normal end, non-zero after a failed start.
int runPlayer(const std::vector<std::string>& arguments, const PlayerOptions& options = {});
int runPlayer(int argc, char** argv);
