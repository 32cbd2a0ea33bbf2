#include "app/run_game.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/frame_body.h"
#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/subsystem_links.h"
#include "app/title_pass.h"
#include "data/database_files.h"
#include "platform/sdl_library.h"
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
  setDatabaseExitHook([](int exitCode) { shutDown(exitCode == 0 ? 1 : exitCode); });

  std::optional<MapScene> scene;
  if (startUp(arguments, options, scene) < 0) return -1;
  titleResetPass(*scene);
  runSceneLoop(*scene);
  scene.reset();
  flushDirtySaves();
  return 0;
}

int runPlayer(const std::vector<std::string>& arguments, const PlayerOptions& options) {
  setProgramEndCatcher(true);
  int exitCode = 0;
  try {
    const int result = runGame(arguments, options);
    shutDown(result < 0 ? 1 : 0);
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
