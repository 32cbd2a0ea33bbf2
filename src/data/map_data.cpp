#include "data/map_data.h"

#include <algorithm>

#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "data/header_checks.h"
#include "data/scrambler.h"
#include "platform/file_paths.h"

MapHeader::MapHeader() : name(defaultMapName()) {}

MapData::MapData() { resetLayers(*this); }

void resetLayers(MapData& map) {
  size_t width = static_cast<size_t>(std::max(map.header.width, 0));
  size_t height = static_cast<size_t>(std::max(map.header.height, 0));
  // Each layer is filled in place: copies of a model layer would hold a
  // fourth layer's memory while the largest maps are made.
  const std::vector<int32_t> column(height, kEmptyTileId);
  map.layers.resize(kMapLayerCount);
  for (auto& layer : map.layers) layer.assign(width, column);
}

namespace {

// Map file header: seeds at 0, 3 and 9, check bytes at 2, 6 and 8, the
// plain letters at 10 to 14, the UTF-8 marker at 16; scrambling starts at
// 20 and the version byte sits at 24.
constexpr size_t kMapPlainLetterOffsets[5] = {10, 11, 12, 13, 14};
constexpr size_t kScrambleStart = 20;
constexpr size_t kMapVersionOffset = 24;
constexpr size_t kMapUtf8Offset = 16;

// Fewest bytes of an event (markers, fixed fields, empty name and list) and
// of a page (with an empty route and one command of no arguments).
constexpr int64_t kMinEventBytes = 2 + 4 * 7;
constexpr int64_t kMinPageBytes = 1 + 4 + 4 + 5 + 4 + 16 + 16 + 10 + 4 + 4 + 4 + 1;

// The int32 at the position, without moving it; 0 past the end.
int32_t peekInt32(const DataFileBuffer& in) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in.byteAt(in.position + i)) << (8 * i);
  return static_cast<int32_t>(value);
}

bool mapSizeAllowed(const MapHeader& header) {
  return header.width >= 0 && header.height >= 0 && header.width <= format::kMaxMapSide &&
         header.height <= format::kMaxMapSide &&
         static_cast<int64_t>(header.width) * header.height <= format::kMaxMapCells;
}

bool readMapBody(DataFileBuffer& in, MapData& map) {
  if (!readMapHeader(in, map.header)) return false;
  const MapHeader& header = map.header;
  if (!mapSizeAllowed(header)) return false;
  const int64_t cells = static_cast<int64_t>(header.width) * header.height;
  const bool tilesStored = in.remaining() < 4 || peekInt32(in) != format::kMapNoTileData;
  // Stored cells must all be there before layers are made for them.
  if (tilesStored && !in.expect(cells * kMapLayerCount, 4)) return false;
  resetLayers(map);

  if (!tilesStored) {
    in.skipBytes(4);
  } else {
    for (auto& layer : map.layers)
      for (auto& column : layer) in.readInt32s(column.data(), column.size());
  }

  if (!in.expect(header.eventCount, kMinEventBytes)) return false;
  map.events.reserve(static_cast<size_t>(header.eventCount));
  for (int32_t e = 0; e < header.eventCount; ++e) {
    MapEventData& event = map.events.emplace_back();
    in.skipBytes(1);
    if (!readMapEvent(in, event)) return false;
    if (event.pageCount < 0 || !in.expect(event.pageCount, kMinPageBytes)) return false;
    for (int32_t p = 0; p < event.pageCount; ++p) {
      if (p >= 1) event.pages.emplace_back();
      if (!readEventPage(in, event.pages[static_cast<size_t>(p)])) return false;
    }
    in.skipBytes(1);
    if (in.overrun) return false;
  }
  // Equal ids keep their file order, as the original's insertion step did.
  std::stable_sort(map.events.begin(), map.events.end(),
                   [](const MapEventData& a, const MapEventData& b) { return a.id < b.id; });
  in.skipBytes(1);
  return !in.overrun;
}

void resetMap(MapData& map) {
  map.reserved.fill(0);
  map.header = MapHeader();
  map.layers.clear();
  map.events.clear();
}

}  // namespace

bool readMapHeader(DataFileBuffer& in, MapHeader& header) {
  header.name = in.readString();
  header.tileSetNumber = in.readInt32();
  header.width = in.readInt32();
  header.height = in.readInt32();
  header.eventCount = in.readInt32();
  return !in.overrun;
}

bool readMapEvent(DataFileBuffer& in, MapEventData& event) {
  in.skipBytes(4);
  event.id = in.readInt32();
  event.name = in.readString();
  event.x = in.readInt32();
  event.y = in.readInt32();
  event.pageCount = in.readInt32();
  int32_t count = in.readInt32();
  if (!in.expect(count, 1)) return false;
  if (event.extraBytes.size() < static_cast<size_t>(count)) event.extraBytes.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) event.extraBytes[static_cast<size_t>(i)] = in.readByte();
  return !in.overrun;
}

