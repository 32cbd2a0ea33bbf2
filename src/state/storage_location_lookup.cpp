// Which codes name integers, and the addresses behind integer codes for the
// common-event pre-pass.

#include "state/database_cells.h"
#include "state/storage_location.h"
#include "state/variable_store.h"

namespace {
using namespace storageLocation;
}  // namespace

bool VariableStore::isNumericLocation(int32_t code) const {
  if (code <= kCommonSelfLast + 1) {
    if (code >= kRelativeCommonSelfFirst + 5 && code <= kRelativeCommonSelfFirst + 9) return false;
    if (code >= kStringVariableFirst && code <= kStringVariableLast) return false;
    if (code >= kEventInfoFirst && code <= 9199999 && code % 10 == 9) return false;
    if (code >= kSystemStringFirst && code <= kSystemStringLast) return false;
    if (code >= kCommonSelfFirst && code <= kCommonSelfLast && code % 100 >= 5 && code % 100 <= 9) return false;
    return true;
  }
  if (const auto cell = decodeDatabaseCell(code)) return isNumericDatabaseCell(*cell);
  return true;
}

int32_t* VariableStore::resolveLocationPointer(int32_t code, int32_t commonEvent) {
  // Database cells are not bound: any write past a type's end grows the
  // type and would leave a bound address dangling. The callers then use
  // the ordinary command.
  if (code > kCommonSelfLast + 1) return nullptr;
  if (code >= kVariableSetFirst && code <= kVariableSetLast) {
    const auto set = static_cast<size_t>((code - kVariableSetFirst) / 100000);
    const auto index = static_cast<size_t>(code % 100000);
    if (set >= variableSets.size() || index >= variableSets[set].size()) return nullptr;
    return &variableSets[set][index];
  }
  if (commonEvent < 0) return nullptr;
  auto slotOf = [this](size_t common, size_t slot) -> int32_t* {
    if (common >= commonSelfInts.size() || slot >= commonSelfInts[common].size()) return nullptr;
    return &commonSelfInts[common][slot];
  };
  if (code >= kRelativeCommonSelfFirst && code <= kRelativeCommonSelfLast) {
    const int32_t slot = code % 100;
    if (slot >= 5 && slot <= 9) return nullptr;
    return slotOf(static_cast<size_t>(commonEvent), static_cast<size_t>(slot));
  }
  if (code >= kCommonSelfFirst && code <= kCommonSelfLast) {
    const int32_t slot = code % 100;
    if (slot >= 5 && slot <= 9) return nullptr;
    return slotOf(static_cast<size_t>((code % 1000000) / 100), static_cast<size_t>(slot));
  }
  return nullptr;
}
