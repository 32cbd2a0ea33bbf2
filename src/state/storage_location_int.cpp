// Integer reads and writes of storage locations.

#include "core/random.h"
#include "state/database_cells.h"
#include "state/storage_location.h"
#include "state/storage_reports.h"
#include "state/system_variables.h"
#include "state/variable_store.h"

namespace {

using namespace storageLocation;

// Map ids beyond this name no map; a self-variable write for one would
// only allocate lists that nothing reads.
constexpr int32_t kMaxSelfVariableMap = 100000;

// Negative indices count as outside, so casting them to size_t cannot wrap to a huge index.
template <typename List>
bool inside(const List& list, int64_t index) {
  return index >= 0 && static_cast<uint64_t>(index) < list.size();
}

}  // namespace

int32_t VariableStore::readLocationInt(int32_t code, Database* database) {
  // Every code from the User Database base upward goes to the cell reader, which decodes all three
  // database ranges.
  if (code >= kUserDatabaseBase) return readDatabaseCellInt(code, database);

  // The override serves a single access: it is consumed here whichever branch follows.
  const int32_t map = mapOverride >= 0 ? mapOverride : runningMapId();
  mapOverride = -1;

  // This range is tested before the literal and map-self checks because it lies between them.
  if (code >= kOldCommonSelfFirst && code <= kOldCommonSelfLast) {
    reportOldCommonSelfRead();
    return 0;
  }
  // Negative codes are also returned as themselves.
  if (code < kMapSelfFirst) return code;
  if (code <= kMapSelfLast) {
    // For example, 1000123 reads event 12, slot 3 of the current map. Any missing list reads 0.
    const int32_t event = (code % 100000) / 10;
    const int32_t slot = code % 10;
    if (!inside(mapSelfVariables, map)) return 0;
    const auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (!inside(events, event)) return 0;
    const auto& slots = events[static_cast<size_t>(event)];
    return inside(slots, slot) ? slots[static_cast<size_t>(slot)] : 0;
  }
  if (code >= kCommonSelfFirst && code <= kCommonSelfLast) {
    // For example, 15012345 names common event 123, slot 45. Slots 5..9 hold text, so they read 0.
    const int32_t common = (code % 1000000) / 100;
    const int32_t slot = code % 100;
    if (slot >= 5 && slot <= 9) return 0;
    if (!inside(commonSelfInts, common)) return 0;
    const auto& slots = commonSelfInts[static_cast<size_t>(common)];
    return inside(slots, slot) ? slots[static_cast<size_t>(slot)] : 0;
  }
  // Gaps between ranges, such as 1,600,000 to 1,999,999, read 0. The later "code < first" checks
  // handle gaps the same way.
  if (code < kVariableSetFirst) return 0;
  if (code <= kVariableSetLast) {
    // For example, 2100005 is set 1, index 5.
    const int32_t set = (code - kVariableSetFirst) / 100000;
    const int32_t index = code % 100000;
    if (!inside(variableSets, set)) return 0;
    const auto& values = variableSets[static_cast<size_t>(set)];
    return inside(values, index) ? values[static_cast<size_t>(index)] : 0;
  }
  if (code <= kStringVariableLast) {
    reportStringVariableReadAsNumber(code);
    return -1;
  }
  if (code < kRandomFirst) return 0;
  if (code <= kRandomLast) {
    // For example, 8000010 yields a number from 0 to 10 inclusive.
    const auto bound = static_cast<uint32_t>(code % kRandomFirst);
    return static_cast<int32_t>(nextRandom(0) % (bound + 1u));
  }
  // Event and party information follow. Every remaining code, system strings included, reads 0.
  if (code <= kSystemVariableLast) return readSystemVariable(*this, code % 1000000);
  CharacterRef who;
  if (characterOfInfoCode(code, who)) {
    int32_t value = 0;
    // A missing party member reads -1, a missing map event 0.
    if (readCharacterField(who, code % 10, value)) return value;
    return who.partyMember ? -1 : 0;
  }
  return 0;
}

// Writes to literals and other unassigned codes, the relative common-self range among them, are
// dropped silently. Only refused database cells, text-only common slots and too small variable
// sets are reported.
void VariableStore::writeLocationInt(int32_t code, int32_t value, Database* database) {
  if (code >= kUserDatabaseBase) {
    if (!writeDatabaseCellInt(code, value, database)) reportDatabaseCodeRefused(code, value);
    return;
  }

  const int32_t map = mapOverride >= 0 ? mapOverride : runningMapId();
  mapOverride = -1;

  if (code >= kMapSelfFirst && code <= kMapSelfLast) {
    // Without a map there is no list to write into.
    if (map < 0 || map > kMaxSelfVariableMap) return;
    const auto event = static_cast<size_t>((code % 100000) / 10);
    const auto slot = static_cast<size_t>(code % 10);
    // Map self-variable lists grow on demand, and new slots are filled with 0. Common-self and
    // variable-set storage never grows here.
    if (mapSelfVariables.size() <= static_cast<size_t>(map)) mapSelfVariables.resize(static_cast<size_t>(map) + 1);
    auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (events.size() <= event) events.resize(event + 1);
    auto& slots = events[event];
    if (slots.size() <= slot) slots.resize(slot + 1, 0);
    slots[slot] = value;
    return;
  }
  if (code >= kCommonSelfFirst && code <= kCommonSelfLast) {
    const int32_t common = (code % 1000000) / 100;
    const int32_t slot = code % 100;
    if (slot >= 5 && slot <= 9) {
      reportIntegerToCommonSelfText(code);
      return;
    }
    // A missing common event or slot is dropped without a report.
    if (!inside(commonSelfInts, common)) return;
    auto& slots = commonSelfInts[static_cast<size_t>(common)];
    if (inside(slots, slot)) slots[static_cast<size_t>(slot)] = value;
    return;
  }
  if (code >= kVariableSetFirst && code <= kVariableSetLast) {
    const int32_t set = (code - kVariableSetFirst) / 100000;
    const int32_t index = code % 100000;
    if (inside(variableSets, set) && inside(variableSets[static_cast<size_t>(set)], index)) {
      variableSets[static_cast<size_t>(set)][static_cast<size_t>(index)] = value;
    } else {
      reportVariableSetTooSmall(code, set, index);
    }
    return;
  }
  if (code >= kSystemVariableFirst && code <= kSystemVariableLast) {
    writeSystemVariable(*this, code % 1000000, value);
    return;
  }
  // Event and party field writes go through the game-state link.
  if (CharacterRef who; characterOfInfoCode(code, who)) {
    runLink(gameStateLinks.writeCharacterField, who, code % 10, value);
    return;
  }
  // Literals and every unassigned code: nothing.
}
