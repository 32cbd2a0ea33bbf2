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

// Without a ticker (the system gave no thread for it) the flag stays up
// while frames run, and the checks stand in for the ticker: every few
// looks they read the clock, and once a tick's time has gone by since the
// last check they check.
bool standingInForTicker = false;
constexpr int kLooksBetweenClockReads = 16;
int looksToClockRead = 0;
int64_t lastStandInCheckUs = 0;

// True when a check is due without a ticker; keeps the flag up.
bool standInCheckDue() {
  if (--looksToClockRead > 0) return false;
  looksToClockRead = kLooksBetweenClockReads;
  const int64_t now = kitGetUs();
  if (now - lastStandInCheckUs < int64_t{kAttentionTickMs} * 1000 && !kitCloseAsked(0)) return false;
  lastStandInCheckUs = now;
  return true;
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
  scriptsHeldFrameStart = std::numeric_limits<int64_t>::min();
  boundPassedFrameStart = std::numeric_limits<int64_t>::min();
  kitForgetTimeAway();
  kitSetAttentionTicks(on);
  standingInForTicker = on && !kitHasAttentionTicker();
  if (standingInForTicker) {
    looksToClockRead = kLooksBetweenClockReads;
    lastStandInCheckUs = kitGetUs();
    kitRaiseAttention();
  }
}

void checkScriptWatch() {
  if (standingInForTicker) {
    if (!standInCheckDue()) return;
  } else {
    kitClearAttention();
  }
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
