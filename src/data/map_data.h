#pragma once
// A map of the game: header, three layers of tile codes, and the event
// definitions with their pages, as read from a map file.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/event_command.h"

struct DataFileBuffer;

struct MapHeader {
  std::string name;  // a new header holds the translated "none" name
  std::u16string wideName;
  int32_t tileSetNumber = 0;
  int32_t width = 20;
  int32_t height = 15;
  int32_t eventCount = 0;

  MapHeader();

  bool operator==(const MapHeader&) const = default;
};

struct EventPage {
  int32_t graphicTile = -1;  // -1: the page shows `graphicName`
  std::string graphicName;
  std::u16string wideGraphicName;
  uint8_t direction = 2;
  uint8_t pattern = 1;
  uint8_t opacity = 255;
  uint8_t blendMode = 0;
  uint8_t trigger = 0;
  // Bit 0: the slot is used; bits 4 to 7: its comparison operator.
  std::array<uint8_t, 4> conditionFlags{0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, 4> leftOperands{};
  std::array<int32_t, 4> rightOperands{};
  MoveRoute moveSettings{{0, 3, 3, 3, 3, 2}, {}};
  int32_t commandCount = 0;
  SharedCommandList commands{EventCommand{}};
  std::vector<uint8_t> rangeExtension{0, 0, 0};

  bool operator==(const EventPage&) const = default;
};

struct MapEventData {
  int32_t id = -1;
  std::string name;
  std::u16string wideName;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pageCount = 1;
  std::vector<uint8_t> extraBytes;
  std::vector<EventPage> pages{EventPage{}};

  bool operator==(const MapEventData&) const = default;
};

// A map cell that shows nothing (the empty autotile slot).
inline constexpr int32_t kEmptyTileId = 100000;
inline constexpr int kMapLayerCount = 3;

struct MapData {
  std::array<uint8_t, 5120> reserved{};
  MapHeader header;
  // [layer][x][y]
  std::vector<std::vector<std::vector<int32_t>>> layers;
  std::vector<MapEventData> events;  // sorted by id, equal ids in file order

  MapData();

  bool operator==(const MapData&) const = default;
};

// Three layers of the header's width x height cells, every cell empty.
void resetLayers(MapData& map);

// Reads `dataPath` + fileName. False, after its message, when the file
// cannot be opened, has a wrong version byte or is damaged; the map then
// holds no layers (or, when the file could not be opened, is untouched).
bool loadMap(MapData& map, const std::string& fileName);

bool readMapHeader(DataFileBuffer& in, MapHeader& header);
bool readMapEvent(DataFileBuffer& in, MapEventData& event);
bool readEventPage(DataFileBuffer& in, EventPage& page);

// Index in `events` of the first definition with this id, -1 when none.
int findMapEventIndex(const MapData& map, int32_t id);

// True when every used condition slot of the page holds for event `eventId`.
// `readLocationInt` reads a storage-location code (the variable store's).
using LocationReader = std::function<int32_t(int32_t code)>;
bool checkPageConditions(const EventPage& page, int32_t eventId, const LocationReader& readLocationInt);
