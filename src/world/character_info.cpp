#include "world/character_info.h"

#include <algorithm>

#include "state/storage_location.h"
#include "state/system_state.h"
#include "world/world_stand_in.h"

namespace {

int32_t wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

int16_t directionFor(int32_t value, bool eightDirections, bool party) {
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
    case kInfoTileX: return c.preciseX / 2;
    case kInfoTileY: return c.preciseY / 2;
    case kInfoPreciseX: return c.preciseX;
    case kInfoPreciseY: return c.preciseY;
    case kInfoHeight: return c.heightValue;
    case kInfoAttachedGraphic: return c.attachedGraphics.empty() ? 0 : c.attachedGraphics.front();
    case kInfoDirection: return c.direction;
    case kInfoPixelOffsetX: return c.pixelOffsetX;
    case kInfoPixelOffsetY: return c.pixelOffsetY;
    default: return 0;
  }
}

void writeCharacterInfo(Game_Character& c, int32_t field, int32_t value, int32_t partyMember) {
  switch (field) {
    case kInfoTileX: c.preciseX = wrapped(int64_t{value} * 2); break;
    case kInfoTileY: c.preciseY = wrapped(int64_t{value} * 2); break;
    case kInfoPreciseX: c.preciseX = value; break;
    case kInfoPreciseY: c.preciseY = value; break;
    case kInfoHeight: c.heightValue = value; break;
    case kInfoAttachedGraphic:
      if (!c.attachedGraphics.empty()) c.attachedGraphics.front() = static_cast<uint8_t>(value);
      if (partyMember == 0) {
        systemState.heroAttachedGraphic = static_cast<int16_t>(value);
      } else if (partyMember >= 1 && partyMember <= 5 &&
                 static_cast<size_t>(partyMember) <= systemState.followerAttachedGraphics.size()) {
        systemState.followerAttachedGraphics[static_cast<size_t>(partyMember - 1)] = value;
      }
      break;
    case kInfoDirection: c.direction = directionFor(value, c.eightDirections != 0, partyMember >= 0); break;
    case kInfoPixelOffsetX: moveByPixels(c, wrapped(int64_t{value} - c.pixelOffsetX), 0); break;
    case kInfoPixelOffsetY: moveByPixels(c, 0, wrapped(int64_t{value} - c.pixelOffsetY)); break;
    default: break;
  }
}
