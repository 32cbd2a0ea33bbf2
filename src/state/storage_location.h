#pragma once
// Storage-location codes: a signed 32-bit number names every game value.
// The store's six operations (variable_store.h) decode them; these are the
// ranges, all bounds inclusive.
//
//   below 1,000,000                   a literal number
//   1,000,000 - 1,499,999             map-event self variable: event (code mod 100,000) div 10, slot code mod 10
//   1,500,000 - 1,599,999             refused (former common-event self variables)
//   1,600,000 - 1,600,099             relative common-event self variable (pre-pass only)
//   2,000,000 - 2,999,999             variable set (code - 2,000,000) div 100,000, index code mod 100,000
//   3,000,000 - 3,999,999             string variable code mod 1,000,000
//   8,000,000 - 8,999,999             random number 0 .. code mod 8,000,000
//   9,000,000 - 9,099,999             system variable code mod 1,000,000
//   9,100,000 - 9,179,999             map-event information: event (code mod 9,100,000) div 10, field code mod 10
//   9,180,000 - 9,189,999             party information: member (code mod 9,180,000) div 10, field code mod 10
//   9,900,000 - 9,999,999             system string code mod 100,000
//   15,000,000 - 15,999,999           common-event self variable: event (code mod 1,000,000) div 100, slot code mod 100
//   1,000,000,000 - 1,099,999,999     User Database cell
//   1,100,000,000 - 1,199,999,999     Changeable Database cell
//   1,300,000,000 - 1,399,999,999     System Database cell
//     (type (code mod base) div 1,000,000, data (code mod 1,000,000) div 100, field code mod 100)

#include <cstdint>

#include "state/game_state_links.h"

using StorageLocation = int32_t;

namespace storageLocation {
inline constexpr int32_t kMapSelfFirst = 1000000;
inline constexpr int32_t kMapSelfLast = 1499999;
inline constexpr int32_t kOldCommonSelfFirst = 1500000;
inline constexpr int32_t kOldCommonSelfLast = 1599999;
inline constexpr int32_t kRelativeCommonSelfFirst = 1600000;
inline constexpr int32_t kRelativeCommonSelfLast = 1600099;
inline constexpr int32_t kVariableSetFirst = 2000000;
inline constexpr int32_t kVariableSetLast = 2999999;
inline constexpr int32_t kStringVariableFirst = 3000000;
inline constexpr int32_t kStringVariableLast = 3999999;
inline constexpr int32_t kRandomFirst = 8000000;
inline constexpr int32_t kRandomLast = 8999999;
inline constexpr int32_t kSystemVariableFirst = 9000000;
inline constexpr int32_t kSystemVariableLast = 9099999;
inline constexpr int32_t kEventInfoFirst = 9100000;
inline constexpr int32_t kEventInfoLast = 9179999;
inline constexpr int32_t kPartyInfoFirst = 9180000;
inline constexpr int32_t kPartyInfoLast = 9189999;
inline constexpr int32_t kSystemStringFirst = 9900000;
inline constexpr int32_t kSystemStringLast = 9999999;
inline constexpr int32_t kCommonSelfFirst = 15000000;
inline constexpr int32_t kCommonSelfLast = 15999999;
inline constexpr int32_t kUserDatabaseBase = 1000000000;
inline constexpr int32_t kChangeableDatabaseBase = 1100000000;
inline constexpr int32_t kSystemDatabaseBase = 1300000000;
inline constexpr int32_t kDatabaseRangeSize = 100000000;
// The character an information code (event or party) names.
inline bool characterOfInfoCode(int32_t code, CharacterRef& who) {
  if (code >= kEventInfoFirst && code <= kEventInfoLast) {
    who = {false, (code % kEventInfoFirst) / 10};
    return true;
  }
  if (code >= kPartyInfoFirst && code <= kPartyInfoLast) {
    who = {true, (code % kPartyInfoFirst) / 10};
    return true;
  }
  return false;
}

}  // namespace storageLocation

inline constexpr char kLocationErrorText[] = "<<ERROR>>";

// The fields of map-event and party information (code mod 10).
enum MapEventInfoField : int32_t {
  kInfoTileX = 0,
  kInfoTileY = 1,
  kInfoPreciseX = 2,
  kInfoPreciseY = 3,
  kInfoHeight = 4,
  kInfoAttachedGraphic = 5,
  kInfoDirection = 6,
  kInfoPixelOffsetX = 7,
  kInfoPixelOffsetY = 8,
  kInfoGraphicName = 9,
};
