/*
 * Builds a tile-set data file in this order: ten zero bytes for the header, a version byte, a
 * record count, each record in the shape of the chosen version, and a trailer byte. The bytes then
 * go with kTileSetLayout to finishDataFile. writeTileSet pads or cuts each set's image names to
 * the version's fixed count.
 */
#include "builder/tile_set_writer.h"

#include "data/format_constants.h"

namespace {

const DataFileHeaderLayout kTileSetLayout{
    .headerLength = 10,
    .seedOffsets = {0, 3, 9},
    .plainLetterOffsets = {1, 4, 5, 7, 8},
    .kindLetter = 'M',
    .utf8Offset = 6,
    .checked = true,
    .checkOffset = 2,
};

}  // namespace

void writeTileSet(ByteWriter& out, const TileSet& tileSet, int version) {
  out.string(tileSet.name);
  // With version 3, 16 names are written: a set with 20 names loses the last four, and one with 5
  // names gets 11 empty strings.
  size_t images = version >= 4 ? 32 : version >= 3 ? 16 : 8;
  for (size_t i = 0; i < images; ++i) out.string(i < tileSet.imageNames.size() ? tileSet.imageNames[i] : "");
  out.u8(format::kTileSetRecordMarker);
  out.i32(static_cast<int32_t>(tileSet.tileTags.size()));
  for (uint8_t tag : tileSet.tileTags) out.u8(tag);
  out.u8(0);  // skipped by the reader
  out.i32(static_cast<int32_t>(tileSet.tileAttributes.size()));
  for (int32_t attribute : tileSet.tileAttributes) {
    if (version >= 2)
      out.i32(attribute);
    else
      out.u8(static_cast<uint8_t>(attribute));
  }
}

std::vector<uint8_t> buildTileSetFile(const std::vector<TileSet>& tileSets, const TileSetFileOptions& options) {
  ByteWriter out(options.writerLocale());
  out.zeros(kTileSetLayout.headerLength);
  // options.version - 1 indexes kTileSetVersions, so version must be at least 1; version 1 picks
  // the first entry.
  out.u8(format::kTileSetVersions[options.version - 1]);
  out.i32(static_cast<int32_t>(tileSets.size()));
  for (const TileSet& tileSet : tileSets) writeTileSet(out, tileSet, options.version);
  out.u8(options.trailer);

  std::vector<uint8_t> bytes = out.take();
  finishDataFile(bytes, kTileSetLayout, options);
  return bytes;
}
