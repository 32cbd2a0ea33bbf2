#include "interpreter/event_call_chain.h"

#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"

namespace {

// Built by hand rather than through the printf format: an error deep in a
// chain of calls lists every caller, once for each report.
void appendChainItem(std::string& text, const EventInterpreter& interpreter) {
  // While it waits for a called event its line is already past the call.
  const int32_t line = interpreter.children.empty() ? interpreter.line
                                                    : static_cast<int32_t>(static_cast<uint32_t>(interpreter.line) - 1u);
  if (interpreter.mapEventId != -1) {
    text += "Ev";
    text += intToText(interpreter.mapEventId);
    text += ' ';
  }
  if (interpreter.commonEventIndex != -1) {
    text += "Common";
    text += intToText(interpreter.commonEventIndex);
  }
  text += " line";
  text += intToText(line);
}

void appendUpwardChain(std::string& text, const EventInterpreter& interpreter, const char* joiner) {
  for (const EventInterpreter* at = &interpreter; at; at = at->parent) {
    if (at != &interpreter) text += joiner;
    appendChainItem(text, *at);
  }
}

}  // namespace

std::string formatEventCallChain(const EventInterpreter* interpreter, bool upward) {
  if (!interpreter) return {};
  std::string text;
  if (upward) {
    appendUpwardChain(text, *interpreter, " <- \r\n");
    return text;
  }
  const EventInterpreter* top = interpreter;
  while (top->parent) top = top->parent;
  for (const EventInterpreter* at = top; at; at = at->children.empty() ? nullptr : &at->children.front()) {
    if (at != top) text += " -> \r\n";
    appendChainItem(text, *at);
  }
  return text;
}

bool formatRunningLocation(std::string& text) {
  const EventInterpreter* running = screenState.runningInterpreter;
  if (!running) return false;
  text = formatLocationPieces(running->mapEventId, running->commonEventIndex, running->line);
  if (running->parent) {
    // The upward chain with its line breaks left out: callers on one line.
    text += "       <=[ ";
    appendUpwardChain(text, *running->parent, " <- ");
    text += " ]";
  }
  return true;
}
