#pragma once
// The speed-up pass over the common events: runs of comments are jumped
// over, loop and branch structure becomes pre-computed lines, label jumps
// are resolved, and simple variable operations, number conditions and
// database accesses are bound to the cells they use (bound_forms.h). Lines,
// indents and error locations stay as they were. Map-event scripts are
// never rewritten.
//
// In test play a debug text beginning with "ValWatch:" in any common event
// switches the pass off: nothing is rewritten and the window title says
// so; later passes over single events then do nothing either, until the
// next pass over all of them.

#include <cstddef>
#include <cstdint>

#include "data/event_command.h"

// Rewrites every common event of `commonEvents`.
void precompileCommonEvents();
// Rewrites common events first .. first + count - 1 (those past the list
// are left out), for events added after the pass over all of them.
void precompileCommonEventRange(size_t first, size_t count);
// Rewrites one list as the script of common event `commonIndex` (its
// relative self variables bind to that event's cells). False, with the
// list unchanged, when a value-watch text switches the pass off.
bool precompileCommandList(CommandList& list, int32_t commonIndex);
