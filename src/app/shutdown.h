#pragma once
// The one orderly end of the program, and the seam through which the
// process ends, so that tests can run the player inside their own process.

// Thrown by endProgram while runPlayer runs; runPlayer returns its code.
struct ProgramEnded {
  int exitCode = 0;
};

// Closes the debug window, stops the download, releases the preloaded
// archives and every kit resource, writes "Game.ini" with Start=0 (only
// when this run read it), removes the game's fonts and ends the kit.
// Memory that runs out in a step leaves that step and notes the
// out-of-memory end (noteShutdownOutOfMemory); the other steps still run.
// The restart command does this too before it starts the new instance.
void releaseForShutdown();

// Memory that ran out while the run ends: the log line, once, and the
// out-of-memory status for the end. The end's steps note it themselves.
void noteShutdownOutOfMemory() noexcept;

// releaseForShutdown, then the process ends with `exitCode`; 0 stands for
// the status an error noted as the end of the run, if any (exit_status.h).
[[noreturn]] void shutDown(int exitCode = 0);

// Ends the process: inside runPlayer by returning from it with the code,
// otherwise through std::exit.
[[noreturn]] void endProgram(int exitCode);
// Set by runPlayer while it runs (not thread-safe: the main thread only).
void setProgramEndCatcher(bool active);
