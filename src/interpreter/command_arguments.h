#pragma once
// How command handlers read and write game values: every numeric argument
// is a literal below 1,000,000 or the storage-location code of a value.
// Codes relative to the running script (its map event's self variables and
// information, its common event's self variables) are re-based here, and
// map-event self variables are those of the map the script started on.
//
// These run for nearly every command: the literal path stays inline.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/globals.h"
#include "data/event_command.h"
#include "interpreter/event_interpreter.h"
#include "state/variable_store.h"

inline constexpr int32_t kFirstLocationCode = 1'000'000;

// Argument k of a command, 0 when the command has fewer.
inline int32_t argumentAt(const EventCommand& command, size_t k) {
  return k < command.intArgs.size() ? command.intArgs[k] : 0;
}
// Text k of a command, empty when the command has fewer.
const std::string& textAt(const EventCommand& command, size_t k);

// The relative ranges, and what they become for this interpreter.
int32_t rebaseLocation(const EventInterpreter& interpreter, int32_t code);
inline bool isRelativeLocation(int32_t code) {
  return (code >= 1'100'000 && code <= 1'199'999) || (code >= 1'600'000 && code <= 1'699'999) ||
         (code >= 9'190'000 && code <= 9'199'999);
}

// Every code but a variable-set cell: re-based, read for the script's map.
int32_t readLocationFor(const EventInterpreter& interpreter, int32_t code);

// What every read and write through the store leaves. The commonest
// commands read many cells and the one-shot map is nearly always clear
// already, so nothing is stored then.
inline void clearMapOverride() {
  if (variableStore.mapOverride != -1) variableStore.mapOverride = -1;
}

// The argument's value. A script without a map event reads its own
// map-event self variables as the numbers 999,990 to 999,999.
inline int32_t resolveArgument(const EventInterpreter& interpreter, int32_t argument) {
  if (argument < kFirstLocationCode) return argument;
  if (const int32_t* cell = variableStore.variableSetCell(argument)) {
    clearMapOverride();  // as a read through the store leaves it
    return *cell;
  }
  return readLocationFor(interpreter, argument);
}

// `text` with its control codes expanded for the script's events and map.
std::string expandedFor(const EventInterpreter& interpreter, std::string text);

// The text at a code; "<<ERROR>>" for a code without a text.
std::string resolveStringArgument(const EventInterpreter& interpreter, int32_t code);

// The code a numeric store for this interpreter writes to. A map-event
// self variable of a script without a map event is reported and false.
bool rebaseStoreLocation(const EventInterpreter& interpreter, int32_t code, int32_t& rebased);

// Writes through the variable store, with the value-watch log. A map-event
// self variable of a script without a map event is reported and not
// written.
void storeIntToLocationFor(EventInterpreter& interpreter, int32_t code, int32_t value);
inline void storeIntToLocation(EventInterpreter& interpreter, int32_t code, int32_t value) {
  int32_t* cell = variableStore.variableSetCell(code);
  if (cell && watchedLocations.empty()) {
    clearMapOverride();
    *cell = value;
    return;
  }
  storeIntToLocationFor(interpreter, code, value);
}
void storeStringToLocation(EventInterpreter& interpreter, int32_t code, const std::string& text);
// The text at `code` with `text` added, as a read, a sum and a store give
// it; a database text cell that exists grows in place, at the cost of what
// is added. A database cell's result past kMaxTextBytes is not stored: the
// cell keeps its text and the refusal is flagged for the report
// (kDatabaseTextTooLong).
void appendStringToLocation(EventInterpreter& interpreter, int32_t code, const std::string& text);

// True for a literal and for a location that holds a number (relative codes
// re-based first); false for a location that holds a text.
inline bool isNumericArgument(const EventInterpreter& interpreter, int32_t code) {
  if (code < kFirstLocationCode) return true;
  return variableStore.isNumericLocation(isRelativeLocation(code) ? rebaseLocation(interpreter, code) : code);
}
