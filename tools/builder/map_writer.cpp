/*
 * Writes a map file: a zeroed header, an unused word and the version byte, then the map's name,
 * tile set and size. Every tile cell follows, or a single -1 in their place, and then each event
 * with its pages, each event and page framed by start and end marker bytes. Once the bytes are
 * complete, finishDataFile fills in the header with kMapLayout.
 */
#include "builder/map_writer.h"

#include "builder/byte_writer.h"
#include "builder/event_writer.h"

namespace {

const DataFileHeaderLayout kMapLayout{
    .headerLength = 20,
    .seedOffsets = {0, 3, 9},
    .plainLetterOffsets = {10, 11, 12, 13, 14},
    .kindLetter = 'M',
    .utf8Offset = 16,
    .checked = true,
    .checkOffset = 2,
};

// Marker bytes between records; the reader skips them unseen.
constexpr uint8_t kEventMarker = 0x6F;
constexpr uint8_t kEventEndMarker = 0x70;
constexpr uint8_t kPageMarker = 0x79;
constexpr uint8_t kPageEndMarker = 0x7A;
constexpr uint8_t kMapEndMarker = 0x66;

}  // namespace

void writeEventPage(ByteWriter& out, const EventPage& page) {
  out.u8(kPageMarker);
  out.i32(page.graphicTile);
  out.string(page.graphicName);
  for (uint8_t value : {page.direction, page.pattern, page.opacity, page.blendMode, page.trigger}) out.u8(value);
  for (uint8_t flags : page.conditionFlags) out.u8(flags);
  for (int32_t code : page.leftOperands) out.i32(code);
  for (int32_t code : page.rightOperands) out.i32(code);
  writeMoveRouteData(out, page.moveSettings);
  out.i32(static_cast<int32_t>(page.commands.size()));
  writeCommands(out, page.commands.list());
  out.i32(static_cast<int32_t>(page.rangeExtension.size()));
  for (uint8_t value : page.rangeExtension) out.u8(value);
  out.u8(kPageEndMarker);
}

void writeMapEvent(ByteWriter& out, const MapEventData& event) {
  out.u8(kEventMarker);
  out.i32(0);
  out.i32(event.id);
  out.string(event.name);
  out.i32(event.x);
  out.i32(event.y);
  out.i32(static_cast<int32_t>(event.pages.size()));
  // The extra byte count comes before those bytes, and both come before the pages, whose count is
  // written just above.
  out.i32(static_cast<int32_t>(event.extraBytes.size()));
  for (uint8_t value : event.extraBytes) out.u8(value);
  for (const EventPage& page : event.pages) writeEventPage(out, page);
  out.u8(kEventEndMarker);
}

std::vector<uint8_t> buildMapFile(const MapData& map, const MapFileOptions& options) {
  ByteWriter out(options.writerLocale());
  out.zeros(kMapLayout.headerLength);
  out.i32(0);  // not used by the player
  out.u8(options.version);

  // Width is the column count of the first layer and height the cell count of its first column.
  // Every layer is written at whatever size it has, so all layers are expected to share this
  // shape.
  int32_t width = map.layers.empty() ? 0 : static_cast<int32_t>(map.layers[0].size());
  int32_t height = width == 0 ? 0 : static_cast<int32_t>(map.layers[0][0].size());
  out.string(map.header.name);
  out.i32(map.header.tileSetNumber);
  out.i32(width);
  out.i32(height);
  out.i32(static_cast<int32_t>(map.events.size()));
  if (options.storeTiles) {
    // Cells go layer by layer, then column by column, with each column's cells written one after
    // another.
    for (const auto& layer : map.layers)
      for (const auto& column : layer)
        for (int32_t cell : column) out.i32(cell);
  } else {
    out.i32(-1);
  }
  for (const MapEventData& event : map.events) writeMapEvent(out, event);
  out.u8(kMapEndMarker);

  std::vector<uint8_t> bytes = out.take();
  finishDataFile(bytes, kMapLayout, options);
  return bytes;
}
