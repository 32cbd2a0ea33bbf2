#include "app/run_game.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "app/frame_body.h"
#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/subsystem_links.h"
#include "app/title_pass.h"
#include "core/exit_status.h"
#include "core/out_of_memory.h"
#include "core/thread_limit.h"
#include "data/database_files.h"
#include "platform/attention.h"
#include "platform/sdl_library.h"
#include "platform/thread_start.h"
#include "state/save_variables.h"
#include "state/save_writes.h"
#include "world/map_scene.h"

int runGame(const std::vector<std::string>& arguments, const PlayerOptions& options) {
  installSubsystemLinks();
  resetProgramGlobals();
  // A save must not hold the frame while the disk syncs it.
  setSaveWritesInBackground(true);
  setFrameLimit(options.frameLimit);
  setExitAfterFirstFrame(options.exitAfterFirstFrame);
  resetFramesDrawn();
  // A database file that cannot be opened ends the run in order, and as a
  // failure.
  setDatabaseExitHook([](int) { shutDown(errorExitStatus()); });
  // The close and the scripts' time bound hang on the ticker: it takes its
  // thread before the threads the player can do without take theirs.
  kitStartAttentionTicker();

  std::optional<MapScene> scene;
  if (startUp(arguments, options, scene) < 0) return -1;
  titleResetPass(*scene);
  noteGameRunning();
  runSceneLoop(*scene);
  scene.reset();
  flushDirtySaves();
  return 0;
}

namespace {

// Memory that ran out outside a command: the room kept for the end is let
// go (a failing allocation let it go already, a thread that could not start
// did not), the log says so and the end is ordered.
[[noreturn]] void endForLackOfMemory() {
  noteShutdownOutOfMemory();
  shutDown(kExitOutOfMemory);
}

// The system gave no thread the player cannot go on without.
[[noreturn]] void endForLackOfThread() {
  logThreadLimit();
  noteRunEndedBy(kExitThreadLimit);
  shutDown(kExitThreadLimit);
}

}  // namespace

int runPlayer(const std::vector<std::string>& arguments, const PlayerOptions& options) {
  holdOutOfMemoryReserve();
  setProgramEndCatcher(true);
  int exitCode = 0;
  try {
    // Memory that runs out outside a script's command (those report it
    // themselves) still ends the run in order, with its log line.
    try {
      const int result = runGame(arguments, options);
      shutDown(result < 0 ? kExitStartFailed : kExitNormal);
    } catch (const std::bad_alloc&) {
      endForLackOfMemory();
    } catch (const std::length_error&) {
      endForLackOfMemory();
    } catch (const KitNoThreadError&) {
      endForLackOfThread();
    }
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  setProgramEndCatcher(false);
  kitEndSdlAside();
  setDatabaseExitHook(nullptr);
  setSaveWritesInBackground(false);
  return exitCode;
}

int runPlayer(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  PlayerOptions options;
  options.readFontsAside = true;
  const char* exitAfterFirstFrame = std::getenv("KOVA_EXIT_AFTER_FIRST_FRAME");
  options.exitAfterFirstFrame = exitAfterFirstFrame != nullptr && std::strcmp(exitAfterFirstFrame, "1") == 0;
  return runPlayer(arguments, options);
}
