#include "interpreter/interpreter_links.h"

#include "core/processing_location.h"
#include "data/database_access.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_call_chain.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/interpreter_stand_ins.h"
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
  gameStateLinks.runningCallChain = [] { return formatEventCallChain(screenState.runningInterpreter, false); };
}
