/*
 * Reads and writes the numbered information fields of a map event or party member. Tile fields
 * halve or double the half-tile coordinates, and direction writes are bent to the character's
 * graphics. Attached-graphic writes also update the system state's copy for party members.
 */
#include "world/character_info.h"

#include <algorithm>

#include "interpreter/variable_operation.h"
#include "state/storage_location.h"
#include "state/system_state.h"
#include "world/game_character.h"

namespace {

using variableArithmetic::wrapped;

int16_t directionFor(int32_t value, bool eightDirections, bool party) {
  // The value is clamped to 1-9. Under four-direction graphics every odd value becomes 2, except 7
  // and 9 for party members, which become 8. Under eight-direction graphics only 5 becomes 2.
  int32_t d = std::clamp(value, 1, 9);
  if (!eightDirections && d % 2 == 1) {
    d = party && d >= 7 ? 8 : 2;
  } else if (eightDirections && d == 5) {
    d = 2;
  }
  return static_cast<int16_t>(d);
}

}  // namespace

int32_t readCharacterInfo(const Game_Character& c, int32_t field) {
  switch (field) {
    // Integer division truncates toward zero, so half cell -1 reads as tile 0.
    case kInfoTileX: return c.x / 2;
    case kInfoTileY: return c.y / 2;
    case kInfoPreciseX: return c.x;
    case kInfoPreciseY: return c.y;
    case kInfoHeight: return c.altitude;
    // The attached graphic is the first shadow number, and 0 when the list is empty.
    case kInfoAttachedGraphic: return c.shadowNumber.empty() ? 0 : c.shadowNumber.front();
    case kInfoDirection: return c.direction;
    case kInfoPixelOffsetX: return c.pixelOffsetX;
    case kInfoPixelOffsetY: return c.pixelOffsetY;
    default: return 0;
  }
}

void writeCharacterInfo(Game_Character& c, int32_t field, int32_t value, int32_t partyMember) {
  switch (field) {
    // Assigning x goes through the counted CellCoordinate assignment, so the event file is rebuilt
    // before its next answer. Doubling is done in 64 bits and then wrapped.
    case kInfoTileX: c.x = wrapped(int64_t{value} * 2); break;
    case kInfoTileY: c.y = wrapped(int64_t{value} * 2); break;
    case kInfoPreciseX: c.x = value; break;
    case kInfoPreciseY: c.y = value; break;
    case kInfoHeight: c.altitude = value; break;
    case kInfoAttachedGraphic:
      // The character's own entry changes only if its list has one. The system copy is kept for
      // the hero at 0 and for followers 1-5 at index member - 1 when the list reaches that far.
      if (!c.shadowNumber.empty()) c.shadowNumber.front() = static_cast<uint8_t>(value);
      if (partyMember == 0) {
        systemState.heroAttachedGraphic = static_cast<int16_t>(value);
      } else if (partyMember >= 1 && partyMember <= 5 &&
                 static_cast<size_t>(partyMember) <= systemState.followerAttachedGraphics.size()) {
        systemState.followerAttachedGraphics[static_cast<size_t>(partyMember - 1)] = value;
      }
      break;
    case kInfoDirection: c.direction = directionFor(value, c.eightDirectionGraphics != 0, partyMember >= 0); break;
    // An offset write becomes a move by the difference: an offset of 3 set to 10 moves by 7.
    case kInfoPixelOffsetX: c.moveByPixels(wrapped(int64_t{value} - c.pixelOffsetX), 0); break;
    case kInfoPixelOffsetY: c.moveByPixels(0, wrapped(int64_t{value} - c.pixelOffsetY)); break;
    default: break;
  }
}
