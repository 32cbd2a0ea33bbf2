#include "interpreter/event_call_chain.h"

#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"

namespace {

std::string chainItem(const EventInterpreter& interpreter) {
  const bool mapEvent = interpreter.mapEventId != -1;
  const bool commonEvent = interpreter.commonEventIndex != -1;
  // While it waits for a called event its line is already past the call.
  const int32_t line = interpreter.children.empty() ? interpreter.line
                                                    : static_cast<int32_t>(static_cast<uint32_t>(interpreter.line) - 1u);
  std::string mapId = mapEvent ? intToText(interpreter.mapEventId) : "";
  std::string commonId = commonEvent ? intToText(interpreter.commonEventIndex) : "";
  return formatMessage("%s%s%s%s%s line%d", mapEvent ? "Ev" : "", mapId, mapEvent ? " " : "",
                       commonEvent ? "Common" : "", commonId, line);
}

}  // namespace

std::string formatEventCallChain(const EventInterpreter* interpreter, bool upward) {
  if (!interpreter) return {};
  std::string text;
  if (upward) {
    for (const EventInterpreter* at = interpreter; at; at = at->parent) {
      if (at != interpreter) text += " <- \r\n";
      text += chainItem(*at);
    }
    return text;
  }
  const EventInterpreter* top = interpreter;
  while (top->parent) top = top->parent;
  for (const EventInterpreter* at = top; at; at = at->children.empty() ? nullptr : &at->children.front()) {
    if (at != top) text += " -> \r\n";
    text += chainItem(*at);
  }
  return text;
}

bool formatRunningLocation(std::string& text) {
  const EventInterpreter* running = screenState.runningInterpreter;
  if (!running) return false;
  text = formatLocationPieces(running->mapEventId, running->commonEventIndex, running->line);
  if (running->parent) {
    text += "       <=[ ";
    text += replaceAll(formatEventCallChain(running->parent, true), "\r\n", "");
    text += " ]";
  }
  return true;
}
