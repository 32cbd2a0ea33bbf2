#include <algorithm>

#include "core/screen_geometry.h"
#include "world/move_route_save.h"
#include "world/save_count_check.h"
#include "world/world_save_records.h"
#include "world/world_units.h"

namespace {

// The text area an overlay name is drawn from holds 259 bytes and a zero.
constexpr size_t kMaxOverlayName = 259;

// Overlay names are kept as the file holds them, never converted from the
// game's code page.
bool readOverlayName(std::string& name) {
  const int32_t utf8 = saveBuffer.utf8Strings;
  saveBuffer.utf8Strings = 1;
  const bool ok = saveReadText16(name);
  saveBuffer.utf8Strings = utf8;
  if (name.size() > kMaxOverlayName) name.resize(kMaxOverlayName);
  return ok;
}

// The list is built by the overlay setter alone, name by name: it drops
// empty names at the end as it goes, so the list cannot be sized by the
// count first and filled by index. Names past the fifth land in the fifth
// slot, as the setter clamps them.
bool readOverlayNames(Game_Character& c) {
  int16_t count = 0;
  if (!saveReadInt16(count) || !saveCountFits(count, 2)) return false;
  c.overlayNames.clear();
  for (int16_t i = 0; i < count; ++i) {
    std::string name;
    if (!readOverlayName(name)) return false;
    setOverlayGraphic(c, name, i + 1);
  }
  return true;
}

}  // namespace

bool readSavedInt32List(std::vector<int32_t>& values) {
  int32_t count = 0;
  if (!saveReadInt32(count) || !saveCountFits(count, 4)) return false;
  values.resize(static_cast<size_t>(count));
  for (int32_t& value : values)
    if (!saveReadInt32(value)) return false;
  return true;
}

void writeSavedInt32List(const std::vector<int32_t>& values) {
  saveWriteInt32(static_cast<int32_t>(values.size()));
  for (int32_t value : values) saveWriteInt32(value);
}

int64_t minCharacterBytes(int16_t version) {
  constexpr int64_t kEmptyRoute = 6 + 4;
  int64_t bytes = 4 * 4 + 1 + 4 + 2 + 4 * 2 + 2 + 2 * kEmptyRoute + 6 * 2 + 3 + 4;
  if (version >= 112) bytes += 2;
  if (version >= 115) bytes += 4 * 4;
  if (version >= 120) bytes += 4;
  if (version >= 133) bytes += 3 * 4;
  if (version >= 138) bytes += 2 + 4 + 1 + 2 * 4;
  if (version >= 139) bytes += 4;
  return bytes;
}

void writeCharacter(const Game_Character& c) {
  saveWriteInt32(c.id);
  saveWriteInt32(c.x);
  saveWriteInt32(c.y);
  saveWriteInt32(c.altitude);
  saveWriteByte(c.erased);
  saveWriteInt32(c.tileGraphic);
  saveWriteText16(c.graphicName);
  saveWriteInt16(c.opacity);
  saveWriteInt16(c.blendMode);
  saveWriteInt16(c.direction);
  saveWriteInt16(c.pattern);
  saveWriteByte(c.forcedRouteActive);
  saveWriteByte(c.passThrough);
  writeMoveRoute(c.currentRoute);
  writeMoveRoute(c.savedRoute);
  saveWriteInt16(c.moveType);
  saveWriteInt16(c.moveSpeed);
  saveWriteInt16(c.moveFrequency);
  saveWriteInt16(c.animSpeed);
  saveWriteInt16(c.routeIndex);
  saveWriteInt16(c.savedRouteIndex);
  saveWriteByte(c.directionFix);
  saveWriteByte(c.aboveAll);
  saveWriteByte(c.turnedToHero);
  writeSavedInt32List(c.extraValues);
  // Saves always write the newest version; older layouts are written only
  // to build test files.
  const int16_t v = saveBuffer.version;
  if (v >= 112) {
    saveWriteByte(c.walkAnimation);
    saveWriteByte(c.stepAnimation);
  }
  if (v >= 115) {
    for (int32_t value : {c.tintColor, c.tintPeriod, c.tintPhase, c.tintMode}) saveWriteInt32(value);
  }
  if (v >= 120) saveWriteInt32(c.stepUnit);
  if (v >= 133) {
    for (int32_t value : {c.fadeTarget, c.fadeDuration, c.fadeTimer}) saveWriteInt32(value);
  }
  if (v >= 138) {
    // The count is exactly the names written, never more than the slots.
    const size_t overlays = std::min(c.overlayNames.size(), static_cast<size_t>(kOverlaySlots));
    saveWriteInt16(static_cast<int16_t>(overlays));
    for (size_t i = 0; i < overlays; ++i) saveWriteText16(c.overlayNames[i]);
    saveWriteInt32(c.fixedCell);
    saveWriteByte(c.maskMode);
    saveWriteInt32(c.pixelOffsetX);
    saveWriteInt32(c.pixelOffsetY);
  }
  if (v >= 139) saveWriteInt32(c.animMode);
}

