#pragma once
// Calling a common event as a subroutine: its arguments go into its self
// variables, a child interpreter of the caller runs it, and its return
// value goes back to the caller when the child ends (the run loop hands it
// over).
//
// The option word of a call: bits 0-3 the number n of numeric arguments,
// bits 4-7 the number m of text arguments, bit 12 + j text argument j is a
// literal text (text j + 1 of the command), bit 24 a return value is
// wanted. Arguments 3 .. 2+n are the numbers, 3+n .. 2+n+m the locations
// of the texts not given literally, 3+n+m the destination of the return
// value.

#include <cstdint>
#include <memory>

#include "data/event_command.h"

struct EventInterpreter;

// Callers deeper than this are refused (the call command) or warned about
// (the common-file command).
inline constexpr int32_t kReportedCallDepth = 500;
// No caller this deep calls at all, by common-event calls, map-event page
// calls or both mixed: each level of calls is a level of the run loop's own
// nesting, and a page call starts its common-event count afresh.
inline constexpr int32_t kCallDepthLimit = 2 * kReportedCallDepth;

// Gives `caller` one child that runs `commands` on the running map, in a
// parallel script when the caller is one; it starts at call depth 0, and
// not as the main interpreter.
EventInterpreter& startCallee(EventInterpreter& caller, std::shared_ptr<const CommandList> commands,
                              int32_t mapEventId, int32_t commonEventIndex);

// The common event a relative target names: 600,100 + d is the running
// common event + d, kept inside the list.
int32_t relativeCommonEvent(const EventInterpreter& interpreter, int32_t target);

// Calls common event `index` (inside the list) from `caller` with the
// arguments of `command` as `options` describes them.
void callCommonEvent(EventInterpreter& caller, const EventCommand& command, int32_t options, int32_t index);

// The report of a call refused for its depth.
void reportCallTooDeep(int32_t index);

// True when `caller` already has as many callers above it, of every kind,
// as any call chain may have: it must not call again.
bool callChainFull(const EventInterpreter& caller);
