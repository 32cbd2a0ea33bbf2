#include "world/world_save_stand_in.h"

#include <algorithm>
#include <vector>

#include "state/save_buffer.h"
#include "state/system_state.h"

namespace {

constexpr int kAutotileSlotsWritten = 31;
constexpr uint8_t kDefaultRoute[6] = {0, 3, 3, 3, 3, 2};

int32_t bytesLeft() { return std::max(0, saveBuffer.size - saveBuffer.position); }

// A count read from the file that must fit in what is left at `minBytes`
// per item.
bool countFits(int32_t count, int32_t minBytes) {
  if (count < 0 || static_cast<int64_t>(count) * minBytes > bytesLeft()) {
    saveBuffer.overrun = 1;
    return false;
  }
  return true;
}

// Tile layers of w x h cells, three int32 each, that must fit in what is
// left. In this order: the signs; then each side alone against the bytes
// left, which keeps the product within 64 bits; then the product. An empty
// layer fits whatever its other side says.
bool layersFit(int32_t w, int32_t h) {
  constexpr int64_t kCellBytes = 3 * 4;
  const int64_t left = bytesLeft();
  bool fits = w >= 0 && h >= 0;
  if (fits && w != 0 && h != 0) fits = w <= left && h <= left && int64_t{w} * h <= left / kCellBytes;
  if (!fits) saveBuffer.overrun = 1;
  return fits;
}

void writeEmptyRoute() {
  saveWriteBytes(kDefaultRoute, 6);
  saveWriteInt32(0);
}

// A route with its commands is skipped whole: the stand-in characters keep
// no routes.
bool skipRoute() {
  if (!saveSkip(6)) return false;
  int32_t count = 0;
  if (!saveReadInt32(count)) return false;
  if (count < 0 || count > 65536) {
    saveBuffer.overrun = 1;
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t code = 0;
    uint8_t arguments = 0, textLength = 0;
    if (!saveReadInt32(code) || !saveReadByte(arguments) || !saveSkip(4 * arguments) ||
        !saveReadByte(textLength) || !saveSkip(textLength))
      return false;
  }
  return true;
}

bool skipIntList() {
  int32_t count = 0;
  return saveReadInt32(count) && countFits(count, 4) && saveSkip(4 * count);
}

void writeCharacter(const Game_Character& c, int32_t id) {
  saveWriteInt32(id);
  saveWriteInt32(c.x);
  saveWriteInt32(c.y);
  saveWriteInt32(c.altitude);
  saveWriteByte(0);    // erased
  saveWriteInt32(-1);  // tile graphic
  saveWriteText16(c.graphicName);
  saveWriteInt16(255);  // opacity
  saveWriteInt16(0);    // blend mode
  saveWriteInt16(c.direction);
  saveWriteInt16(1);  // pattern
  saveWriteByte(0);
  saveWriteByte(0);
  writeEmptyRoute();
  writeEmptyRoute();
  for (int i = 0; i < 4; ++i) saveWriteInt16(3);  // move type, speed, frequency, animation speed
  saveWriteInt16(0);
  saveWriteInt16(0);
  for (int i = 0; i < 3; ++i) saveWriteByte(0);
  saveWriteInt32(0);  // extra values
  // Later items follow the version being written, so older layouts can be
  // built for tests; the save file always writes the newest.
  const int16_t v = saveBuffer.version;
  if (v >= 112) {
    saveWriteByte(1);  // walk animation
    saveWriteByte(0);  // step animation
  }
  if (v >= 115) {
    for (int i = 0; i < 4; ++i) saveWriteInt32(0);  // tint
  }
  if (v >= 120) saveWriteInt32(c.stepUnit);
  if (v >= 133) {
    for (int i = 0; i < 3; ++i) saveWriteInt32(0);  // fade
  }
  if (v >= 138) {
    saveWriteInt16(0);   // overlay names
    saveWriteInt32(-1);  // fixed cell
    saveWriteByte(0);    // mask mode
    saveWriteInt32(c.pixelOffsetX);
    saveWriteInt32(c.pixelOffsetY);
  }
  if (v >= 139) saveWriteInt32(0);  // animation mode
}

bool readCharacter(Game_Character& c, int32_t* idRead = nullptr) {
  const int16_t v = saveBuffer.version;
  int32_t id = 0, x = 0, y = 0, height = 0, tile = 0;
  std::string name;
  int16_t opacity = 0, blend = 0, direction = 0, pattern = 0;
  if (!saveReadInt32(id) || !saveReadInt32(x) || !saveReadInt32(y) || !saveReadInt32(height) || !saveSkip(1) ||
      !saveReadInt32(tile) || !saveReadText16(name) || !saveReadInt16(opacity) || !saveReadInt16(blend) ||
      !saveReadInt16(direction) || !saveReadInt16(pattern) || !saveSkip(2) || !skipRoute() || !skipRoute() ||
      !saveSkip(6 * 2 + 3) || !skipIntList())
    return false;
  if (idRead != nullptr) *idRead = id;
  c.x = x;
  c.y = y;
  c.altitude = height;
  c.direction = direction;
  setCharacterGraphic(c, name);
  if (v >= 112 && !saveSkip(2)) return false;
  if (v >= 115 && !saveSkip(16)) return false;
  if (v >= 120 && !saveReadInt32(c.stepUnit)) return false;
  if (v >= 133 && !saveSkip(12)) return false;
  if (v >= 138) {
    int16_t overlays = 0;
    if (!saveReadInt16(overlays) || !countFits(overlays, 2)) return false;
    for (int16_t i = 0; i < overlays; ++i) {
      std::string overlay;
      if (!saveReadText16(overlay)) return false;
    }
    int32_t offsetX = 0, offsetY = 0;
    if (!saveSkip(5) || !saveReadInt32(offsetX) || !saveReadInt32(offsetY)) return false;
    c.pixelOffsetX = offsetX;
    c.pixelOffsetY = offsetY;
  }
  if (v >= 139 && !saveSkip(4)) return false;
  return true;
}

// The smallest character record of the oldest layout.
constexpr int32_t kMinCharacterBytes = 4 * 4 + 1 + 4 + 2 + 8 + 2 + 2 * 10 + 15 + 4;

}  // namespace

