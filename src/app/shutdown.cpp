#include "app/shutdown.h"

#include <cstdlib>

#include "app/archive_steps.h"
#include "app/debug_window.h"
#include "app/game_ini.h"
#include "app/game_ini_file.h"
#include "app/startup.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "media/midi_player.h"
#include "platform/sound.h"
#include "net/download_poll.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/font_faces.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/mask_screen.h"
#include "platform/window.h"
#include "state/save_writes.h"
#include "state/system_state.h"

namespace {
bool catcherActive = false;
}

void setProgramEndCatcher(bool active) { catcherActive = active; }

void endProgram(int exitCode) {
  if (catcherActive) throw ProgramEnded{exitCode};
  std::exit(exitCode);
}

void releaseForShutdown() {
  // The last save is on disk before anything of the program goes; a failure
  // still shows while the window is there.
  finishSaveWritesForShutdown();
  if (isDebugWindowOpen()) closeDebugWindow();
  abortDownload();
  for (const std::string& archive : preloadedArchives) releasePreloadedArchive(archive);
  preloadedArchives.clear();
  kitDeleteMaskScreen();
  kitDeleteAllGraphs(0);
  kitDeleteAllSoftImages();
  kitDeleteAllFonts();
  kitDeleteAllSounds(0);
  if (midiEnabled == 1) {
    getMidiPlayer();
    clearMidiList();
  }
  // A run that ended before it read "Game.ini" knows nothing of the
  // player's settings and must not replace them with defaults.
  if (gameIniWasRead()) writeGameIni(0, systemState.frameSkipLevel);
  if (kitIsInitialised()) kitWaitMs(100);
  for (const std::string& font : privateFonts) kitRemovePrivateFontFile(exeFolder + font);
  clearPrivateFonts();
  waitForMidiFontLoads();
  kitEnd();
  closeArchives();
}

void shutDown(int exitCode) {
  // An error that ended the run gives its status to an end that has none.
  if (exitCode == kExitNormal) exitCode = notedRunEnd();
  releaseForShutdown();
  endProgram(exitCode);
}