bool readEventPage(DataFileBuffer& in, EventPage& page) {
  in.skipBytes(1);
  page.graphicTile = in.readInt32();
  page.graphicName = in.readString();
  page.direction = in.readByte();
  page.pattern = in.readByte();
  page.opacity = in.readByte();
  page.blendMode = in.readByte();
  page.trigger = in.readByte();
  for (uint8_t& flags : page.conditionFlags) flags = in.readByte();
  for (int32_t& code : page.leftOperands) code = in.readInt32();
  for (int32_t& code : page.rightOperands) code = in.readInt32();
  if (!readMoveRoute(in, page.moveSettings)) return false;
  page.commandCount = in.readInt32();
  // A page without commands has no last command to end its script.
  CommandList commands;
  const bool commandsRead = readCommandList(in, page.commandCount, commands);
  page.commands = std::move(commands);
  if (!commandsRead) return false;
  int32_t count = in.readInt32();
  if (!in.expect(count, 1)) return false;
  if (page.rangeExtension.size() < static_cast<size_t>(count)) page.rangeExtension.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) page.rangeExtension[static_cast<size_t>(i)] = in.readByte();
  in.skipBytes(1);
  return !in.overrun;
}

namespace {

DataFileScrambling mapScrambling(const DataFileBuffer& head) {
  return scramblingUnlessPlain(head, kMapPlainLetterOffsets, format::kKindMap, kScrambleStart);
}

}  // namespace

bool loadMap(MapData& map, const std::string& fileName) {
  std::string path = dataPath + fileName;
  DataFileBuffer& in = dataFileBuffer;
  // Map names come from the database, which scripts can change: a name that
  // could leave the game folder is treated as missing.
  if (!kitIsRelativePathSafe(fileName) || !loadScrambledDataFile(path, in, mapScrambling)) {
    showMapMissing(fileName, path);
    return false;
  }
  DataFileRelease release(in);
  resetMap(map);
  in.utf8 = in.byteAt(kMapUtf8Offset) == format::kUtf8Marker;
  uint8_t version = in.byteAt(kMapVersionOffset);
  if (in.size() <= kMapVersionOffset || (version != format::kMapVersions[0] && version != format::kMapVersions[1])) {
    showMapDamaged(fileName);
    return false;
  }
  in.position = kMapVersionOffset + 1;

  MapData work;
  if (!readMapBody(in, work)) {
    showMapDamaged(fileName);
    return false;
  }
  HeaderBytes seeds = headerBytes(in, 0, 3, 9);
  if (seeds.anyNonZero()) {
    HeaderBytes checks = headerBytes(in, 2, 6, 8);
    if (!scrambleDataFile(in.bytes, kScrambleStart, in.position, 0, seeds.values, 3, checks.values, path)) return false;
  }
  map = std::move(work);
  return true;
}

int findMapEventIndex(const MapData& map, int32_t id) {
  for (size_t i = 0; i < map.events.size(); ++i)
    if (map.events[i].id == id) return static_cast<int>(i);
  return -1;
}

namespace {

// Self-variable codes of "this event" point at the given event's own.
int32_t rebaseSelfCode(int32_t code, int32_t eventId, int32_t from) {
  auto rebased = [&](int64_t base) {
    return static_cast<int32_t>(static_cast<uint32_t>(base + int64_t{eventId} * 10 + code % 10));
  };
  if (code >= from && code <= 1'199'999) code = rebased(1'000'000);
  if (code >= 9'190'000 && code <= 9'199'999) code = rebased(9'100'000);
  return code;
}

}  // namespace

bool checkPageConditions(const EventPage& page, int32_t eventId, const LocationReader& readLocationInt) {
  for (size_t i = 0; i < page.conditionFlags.size(); ++i) {
    uint8_t flags = page.conditionFlags[i];
    if ((flags & 1) == 0) break;
    int32_t a = readLocationInt(rebaseSelfCode(page.leftOperands[i], eventId, 1'000'000));
    int32_t b = readLocationInt(rebaseSelfCode(page.rightOperands[i], eventId, 1'100'000));
    bool holds;
    switch (flags >> 4) {
      case 0: holds = a > b; break;
      case 1: holds = a >= b; break;
      case 2: holds = a == b; break;
      case 3: holds = a <= b; break;
      case 4: holds = a < b; break;
      case 5: holds = a != b; break;
      case 6: holds = (a & b) == page.rightOperands[i]; break;
      default: holds = false; break;
    }
    if (!holds) return false;
  }
  return true;
}
