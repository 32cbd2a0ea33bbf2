/*
 * Short scripts run through the shared InterpreterTest fixture check several commands by the
 * globals they leave. Settings commands change movement and map visibility and store transitions.
 * Other scripts check returning to the title, the freeze wait while a window is open, removed and
 * unknown codes, and clearing the debug log.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "interpreter/interpreter_services.h"
#include "script_harness.h"
#include "state/system_state.h"
#include "state/system_variables.h"

namespace {

using namespace script;

// In the first script the four-argument 160 runs last. It reads the time from variable 1, which is
// 0, so the transition value and flag end at 0. In the second script the packed form runs last and
// leaves 45 with the flag set.
TEST_F(InterpreterTest, SettingsCommandsAndTheirReturnToTheRunLoop) {
  systemState.moveDuringEvents = 0;
  systemState.mapVisible = 1;
  runScript(ScriptBuilder()
                .add(230)
                .add(177)
                .add(160, {-1, (1 << 16) | 45})                // no rule, 45 frames, wait flag
                .add(160, {-1, 0, 0, var(1)})                  // four arguments: the time is resolved
                .add(202)
                .set(var(2), 1));
  EXPECT_EQ(systemState.moveDuringEvents, 1);
  EXPECT_EQ(systemState.mapVisible, 0);
  EXPECT_EQ(interpreter_.waitForcedRoutes, 0);  // no character runs a route: the wait ends at once
  EXPECT_EQ(variable(2), 1);
  EXPECT_EQ(systemState.transitionValue, 0);
  EXPECT_EQ(systemState.transitionFlag, 0);

  variable(1) = 33;
  runScript(ScriptBuilder().add(231).add(178).add(160, {-1, 0, 0, var(1)}).add(160, {-1, (1 << 16) | 45}, {}));
  EXPECT_EQ(systemState.moveDuringEvents, 0);
  EXPECT_EQ(systemState.mapVisible, 1);
  EXPECT_EQ(systemState.transitionValue, 45);
  EXPECT_EQ(systemState.transitionFlag, 1);
  EXPECT_EQ(screenState.transitionFlag, 1);
}

// 174 ends the script and the frame, so variable 1 never becomes 1. The title return records cause
// 2.
TEST_F(InterpreterTest, BackToTitleEndsTheScriptAndTheFrame) {
  runScript(ScriptBuilder().add(174).set(var(1), 1));
  EXPECT_EQ(screenState.sceneState, 0);
  EXPECT_EQ(titleReturnCause, 2);
  EXPECT_EQ(interpreter_.commandList, nullptr);
  EXPECT_EQ(variable(1), 0);
}

TEST_F(InterpreterTest, FreezeWaitsWhileAWindowIsOpen) {
  screenState.windowOpen = 1;
  EventInterpreter& run = runScript(ScriptBuilder().add(161).set(var(1), 1), -1, 2);
  EXPECT_EQ(variable(1), 0);
  screenState.windowOpen = 0;
  runFrame(run);
  EXPECT_EQ(variable(1), 1);
  EXPECT_EQ(screenState.drawSuppressed, 1);
}

// Only 141 gives a report. Codes 777, 99999 and 300000 pass silently, and the script reaches its
// set.
TEST_F(InterpreterTest, RemovedSpeechIsReportedAndSkippedAndUnknownCodesAreSkipped) {
  runScript(ScriptBuilder().add(141).add(777).add(99999).add(300000).set(var(1), 1));
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(variable(1), 1);
}

// 107 clears debugLog only when debugWindowOpen returns true. The services are restored before the
// final check.
TEST_F(InterpreterTest, DebugLogIsClearedOnlyWhileTheWindowIsOpen) {
  const InterpreterServices saved = interpreterServices;
  debugLog = "kept";
  interpreterServices.debugWindowOpen = [] { return false; };
  runScript(ScriptBuilder().add(107));
  EXPECT_EQ(debugLog, "kept");
  interpreterServices.debugWindowOpen = [] { return true; };
  runScript(ScriptBuilder().add(107));
  interpreterServices = saved;
  EXPECT_EQ(debugLog, "");
}

}  // namespace
