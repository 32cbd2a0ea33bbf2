#pragma once
// The save command's entry: copies the running game into the cached
// snapshot of the slot's file and writes that file.

#include <cstdint>
#include <string>

#include "state/save_snapshot.h"

// True when the state was saved, or when saving was skipped because a
// replay plays back. Slot 0 names the file by the prefix alone, which must
// hold neither ":" nor "..".
bool saveToSlot(int32_t slot, const std::string& prefix);
