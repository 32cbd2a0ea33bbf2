/*
 * Reads and writes a map's running state in the save buffer: map id, display origin, the layers
 * when the version carries them, tileset image names, the tile attribute table, events, zoom
 * fields and a list of extra values. writeMapState and readMapState walk the same fields in the
 * same order, with the same tests on saveBuffer.version, so a field added to one must be added to
 * the other at the same place. Each read helper returns false at the first failed or oversized
 * read, and readMapState stops there. Files below version 115 then take their tileset and
 * attribute table from the map header.
 */
#include <algorithm>

#include "core/error_report.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/format_constants.h"
#include "i18n/translate.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/save_count_check.h"
#include "world/world_save_records.h"

namespace {

// Written in place of the first cell after width and height when the cells are left out; on
// reading it is consumed and a map reload is requested instead.
constexpr int32_t kNoLayersStored = -1;
// Attribute tables before the autotile slots grew from 15 to 31 hold the
// chips 16 entries lower.
constexpr size_t kOldAutotileAttributes = 16;

// Autotile image names per version: 31 from 138, 15 from 115, otherwise 7. Reader and writer both
// loop this count, so the text fields that follow stay aligned.
int autotileSlotsOf(int16_t version) { return version >= 138 ? 31 : (version >= 115 ? 15 : 7); }

// The layers a file claims must be a map a map file could hold too, and,
// when the cells are stored, fit in what is left; each side is checked on
// its own first so that the product cannot overflow.
bool layerSizeFits(int32_t w, int32_t h, bool cellsStored) {
  bool fits = w >= 0 && h >= 0 && w <= format::kMaxMapSide && h <= format::kMaxMapSide &&
              int64_t{w} * h <= format::kMaxMapCells;
  // The byte need counts three layers of four-byte cells: a 20 x 15 map needs 300 cells x 12 =
  // 3600 bytes.
  if (fits && cellsStored) fits = saveCountFits(int64_t{w} * h, 3 * 4);
  // A bad size marks the buffer as overrun as well as returning false.
  if (!fits) saveBuffer.overrun = 1;
  return fits;
}

// Peeks one int after the sizes. If it is not kNoLayersStored, the position is rewound so that int
// is read again as the first cell. Cells are read per layer, column by column with y inner, the
// same order writeLayers uses.
bool readLayers(MapState& map) {
  int32_t w = 0, h = 0;
  if (!saveReadInt32(w) || !saveReadInt32(h)) return false;
  const int32_t at = saveBuffer.position;
  int32_t marker = 0;
  if (!saveReadInt32(marker)) return false;
  const bool stored = marker != kNoLayersStored;
  if (stored) saveBuffer.position = at;
  if (!layerSizeFits(w, h, stored)) return false;
  map.mapData.header.width = w;
  map.mapData.header.height = h;
  // The layers are resized and zeroed even when no cells follow, so tile lookups see a map of the
  // size the file gives.
  map.mapData.layers.assign(kMapLayerCount, std::vector<std::vector<int32_t>>(
                                                static_cast<size_t>(w), std::vector<int32_t>(static_cast<size_t>(h), 0)));
  screenState.mapReloadPending = stored ? 0 : 1;
  if (!stored) return true;
  for (auto& layer : map.mapData.layers)
    for (auto& column : layer)
      if (!saveReadInt32s(column.data(), column.size())) return false;
  return true;
}

// Up to version 99 each entry is one byte, which replaces only the low byte of the entry; resize
// keeps existing entries and zero-fills new ones. Tables below version 138 then get 16 zero
// entries inserted at index 16, so 40 entries become 56, with old entries 16..39 moving to 32..55.
bool readTileAttributes(MapState& map, int16_t version) {
  int32_t count = 0;
  const bool bytes = version <= 99;
  // The count is checked against the bytes left, at 1 or 4 per entry, before resize, so an
  // oversized count is rejected before any allocation.
  if (!saveReadInt32(count) || !saveCountFits(count, bytes ? 1 : 4)) return false;
  map.tileAttributes.resize(static_cast<size_t>(count), 0);
  for (int32_t& entry : map.tileAttributes) {
    if (bytes) {
      uint8_t low = 0;
      if (!saveReadByte(low)) return false;
      entry = static_cast<int32_t>((static_cast<uint32_t>(entry) & ~0xFFu) | low);
    } else if (!saveReadInt32(entry)) {
      return false;
    }
  }
  if (version < 138 && map.tileAttributes.size() > kOldAutotileAttributes)
    map.tileAttributes.insert(map.tileAttributes.begin() + kOldAutotileAttributes, kOldAutotileAttributes, 0);
  return true;
}

// Older files name no tileset of their own: the map header's is taken, and
// a number the tileset list lacks falls back to the first.
void takeHeaderTileSet(MapState& map) {
  int32_t number = map.mapData.header.tileSetNumber;
  if (number < 0 || static_cast<size_t>(number) >= map.tileSets.size()) {
    reportError(false, translateUtf8(u"タイルセットデータの読み込みに失敗しました"), std::to_string(number));
    number = 0;
  }
  // The error above is still reported when the list is empty; the current tileset is then kept.
  if (map.tileSets.empty()) return;
  map.tileSet = map.tileSets[static_cast<size_t>(number)];
  // Replaces the attribute table readTileAttributes loaded.
  map.tileAttributes = map.tileSet.tileAttributes;
}

void reportFewerEvents() {
  reportError(true,
              translateUtf8(u"【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！"),
              translateUtf8(u"安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"),
              translateUtf8(u"このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
}

// If the map holds fewer events than the save, a warning is shown (only for a live load) and
// placeholder events with id -1 are appended. The first count events are then read in order.
// Events past count are left as they are.
bool readEvents(MapState& map, bool live) {
  int32_t count = 0;
  if (!saveReadInt32(count) || !saveCountFits(count, minCharacterBytes(saveBuffer.version))) return false;
  const auto wanted = static_cast<size_t>(count);
  if (map.events.size() < wanted) {
    if (live) reportFewerEvents();
    while (map.events.size() < wanted) map.events.emplace_back(-1, MapEventData{});
  }
  for (size_t i = 0; i < wanted; ++i)
    if (!readCharacter(map.events[i])) return false;
  return true;
}

bool readZoom(MapState& map) {
  // Same order as the zoom fields in writeMapState.
  int32_t* const fields[] = {&map.zoomCenterXTarget, &map.zoomCenterXStart, &map.zoomCenterYTarget,
                             &map.zoomCenterYStart,  &map.zoomTarget,       &map.zoomStart,
                             &map.zoomDuration,      &map.zoomTimer,        &map.zoomCenterX,
                             &map.zoomCenterY,       &map.zoomPercent};
  for (int32_t* field : fields)
    if (!saveReadInt32(*field)) return false;
  return true;
}

void writeLayers(const MapData& data) {
  saveWriteInt32(data.header.width);
  saveWriteInt32(data.header.height);
  // When systemValue127 is nonzero, only the sizes and the marker are written, and the reader
  // leaves the cells zeroed.
  if (systemState.systemValue127 != 0) {
    saveWriteInt32(kNoLayersStored);
    return;
  }
  // Exactly W x H cells per layer, whatever the layers hold, so that the
  // reader finds what the sizes promise.
  for (size_t layer = 0; layer < kMapLayerCount; ++layer)
    for (int32_t x = 0; x < data.header.width; ++x)
      for (int32_t y = 0; y < data.header.height; ++y) {
        const auto cx = static_cast<size_t>(x), cy = static_cast<size_t>(y);
        const bool held =
            layer < data.layers.size() && cx < data.layers[layer].size() && cy < data.layers[layer][cx].size();
        saveWriteInt32(held ? data.layers[layer][cx][cy] : 0);
      }
}

}  // namespace

void writeMapState(const MapState& map) {
  saveWriteInt32(map.mapId);
  saveWriteInt32(map.displayX);
  saveWriteInt32(map.displayY);
  // Saves always write the newest version; older layouts are written only
  // to build test files.
  const int16_t v = saveBuffer.version;
  // Layers exist only from version 105, matching the test in readMapState.
  if (v >= 105) writeLayers(map.mapData);
  saveWriteText32(map.baseImageName);
  for (int slot = 0; slot < autotileSlotsOf(v); ++slot)
    saveWriteText32(map.autotileImageNames[static_cast<size_t>(slot)]);
  saveWriteInt32(static_cast<int32_t>(map.tileAttributes.size()));
  for (int32_t entry : map.tileAttributes) {
    if (v <= 99) {
      // Only the low 8 bits are written, which the reader merges into the low byte of each entry.
      saveWriteByte(static_cast<uint8_t>(entry));
    } else {
      saveWriteInt32(entry);
    }
  }
  saveWriteInt32(static_cast<int32_t>(map.events.size()));
  for (const Game_Event& event : map.events) writeCharacter(event);
  if (v >= 114) {
    for (int32_t value : {map.zoomCenterXTarget, map.zoomCenterXStart, map.zoomCenterYTarget, map.zoomCenterYStart,
                        map.zoomTarget, map.zoomStart, map.zoomDuration, map.zoomTimer, map.zoomCenterX,
                          map.zoomCenterY, map.zoomPercent})
      saveWriteInt32(value);
  }
  writeSavedInt32List(map.extraMapValues);
}

bool readMapState(MapState& map, bool live) {
  const int16_t v = saveBuffer.version;
  int32_t mapId = 0;
  if (!saveReadInt32(mapId)) return false;
  // A save made while no map ran has none to load.
  if (live && mapId >= 0 && !savedMapLoader(mapId)) return false;
  map.mapId = mapId;
  if (!saveReadInt32(map.displayX) || !saveReadInt32(map.displayY)) return false;
  if (v >= 105 && !readLayers(map)) return false;
  if (!saveReadText32(map.baseImageName)) return false;
  for (int slot = 0; slot < autotileSlotsOf(v); ++slot)
    if (!saveReadText32(map.autotileImageNames[static_cast<size_t>(slot)])) return false;
  if (!readTileAttributes(map, v) || !readEvents(map, live)) return false;
  if (v >= 114 && !readZoom(map)) return false;
  if (!readSavedInt32List(map.extraMapValues)) return false;
  // Runs last and overwrites the attribute table read above.
  if (v < 115) takeHeaderTileSet(map);
  return true;
}

// Marks that no map is running, so a later save writes -1 and loading it skips the map loader, and
// destroys the event objects.
void resetMapStateForSave(MapState& map) {
  map.mapId = -1;
  destroyGameEvents(map.events);
}
