#pragma once
// The running map: its tiles and tileset copy, its events and parallel
// common events, the display origin with map scrolling, the map shake and
// the zoom tween. One global instance, `mapState`.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "data/tile_sets.h"
#include "interpreter/parallel_common_events.h"
#include "world/event_cell_index.h"
#include "world/game_event.h"

// Tile attribute bits.
// The System Database type that lists the maps, one entry per map.
inline constexpr int kMapSettingsType = 0;

inline constexpr int32_t kTileBlockDown = 0x01;
inline constexpr int32_t kTileBlockLeft = 0x02;
inline constexpr int32_t kTileBlockRight = 0x04;
inline constexpr int32_t kTileBlockUp = 0x08;
inline constexpr int32_t kTileImpassable = 0x0F;
inline constexpr int32_t kTileLayerBelowDecides = 0x10;
inline constexpr int32_t kTileQuarter = 0x20;
inline constexpr int32_t kTileCounter = 0x80;
inline constexpr int32_t kTileTransparent = 0x200;

struct MapState {
  TileSet tileSet;
  MapData mapData;
  int32_t mapId = -1;
  int32_t displayX = 0;  // quarter pixels
  int32_t displayY = 0;
  int32_t scrollDirX = 4;
  int32_t scrollDirY = 8;
  int32_t scrollLeftX = 0;
  int32_t scrollLeftY = 0;
  int32_t scrollSpeedX = 4;
  int32_t scrollSpeedY = 4;
  std::string baseImageName;
  std::array<std::string, 32> autotileImageNames{};
  uint8_t pageRefreshPending = 0;
  std::vector<uint8_t> tileTags;
  std::vector<int32_t> tileAttributes;
  std::vector<int32_t> loadedTileAttributes;
  std::vector<Game_Event> events;
  EventCellIndex eventCells;  // the events by cell, for the step test
  std::vector<ParallelCommonEntry> parallelCommons;
  int32_t frameCounter = 0;
  uint8_t loopX = 0;
  uint8_t loopY = 0;
  int32_t shakeOffsetX = 0;
  int32_t shakeOffsetY = 0;
  int32_t shakeStrengthX = 0;
  int32_t shakeSpeedX = 0;
  int32_t shakeStrengthY = 0;
  int32_t shakeSpeedY = 0;
  int32_t shakeDurationX = 0;
  int32_t shakeDurationY = 0;
  int32_t shakeValueX = 0;
  int32_t shakeValueY = 0;
  int32_t shakeSignX = 0;
  int32_t shakeSignY = 0;
  std::vector<int32_t> extraMapValues;
  std::vector<TileSet> tileSets = std::vector<TileSet>(1);
  int32_t zoomCenterXTarget = 0;
  int32_t zoomCenterXStart = 0;
  int32_t zoomCenterYTarget = 0;
  int32_t zoomCenterYStart = 0;
  int32_t zoomTarget = 100;
  int32_t zoomStart = 100;
  int32_t zoomDuration = 0;
  int32_t zoomTimer = 0;
  int32_t zoomCenterX = 0;
  int32_t zoomCenterY = 0;
  int32_t zoomPercent = 100;
  std::map<std::string, int32_t> eventIdByName;

  MapState();

  void resetMapState();
  int32_t getMapWidth() const;
  int32_t getMapHeight() const;
  int32_t getTileIndexAt(int32_t x, int32_t y, int32_t layer) const;
  bool isTilePassableToward(int32_t x, int32_t y, int32_t direction, int32_t unit) const;
  bool isPositionPassable(int32_t x, int32_t y) const;
  bool isCounterAt(int32_t x, int32_t y) const;
  uint8_t getTileTagAt(int32_t x, int32_t y) const;
  void startMapScroll(int32_t dx, int32_t dy, int32_t speed);
  void updateMapShake();
  void updateMap();
  void refreshAllEvents();
  void playMapSound();

  // The live event with this id, null when the map has none.
  Game_Event* findEvent(int32_t eventId);
  // Tile index of a cell (x, y in half tiles, any value), -1 when the map
  // has no cells.
  int32_t tileIndexAtWide(int64_t x, int64_t y, int32_t layer) const;
  // Attribute bits of a tile index; false when the index is outside the table.
  bool attributesOf(int32_t tileIndex, int32_t& bits) const;

 private:
  void scrollAxis(int32_t& display, int32_t& left, int32_t speed, bool backward, bool loops, int32_t mapPixels,
                  int32_t viewPixels);
};

extern MapState mapState;

// Map size in half tiles (2W, 2H) and pixels, 0 for an empty map.
int64_t mapHalfWidth();
int64_t mapHalfHeight();
int64_t mapPixelWidth();
int64_t mapPixelHeight();
// A difference of positions (half tiles) across a looping edge: the one of
// smallest magnitude among d, d - 2W and d + 2W (a tie keeps d, then d - 2W).
int64_t loopAwareX(int64_t d);
int64_t loopAwareY(int64_t d);
// The visible map area in game pixels.
int32_t viewWidth();
int32_t viewHeight();

// The frame body's calls on the global map state.
void updateMap();
void resetMapState();
void refreshAllEvents();
