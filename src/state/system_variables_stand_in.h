#pragma once
// STAND-IN until the system variables and system strings are built: the
// four entry points that storage locations 9,000,000 + n and 9,900,000 + n
// call. Every number reads as one without a meaning (-1, or 0 for a store
// without a linked system state) and every text as empty; writes do
// nothing. The system-variable work replaces this file and its .cpp.

#include <cstdint>
#include <string>

struct VariableStore;

int32_t readSystemVariable(VariableStore& store, int32_t n);
void writeSystemVariable(VariableStore& store, int32_t n, int32_t value);
std::string readSystemString(int32_t n);
std::string writeSystemString(int32_t n, const std::string& text);