bool writeMapState(const MapState& map) {
  saveWriteInt32(map.mapId);
  saveWriteInt32(0);  // display origin
  saveWriteInt32(0);
  saveWriteInt32(0);  // width and height: no layers are held
  saveWriteInt32(0);
  if (systemState.systemValue127 != 0) saveWriteInt32(-1);
  saveWriteText16("");
  for (int i = 0; i < kAutotileSlotsWritten; ++i) saveWriteText16("");
  saveWriteInt32(0);  // tile attributes
  saveWriteInt32(static_cast<int32_t>(map.events.size()));
  for (size_t i = 0; i < map.events.size(); ++i) {
    const int32_t id = i < map.mapData.events.size() ? map.mapData.events[i].id : -1;
    writeCharacter(map.events[i], id);
  }
  for (int i = 0; i < 11; ++i) saveWriteInt32(0);  // zoom
  saveWriteInt32(0);                               // extra map values
  return true;
}

bool readMapState(MapState& map, bool /*live*/) {
  const int16_t v = saveBuffer.version;
  int32_t mapId = 0;
  if (!saveReadInt32(mapId) || !saveSkip(8)) return false;
  map.mapId = mapId;
  if (v >= 105) {
    int32_t w = 0, h = 0;
    if (!saveReadInt32(w) || !saveReadInt32(h)) return false;
    int32_t next = 0;
    const int32_t at = saveBuffer.position;
    if (!saveReadInt32(next)) return false;
    if (next != -1) {
      saveBuffer.position = at;
      if (!layersFit(w, h) || !saveSkip(static_cast<int32_t>(int64_t{3} * 4 * w * h))) return false;
    }
  }
  const int autotiles = v >= 138 ? 31 : (v >= 115 ? 15 : 7);
  std::string name;
  for (int i = 0; i <= autotiles; ++i) {
    if (!saveReadText16(name)) return false;
  }
  int32_t attributes = 0;
  if (!saveReadInt32(attributes) || !countFits(attributes, v >= 100 ? 4 : 1) ||
      !saveSkip(attributes * (v >= 100 ? 4 : 1)))
    return false;
  int32_t events = 0;
  if (!saveReadInt32(events) || !countFits(events, kMinCharacterBytes)) return false;
  if (map.events.size() < static_cast<size_t>(events)) map.events.resize(static_cast<size_t>(events));
  // The stand-in events keep their ids with the map's event definitions.
  if (map.mapData.events.size() < static_cast<size_t>(events)) map.mapData.events.resize(static_cast<size_t>(events));
  for (int32_t i = 0; i < events; ++i) {
    const auto at = static_cast<size_t>(i);
    if (!readCharacter(map.events[at], &map.mapData.events[at].id)) return false;
    map.events[at].id = map.mapData.events[at].id;
  }
  if (v >= 114 && !saveSkip(44)) return false;
  return skipIntList();
}

bool writePlayer(const Game_Player& player) {
  writeCharacter(player, -1);
  saveWriteInt32(static_cast<int32_t>(player.followers.size()));
  for (const auto& follower : player.followers) writeCharacter(follower, -1);
  saveWriteByte(0);
  saveWriteByte(0);
  saveWriteInt32(0);                                // route history
  if (saveBuffer.version >= 138) saveWriteInt32(0);  // pixel history
  return true;
}

bool readPlayer(Game_Player& player) {
  if (!readCharacter(player)) return false;
  int32_t followers = 0;
  if (!saveReadInt32(followers) || !countFits(followers, kMinCharacterBytes)) return false;
  player.followers.resize(static_cast<size_t>(followers));
  for (auto& follower : player.followers) {
    if (!readCharacter(follower)) return false;
  }
  if (!saveSkip(2) || !skipIntList()) return false;
  if (saveBuffer.version >= 138) {
    int32_t pairs = 0;
    if (!saveReadInt32(pairs) || !countFits(pairs, 8) || !saveSkip(pairs * 8)) return false;
  }
  return true;
}

void clearLiveMapEvents() { destroyGameEvents(mapState.events); }

void resetMapStateForSave(MapState& map) {
  map.mapId = -1;
  destroyGameEvents(map.events);
}
