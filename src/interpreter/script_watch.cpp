#include "interpreter/script_watch.h"

#include <limits>

#include "interpreter/command_dispatcher.h"
#include "platform/clock.h"
#include "platform/window.h"

bool scriptsStopForClose = false;
int64_t scriptsHeldFrameStart = std::numeric_limits<int64_t>::min();

namespace {

bool watchingFrames = false;
// The start of the frame that passed the time bound; its scripts are held
// once the one that passed it has been paused.
int64_t boundPassedFrameStart = std::numeric_limits<int64_t>::min();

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
  scriptsHeldFrameStart = std::numeric_limits<int64_t>::min();
  boundPassedFrameStart = std::numeric_limits<int64_t>::min();
  kitForgetTimeAway();
  kitSetAttentionTicks(on);
}

void checkScriptWatch() {
  kitClearAttention();
  if (scriptsStopForClose) return;
  if (!watchingFrames) {
    if (kitCloseAsked(0)) stopScriptsForClose();
    return;
  }
  const int64_t frameStart = screenState.updateTimes[0];
  const int64_t now = kitGetUs();
  if (kitCloseAsked(now - frameStart >= kPumpWindowAfterUs ? 1 : 0)) {
    stopScriptsForClose();
    return;
  }
  // The run loop meets the spent budget before the next step and pauses
  // the script with the step-limit report, whose time line shows the frame's
  // length.
  const int64_t ran = now - frameStart - kitTimeAwaySince(frameStart);
  if (ran >= kFrameScriptTimeBoundUs) {
    screenState.frameCommandSteps = kFrameStepLimit;
    boundPassedFrameStart = frameStart;
  }
}

void noteStepLimitPause() {
  if (boundPassedFrameStart == screenState.updateTimes[0]) scriptsHeldFrameStart = boundPassedFrameStart;
}
