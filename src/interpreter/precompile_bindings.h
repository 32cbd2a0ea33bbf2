#pragma once
// The speed-up pass's bindings of single commands: variable operations,
// number conditions and database commands (layouts in bound_forms.h).
// Internal to the pass.

#include <cstddef>
#include <cstdint>

#include "data/event_command.h"

// 121 and the 2100xx forms (turned back into 121 first).
void bindVariableOperation(EventCommand& command, int32_t commonIndex);
// 111 and 111000-111006 at `line` (turned back into 111 first); the case
// markers of a bound condition learn the line of its branch end.
void bindNumberCondition(CommandList& list, size_t line, int32_t commonIndex);
// 250: database names become numbers, then the access is bound when it
// reads or writes one number field of a known type.
void bindDatabaseCommand(EventCommand& command, int32_t commonIndex);