bool readCharacter(Game_Character& c) {
  const int16_t v = saveBuffer.version;
  auto readCell = [](CellCoordinate& cell) {
    int32_t value = 0;
    if (!saveReadInt32(value)) return false;
    cell = value;
    return true;
  };
  if (!saveReadInt32(c.id) || !readCell(c.x) || !readCell(c.y) || !saveReadInt32(c.altitude) ||
      !saveReadByte(c.erased))
    return false;
  // The character stands on its cell; saved pixel offsets move it below.
  c.pixelX = wrap32(int64_t{2} * c.x * tileSize);
  c.pixelY = wrap32(int64_t{2} * c.y * tileSize);
  std::string name;
  if (!saveReadInt32(c.tileGraphic) || !saveReadText16(name)) return false;
  setCharacterGraphic(c, name);
  if (!saveReadInt16(c.opacity) || !saveReadInt16(c.blendMode) || !saveReadInt16(c.direction) ||
      !saveReadInt16(c.pattern) || !saveReadByte(c.forcedRouteActive) || !saveReadByte(c.passThrough) ||
      !readMoveRoute(c.currentRoute) || !readMoveRoute(c.savedRoute) || !saveReadInt16(c.moveType) ||
      !saveReadInt16(c.moveSpeed) || !saveReadInt16(c.moveFrequency) || !saveReadInt16(c.animSpeed) ||
      !saveReadInt16(c.routeIndex) || !saveReadInt16(c.savedRouteIndex) || !saveReadByte(c.directionFix) ||
      !saveReadByte(c.aboveAll) || !saveReadByte(c.turnedToHero) || !readSavedInt32List(c.extraValues))
    return false;
  if (v >= 112 && (!saveReadByte(c.walkAnimation) || !saveReadByte(c.stepAnimation))) return false;
  if (v >= 115 && (!saveReadInt32(c.tintColor) || !saveReadInt32(c.tintPeriod) || !saveReadInt32(c.tintPhase) ||
                   !saveReadInt32(c.tintMode)))
    return false;
  if (v >= 120 && !saveReadInt32(c.stepUnit)) return false;
  if (v >= 133 && (!saveReadInt32(c.fadeTarget) || !saveReadInt32(c.fadeDuration) || !saveReadInt32(c.fadeTimer)))
    return false;
  if (v >= 138) {
    if (!readOverlayNames(c) || !saveReadInt32(c.fixedCell) || !saveReadByte(c.maskMode) ||
        !saveReadInt32(c.pixelOffsetX) || !saveReadInt32(c.pixelOffsetY))
      return false;
    c.pixelX = wrap32(int64_t{c.pixelX} + int64_t{4} * c.pixelOffsetX);
    c.pixelY = wrap32(int64_t{c.pixelY} + int64_t{4} * c.pixelOffsetY);
  }
  if (v >= 139 && !saveReadInt32(c.animMode)) return false;
  return true;
}
