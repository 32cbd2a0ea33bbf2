#include "app/shutdown.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "app/archive_steps.h"
#include "app/debug_window.h"
#include "app/game_ini.h"
#include "app/game_ini_file.h"
#include "app/startup.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "core/out_of_memory.h"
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

namespace {

// A step of the end that runs out of memory is left there; the steps after
// it still run, and the end takes the out-of-memory status. Nothing of the
// end may let the failure escape: it would end the program unordered.
template <class Step>
void endStep(Step&& step) noexcept {
  try {
    step();
  } catch (const std::bad_alloc&) {
    noteShutdownOutOfMemory();
  } catch (const std::length_error&) {
    noteShutdownOutOfMemory();
  }
}

}  // namespace

void noteShutdownOutOfMemory() noexcept {
  releaseOutOfMemoryReserve();
  if (notedRunEnd() != kExitOutOfMemory) logOutOfMemory();
  noteRunEndedBy(kExitOutOfMemory);
}

void releaseForShutdown() {
  // The last save is on disk before anything of the program goes; a failure
  // still shows while the window is there.
  endStep(finishSaveWritesForShutdown);
  endStep([] {
    if (isDebugWindowOpen()) closeDebugWindow();
  });
  endStep(abortDownload);
  endStep([] {
    for (const std::string& archive : preloadedArchives) releasePreloadedArchive(archive);
    preloadedArchives.clear();
  });
  endStep([] {
    kitDeleteMaskScreen();
    kitDeleteAllGraphs(0);
    kitDeleteAllSoftImages();
    kitDeleteAllFonts();
    kitDeleteAllSounds(0);
  });
  endStep([] {
    if (midiEnabled == 1) {
      getMidiPlayer();
      clearMidiList();
    }
  });
  // A run that ended before it read "Game.ini" knows nothing of the
  // player's settings and must not replace them with defaults.
  endStep([] {
    if (gameIniWasRead()) writeGameIni(0, systemState.frameSkipLevel);
  });
  endStep([] {
    if (kitIsInitialised()) kitWaitMs(100);
  });
  endStep([] {
    for (const std::string& font : privateFonts) kitRemovePrivateFontFile(exeFolder + font);
    clearPrivateFonts();
  });
  endStep(waitForMidiFontLoads);
  endStep(kitEnd);
  endStep(closeArchives);
}

void shutDown(int exitCode) {
  // An error that ended the run gives its status to an end that has none.
  if (exitCode == kExitNormal) exitCode = notedRunEnd();
  releaseForShutdown();
  // So does memory that ran out while ending.
  if (exitCode == kExitNormal) exitCode = notedRunEnd();
  endProgram(exitCode);
}
