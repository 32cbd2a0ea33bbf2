#include "interpreter/script_watch.h"

#include <limits>

#include "core/error_report.h"
#include "interpreter/command_dispatcher.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "state/screen_state.h"

bool scriptsStopForClose = false;

namespace {

bool watchingFrames = false;
int64_t timeBoundRestartUs = std::numeric_limits<int64_t>::min();

// The frame's start, or a later point from which the bound runs afresh:
// the step-limit pause, or the end of a report that waited for the player.
int64_t timeBoundStart(int64_t now) {
  int64_t start = screenState.updateTimes[0];
  for (const int64_t later : {timeBoundRestartUs, errorReportEndedUs()}) {
    if (later > start && later <= now) start = later;
  }
  return start;
}

// As the error report ends the game when the window closes while it waits.
void stopScriptsForClose() {
  scriptsStopForClose = true;
  screenState.frameCommandSteps = kFrameStepLimit;
  screenState.sceneState = -1;
}

}  // namespace

void watchFrameScripts(bool on) {
  watchingFrames = on;
  scriptsStopForClose = false;
  timeBoundRestartUs = std::numeric_limits<int64_t>::min();
  kitSetAttentionTicks(on);
}

void checkScriptWatch() {
  kitClearAttention();
  if (scriptsStopForClose) return;
  if (!watchingFrames) {
    if (kitCloseAsked(0)) stopScriptsForClose();
    return;
  }
  const int64_t now = kitGetUs();
  const int64_t ran = now - timeBoundStart(now);
  if (kitCloseAsked(now - screenState.updateTimes[0] >= kPumpWindowAfterUs ? 1 : 0)) {
    stopScriptsForClose();
    return;
  }
  // The run loop meets the spent budget before the next step and pauses
  // the script with the step-limit report, whose time line shows the frame's
  // length.
  if (ran >= kFrameScriptTimeBoundUs) screenState.frameCommandSteps = kFrameStepLimit;
}

void restartScriptTimeBound() { timeBoundRestartUs = kitGetUs(); }
