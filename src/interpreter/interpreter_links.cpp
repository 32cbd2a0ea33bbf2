#include "interpreter/interpreter_links.h"

#include "core/long_work.h"
#include "core/processing_location.h"
#include "data/database_access.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_call_chain.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/script_watch.h"
#include "interpreter/common_event_precompile.h"
#include "media/window_waiters.h"
#include "state/game_state_links.h"
#include "state/screen_state.h"

InterpreterServices interpreterServices;

void installInterpreterLinks() {
  installCommandTable();
  setProcessingLocationSource(formatRunningLocation);
  // The database accessors' own reports name the running command too.
  setDatabaseLocationSource(formatProcessingLocation);
  gameStateLinks.mainInterpreterRunning = [] { return mainInterpreter.commandList != nullptr; };
  gameStateLinks.prepareCommonEvents = precompileCommonEvents;
  windowWaiterLinks.releaseWaiter = [](EventInterpreter& waiter) { waiter.waitMessage = 0; };
  windowWaiterLinks.deliverChoiceResult = [](EventInterpreter& waiter, int32_t slot, int32_t value) {
    // A slot outside the branch state names no branch: the script is
    // released all the same, so it never hangs on the choice.
    if (slot >= 0 && static_cast<size_t>(slot) < waiter.branchState.size())
      waiter.branchState[static_cast<size_t>(slot)] = value;
    waiter.waitMessage = 0;
  };
  // Long work inside one command stops where the scripts between commands
  // would.
  setLongWorkStopCheck([] {
    lookAtScriptWatch();
    return scriptsStopForClose;
  });
  gameStateLinks.runningCallChain = [] { return formatEventCallChain(screenState.runningInterpreter, false); };
}
