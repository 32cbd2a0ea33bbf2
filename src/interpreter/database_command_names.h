#pragma once
// The database commands (250, 251, 252) may name a type, a data entry and a
// field instead of giving their numbers: option bits 16, 17 and 18 ask for
// texts 1, 2 and 3, looked up in the name maps of the command's selector.

#include <cstdint>

struct EventCommand;

inline constexpr uint32_t kTypeByName = 0x10000;
inline constexpr uint32_t kDataByName = 0x20000;
inline constexpr uint32_t kFieldByName = 0x40000;

// The selector (bits 8-11) and the direction or operation (bits 12-15).
inline int32_t databaseSelectorOf(uint32_t options) { return static_cast<int32_t>((options >> 8) & 0x0F); }
inline int32_t databaseDirectionOf(uint32_t options) { return static_cast<int32_t>((options >> 12) & 0x0F); }

// Replaces the numbers the option bits ask for by the numbers of their
// names; `field` may be null when the command has no field. Commands with
// fewer than four texts keep their numbers. False after a name was not
// found (reported): the command ends there.
bool lookUpDatabaseNames(const EventCommand& command, uint32_t options, int32_t& type, int32_t& data,
                         int32_t* field);
