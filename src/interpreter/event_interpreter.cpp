#include "interpreter/event_interpreter.h"

#include <utility>

EventInterpreter::EventInterpreter(const EventInterpreter& other)
    : mapId(other.mapId),
      commands(other.commands),
      mapEventId(other.mapEventId),
      commonEventId(other.commonEventId),
      line(other.line),
      children(other.children),
      caller(other.caller),
      localValues(other.localValues),
      runningEvent(other.runningEvent) {
  adoptChildren();
}

EventInterpreter::EventInterpreter(EventInterpreter&& other) noexcept
    : mapId(other.mapId),
      commands(other.commands),
      mapEventId(other.mapEventId),
      commonEventId(other.commonEventId),
      line(other.line),
      children(std::move(other.children)),
      caller(other.caller),
      localValues(other.localValues),
      runningEvent(other.runningEvent) {
  adoptChildren();
}

EventInterpreter& EventInterpreter::operator=(const EventInterpreter& other) {
  if (this != &other) {
    EventInterpreter copy(other);
    *this = std::move(copy);
  }
  return *this;
}

EventInterpreter& EventInterpreter::operator=(EventInterpreter&& other) noexcept {
  if (this != &other) {
    mapId = other.mapId;
    commands = other.commands;
    mapEventId = other.mapEventId;
    commonEventId = other.commonEventId;
    line = other.line;
    children = std::move(other.children);
    caller = other.caller;
    localValues = other.localValues;
    runningEvent = other.runningEvent;
    adoptChildren();
  }
  return *this;
}

void EventInterpreter::adoptChildren() {
  for (EventInterpreter& child : children) child.caller = this;
}

EventInterpreter& EventInterpreter::addChild(EventInterpreter child) {
  children.push_back(std::move(child));
  // A reallocation moved the earlier children; the move re-linked their own
  // children, and their caller is still this interpreter.
  adoptChildren();
  return children.back();
}

void resetInterpreter(EventInterpreter& interpreter) {
  interpreter.mapId = 0;
  interpreter.mapEventId = -1;
  interpreter.commonEventId = -1;
  interpreter.line = 0;
}
