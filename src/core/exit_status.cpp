/*
 * Holds the first error kind noted since the last reset and whether frames have begun; resetRunEnd
 * clears both.
 */
#include "core/exit_status.h"

namespace {
ExitStatus runEnd = kExitNormal;
bool running = false;
}  // namespace

void noteRunEndedBy(ExitStatus status) {
  if (runEnd == kExitNormal) runEnd = status;
}

ExitStatus notedRunEnd() { return runEnd; }

void resetRunEnd() {
  runEnd = kExitNormal;
  running = false;
}

void noteGameRunning() { running = true; }

// Before noteGameRunning, any error counts as a failed start.
ExitStatus errorExitStatus() { return running ? kExitRunError : kExitStartFailed; }
