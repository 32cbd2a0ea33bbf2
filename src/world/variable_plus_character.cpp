// Character fields of the variable operation plus.

#include <cstdint>

#include "core/screen_geometry.h"
#include "interpreter/character_lookup.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/variable_plus.h"
#include "world/world_settings.h"

namespace {

// From this world data version on, a map event without an active page answers -1 for its trigger.
constexpr int32_t kUnpagedTriggerVersion = 230;

// A remainder that is never taken by 0 and never negative.
int32_t remainderWithin(int64_t value, int64_t size) {
  // Example: value -3 with size 10 gives ((-3 % 10) + 10) % 10 = 7.
  if (size <= 0) return 0;
  return static_cast<int32_t>(((value % size) + size) % size);
}

const Game_Event* asMapEvent(const Game_Character& character) {
  // Matching is by address, so only characters that are elements of the map's event list count as
  // map events.
  for (const Game_Event& event : mapState.events)
    if (&event == &character) return &event;
  return nullptr;
}

// A character counts as moving if it moved this frame or in either of the two frames before.
bool anyMoving(const Game_Character& c) { return c.moving || c.movingBefore || c.movingTwoFramesBefore; }

// Graphic kind 0 shows its pattern column. Kind 1 shows column 0 while standing and pattern + 1
// while moving. Kind 2 shifts the pattern by patternCount() while moving.
int32_t shownColumn(const Game_Character& c) {
  switch (c.graphicKind) {
    case 0: return c.pattern;
    case 1: return anyMoving(c) ? c.pattern + 1 : 0;
    case 2: return c.pattern + (anyMoving(c) ? patternCount() : 0);
    default: return 0;
  }
}

int32_t movingNow(Game_Character& c) {
  // The player also counts all four pixel movement fields. Other characters ask updateMovingFlag,
  // which is not const, and check only the first pair.
  if (&c == &player)
    return (anyMoving(c) || c.pixelMovedX1 || c.pixelMovedY1 || c.pixelMovedX2 || c.pixelMovedY2) ? 1 : 0;
  return (c.updateMovingFlag() || c.pixelMovedX1 || c.pixelMovedY1) ? 1 : 0;
}

int32_t onScreen(const Game_Character& c) {
  const int64_t mapWidth = mapPixelWidth();
  const int64_t mapHeight = mapPixelHeight();
  if (mapWidth <= 0 || mapHeight <= 0 || screenScale <= 0) return 0;
  // Screen positions are taken modulo the map's pixel size.
  const int64_t sx = c.computeScreenX(true) % mapWidth;
  const int64_t sy = c.computeScreenY(true) % mapHeight;
  const int64_t t = tileSize;
  // A character is on screen within one tile of margin on each side and two tiles below, measured
  // against the screen size divided by the scale.
  return (-t < sx && sx < screenWidth / screenScale + t && -t < sy && sy < screenHeight / screenScale + 2 * t) ? 1
                                                                                                             : 0;
}

// Fields that only map events with a page answer.
int32_t pageField(const Game_Event& event, int32_t field) {
  const bool paged = event.activePage >= 0;
  switch (field) {
    case 12: return paged ? event.activePage + 1 : 0;
    case 13:
      if (paged) return event.page.trigger;
      return worldDataVersion() >= kUnpagedTriggerVersion ? -1 : event.trigger;
    case 14:
    case 15: {
      const auto& extra = event.page.rangeExtension;
      // Fields 14 and 15 read extension entries 1 and 2. A list with fewer than three entries
      // gives 0.
      return paged && extra.size() >= 3 ? extra[static_cast<size_t>(field - 13)] : 0;
    }
    default: return 0;
  }
}

// Columns, rows and the drawn cell of the character's sprite; 0 without one.
int32_t spriteField(Game_Character& c, int32_t field) {
  int32_t columns = 0;
  int32_t element = 0;
  if (!variablePlusSources.spriteCells || !variablePlusSources.spriteCells(c, columns, element)) return 0;
  const bool tileGraphic = c.tileGraphic != -1;
  switch (field) {
    // A character drawn with a tile graphic counts as one cell by one; a sprite has four rows.
    case 18: return tileGraphic ? 1 : columns;
    case 19: return tileGraphic ? 1 : 4;
    default: return element;
  }
}

}  // namespace

int32_t readCharacterPlus(const EventInterpreter& interpreter, int32_t who, int32_t field) {
  Game_Character* found = findCharacterById(interpreter, who);
  if (!found) return -1;
  Game_Character& c = *found;
  const Game_Event* event = asMapEvent(c);
  const int64_t width = mapState.getMapWidth();
  const int64_t height = mapState.getMapHeight();
  switch (field) {
    // c.x is in half tiles, so it is halved and wrapped into the map width. Example: x 41 on a
    // 20-wide map gives (20 + 20) % 20 = 0.
    case 0: return remainderWithin(c.x / 2 + width, width);
    case 1: return remainderWithin(c.y / 2 + height, height);
    // This keeps the half-tile position, wrapped into twice the map width.
    case 2: return remainderWithin(int64_t{c.x} + 2 * width, 2 * width);
    case 3: return remainderWithin(int64_t{c.y} + 2 * height, 2 * height);
    case 4: return c.altitude;
    case 5: return c.direction;
    case 6: return c.computeScreenX(mapState.loopX != 0);
    case 7: return c.computeScreenY(mapState.loopY != 0);
    // This is the first shadow entry, or -1 when there is none.
    case 8: return c.shadowNumber.empty() ? -1 : c.shadowNumber[0];
    case 9: return mapState.getTileTagAt(c.x, c.y);
    case 10: return c.id;
    case 11: return onScreen(c);
    case 12:
    case 13:
    case 14:
    case 15: return event ? pageField(*event, field) : 0;
    // A map event with no active page answers 0 here and for the moving field.
    case 16: return event && event->activePage < 0 ? 0 : shownColumn(c);
    case 17: return event && event->activePage < 0 ? 0 : movingNow(c);
    case 18:
    case 19:
    case 20: return spriteField(c, field);
    case 21: return c.pixelOffsetX;
    case 22: return c.pixelOffsetY;
    default: return 0;
  }
}
