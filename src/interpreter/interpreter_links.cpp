#include "interpreter/interpreter_links.h"

#include "core/processing_location.h"
#include "interpreter/event_call_chain.h"
#include "interpreter/interpreter_stand_ins.h"
#include "state/game_state_links.h"
#include "state/screen_state.h"

void installInterpreterLinks() {
  setProcessingLocationSource(formatRunningLocation);
  gameStateLinks.mainInterpreterRunning = [] { return mainInterpreter.commands != nullptr; };
  gameStateLinks.prepareCommonEvents = precompileCommonEvents;
  gameStateLinks.runningCallChain = [] { return formatEventCallChain(screenState.runningInterpreter, false); };
}
