#pragma once
// Work inside one command that can run long on texts a script may build
// (searches, replacements and expansions over megabytes) looks here between
// pieces of a few MiB, so that a close (the window's button, SIGINT,
// SIGTERM) ends the player in time whatever one command does. Looking
// costs one load of the platform's attention flag; only when it is up is
// the check that the interpreter installs at start-up asked.

#include <cstddef>

// How much work (bytes searched or written) passes between two looks.
inline constexpr size_t kLongWorkPieceBytes = size_t{1} << 20;

// True when the running scripts are to stop (the program is closing).
using LongWorkStopCheck = bool (*)();
// Returns the check installed before (tests put their own in for a while).
LongWorkStopCheck setLongWorkStopCheck(LongWorkStopCheck check);

// True when the work should stop now; the work then leaves what it was
// making unfinished and unstored.
bool longWorkMustStop();
