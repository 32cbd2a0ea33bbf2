/*
 * Holds the one global map state and the geometry derived from it: reset to an empty map, event
 * lookup by id, map sizes in half tiles and pixels with a negative dimension counted as 0, the
 * view size in game pixels, and the shortest difference across a looping edge. The free functions
 * at the end forward to the global instance.
 */
#include "world/map_state.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "world/world_units.h"

MapState mapState;

MapState::MapState() { resetMapState(); }

void MapState::resetMapState() {
  mapId = -1;
  displayX = displayY = 0;
  zoomCenterXTarget = zoomCenterXStart = zoomCenterYTarget = zoomCenterYStart = 0;
  zoomTarget = zoomStart = 100;
  zoomDuration = zoomTimer = 0;
  zoomCenterX = zoomCenterY = 0;
  zoomPercent = 100;
  pageRefreshPending = 0;
  frameCounter = 0;
  shakeStrengthX = shakeSpeedX = shakeStrengthY = shakeSpeedY = 0;
  shakeDurationX = shakeDurationY = 0;
  shakeValueX = shakeValueY = 0;
  shakeSignX = shakeSignY = 0;
  destroyGameEvents(events);
  parallelCommons.clear();
  extraMapValues.clear();
}

int32_t MapState::getMapWidth() const { return mapData.header.width; }
int32_t MapState::getMapHeight() const { return mapData.header.height; }

Game_Event* MapState::findEvent(int32_t eventId) {
  // Events are made in the order of their definitions, so the definition's
  // index is the event's; a save record may hold fewer events than that.
  const int index = findMapEventIndex(mapData, eventId);
  // The definition's index is tried first and taken only if the event there has this id; otherwise
  // a linear scan finds the event anywhere or returns null.
  if (index >= 0 && static_cast<size_t>(index) < events.size() && events[static_cast<size_t>(index)].id == eventId)
    return &events[static_cast<size_t>(index)];
  for (Game_Event& event : events)
    if (event.id == eventId) return &event;
  return nullptr;
}

int64_t mapHalfWidth() { return 2 * int64_t{std::max(0, mapState.getMapWidth())}; }
int64_t mapHalfHeight() { return 2 * int64_t{std::max(0, mapState.getMapHeight())}; }
int64_t mapPixelWidth() { return int64_t{std::max(0, mapState.getMapWidth())} * tileSize; }
int64_t mapPixelHeight() { return int64_t{std::max(0, mapState.getMapHeight())} * tileSize; }
// A scale below 1 counts as 1, so the division never divides by zero.
int32_t viewWidth() { return screenWidth / std::max(1, screenScale); }
int32_t viewHeight() { return screenHeight / std::max(1, screenScale); }

namespace {

int64_t loopAware(int64_t d, bool loops, int64_t span) {
  // An axis that does not loop, or an empty map, keeps the raw difference.
  if (!loops || span <= 0) return d;
  if (absolute(d) > span) d = wrapInto(d, span);  // one modulo brings far values near
  // Of d, d - span and d + span the smallest magnitude wins, strict compares keeping the earlier
  // on a tie: with span 40, d 25 gives -15 and d 20 stays 20.
  int64_t best = d;
  if (absolute(d - span) < absolute(best)) best = d - span;
  if (absolute(d + span) < absolute(best)) best = d + span;
  return best;
}

}  // namespace

int64_t loopAwareX(int64_t d) { return loopAware(d, mapState.loopX != 0, mapHalfWidth()); }
int64_t loopAwareY(int64_t d) { return loopAware(d, mapState.loopY != 0, mapHalfHeight()); }

void updateMap() { mapState.updateMap(); }
void resetMapState() { mapState.resetMapState(); }
void refreshAllEvents() { mapState.refreshAllEvents(); }
