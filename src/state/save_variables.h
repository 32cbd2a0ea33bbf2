#pragma once
// Reading and changing single values inside a save file without loading
// it: the values are read from and written into the file's cached snapshot,
// and changed snapshots are written back by flushDirtySaves.
//
// Codes are storage locations; values in a snapshot reach its own
// variables, system state and Changeable Database, everything live reaches
// the running game. The prefix names the save as for loading. A save that
// this player cannot read yet reads as none, and writes into it are
// dropped, so the file is never replaced by a save made from nothing.

#include <cstdint>
#include <string>

#include "state/save_snapshot.h"

int32_t readSaveVariable(SaveManager& manager, int32_t slot, int32_t code, const std::string& prefix);
std::string readSaveString(SaveManager& manager, int32_t slot, int32_t code, const std::string& prefix);
void writeSaveVariable(SaveManager& manager, int32_t slot, int32_t code, int32_t value, const std::string& prefix);
void writeSaveString(SaveManager& manager, int32_t slot, int32_t code, const std::string& text,
                     const std::string& prefix);

// Writes every changed save of the global saveManager, in path order, and
// forgets the changes whatever the results (failures are silent). While a
// save file is being read or written it does nothing, and the changes wait
// for the next call. Always true.
bool flushDirtySaves();
