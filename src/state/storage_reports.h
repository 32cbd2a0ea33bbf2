#pragma once
// The refusals of storage locations, each a report with pending save
// writes flushed first; the operation then stores nothing.

#include <cstdint>
#include <string>

void reportOldCommonSelfRead();                                         // R1
void reportStringVariableReadAsNumber(int32_t code);                    // R2
void reportIntegerToCommonSelfText(int32_t code);                       // R3
void reportVariableSetTooSmall(int32_t code, int32_t set, int32_t index);  // R4, R5
void reportDatabaseIntRefused(int32_t kind, int32_t code);              // R6-R8 by database kind
void reportDatabaseCodeRefused(int32_t code, int32_t value);            // R9
void reportOldCommonSelfWrite();                                        // R10
void reportTextToCommonSelfInteger(int32_t code);                       // R11
void reportDatabaseTextRefused(int32_t kind, int32_t code);             // R12-R14 by database kind
void reportTextToNumberLocation(int32_t code, const std::string& text); // R15
