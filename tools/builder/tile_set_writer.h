#pragma once
// "TileSetData.dat" from TileSet records.

#include <cstdint>
#include <vector>

#include "builder/byte_writer.h"
#include "builder/data_file_options.h"
#include "data/tile_sets.h"

struct TileSetFileOptions : DataFileOptions {
  int version = 4;  // 1 to 4
  uint8_t trailer = 0xCF;
};

// Writes a record in the shape of `version` exactly as the record holds it
// (no undoing of the reader's upgrade): version 1 and 2 store images 0 to 7,
// version 3 images 0 to 15, version 4 all 32; version 1 stores attributes as
// single bytes.
void writeTileSet(ByteWriter& out, const TileSet& tileSet, int version);

std::vector<uint8_t> buildTileSetFile(const std::vector<TileSet>& tileSets, const TileSetFileOptions& options = {});
