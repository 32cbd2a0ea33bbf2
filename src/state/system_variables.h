#pragma once
// System variables (storage locations 9,000,000 + n) and system strings
// (9,900,000 + n): numbered access for scripts to the settings and live
// figures of the player. Values marked as state live in the system state
// the store is linked to (a save snapshot's own for a snapshot's store);
// live values always come from the running program. Numbers without a
// meaning read -1 (strings: empty) and ignore writes.

#include <cstdint>
#include <string>

struct VariableStore;

// What made the game return to the title (0..2), set by the function keys.
extern int32_t titleReturnCause;

// 0 for every n when the store is linked to no system state.
int32_t readSystemVariable(VariableStore& store, int32_t n);
void writeSystemVariable(VariableStore& store, int32_t n, int32_t value);
std::string readSystemString(int32_t n);
// Always returns an empty text.
std::string writeSystemString(int32_t n, const std::string& text);
