#pragma once
// The process's exit status: the one place that says what each value
// means (README.md, "Exit status", lists them for users).
//
// Whatever ends the run because of an error notes its kind here before the
// run ends; the orderly end then exits with the noted status unless it was
// given a non-zero one of its own.

enum ExitStatus : int {
  // The run ended as asked: the window closed, the game's end command, a
  // close request from a signal.
  kExitNormal = 0,
  // The game could not be started: no game in the folder, game data that
  // cannot be read, no display to open the window on, or the window could
  // not be opened.
  kExitStartFailed = 1,
  // An error report ended a running game (a map file that cannot be read,
  // a map that shows tiles that do not exist, a damaged data file).
  kExitRunError = 2,
  // Memory ran out while the game ran (or left no room for the sound
  // mixer's thread).
  kExitOutOfMemory = 3,
  // The system gave no thread for the sound mixer, which nothing stands in
  // for: a limit on threads (with room enough for the thread's stack).
  kExitThreadLimit = 4,
};

// Keeps the first kind noted since the last reset; later ones do not
// replace it (the first error is the one that ended the run).
void noteRunEndedBy(ExitStatus status);
ExitStatus notedRunEnd();
void resetRunEnd();

// Notes that the game's frames have begun: data errors from here on end a
// running game rather than a start.
void noteGameRunning();
// The status an error that ends the program now stands for: a failed
// start before the first frame, an ended run after it.
ExitStatus errorExitStatus();
