#include "data/tile_sets.h"

#include <algorithm>

#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_messages.h"
#include "data/format_constants.h"
#include "data/header_checks.h"
#include "data/scrambler.h"

int tileSetFileVersion = 4;

std::vector<uint8_t> TileSet::defaultTags() {
  std::vector<uint8_t> tags(32);
  for (size_t i = 0; i < tags.size(); ++i) tags[i] = static_cast<uint8_t>(i);
  return tags;
}

void initTileSetList(std::vector<TileSet>& list) { list.assign(1, TileSet{}); }

namespace {

// TileSetData.dat header: seeds at 0, 3 and 9, check bytes at 2, 6 and 8,
// the rest of the head as format_constants.h gives it.

// Fewest bytes of a record: nine empty strings, the marker, two empty lists
// and the skipped byte.
constexpr int64_t kMinTileSetBytes = 9 * 4 + 1 + 4 + 1 + 4;

// Older files lack the slots that later versions added at `index`. A list
// too short to reach it is first filled up to it with zeros.
template <class T>
void insertZeros(std::vector<T>& list, size_t index, size_t count) {
  if (list.size() < index) list.resize(index, T{});
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), count, T{});
}

}  // namespace

bool readTileSet(DataFileBuffer& in, TileSet& tileSet) {
  const int version = tileSetFileVersion;
  tileSet = TileSet{};
  tileSet.name = in.readString();
  int stored = version >= 4 ? 32 : version >= 3 ? 16 : 8;
  for (int i = 0; i < stored; ++i) tileSet.imageNames[static_cast<size_t>(i)] = in.readString();
  if (in.overrun) return false;

  if (in.readByte() != format::kTileSetRecordMarker && !in.overrun) showTileSetRecordDamaged();

  int32_t tagCount = in.readInt32();
  if (!in.expect(tagCount, 1)) return false;
  tileSet.tileTags.assign(in.bytes.begin() + static_cast<std::ptrdiff_t>(in.position),
                          in.bytes.begin() + static_cast<std::ptrdiff_t>(in.position) + tagCount);
  in.skipBytes(tagCount);

  in.skipBytes(1);
  int32_t attributeCount = in.readInt32();
  int attributeBytes = version >= 2 ? 4 : 1;
  if (!in.expect(attributeCount, attributeBytes)) return false;
  tileSet.tileAttributes.resize(static_cast<size_t>(attributeCount));
  for (int32_t& attribute : tileSet.tileAttributes) attribute = version >= 2 ? in.readInt32() : in.readByte();
  if (in.overrun) return false;

  if (version < 3) {
    insertZeros(tileSet.tileTags, 8, 8);
    insertZeros(tileSet.tileAttributes, 8, 8);
    for (int32_t& attribute : tileSet.tileAttributes)
      if (attribute & 0x110) attribute = static_cast<int32_t>(static_cast<uint32_t>(attribute) + 0x200u);
  }
  if (version < 4) {
    insertZeros(tileSet.tileTags, 16, 16);
    insertZeros(tileSet.tileAttributes, 16, 16);
  }
  return true;
}

namespace {

DataFileScrambling tileSetScrambling(const DataFileBuffer& head) {
  return scramblingUnlessPlain(head, format::kPlainLetterOffsets, format::kKindMap, format::kVersionOffset);
}

}  // namespace

int loadTileSets(std::vector<TileSet>& list) {
  std::string path = dataPath + "BasicData/TileSetData.dat";
  DataFileBuffer& in = dataFileBuffer;
  if (!loadScrambledDataFile(path, in, tileSetScrambling)) return 0;
  DataFileRelease release(in);
  in.utf8 = in.byteAt(format::kUtf8Offset) == format::kUtf8Marker;

  const uint8_t* versions = format::kTileSetVersions;
  const uint8_t* found = std::find(versions, versions + 4, in.byteAt(format::kVersionOffset));
  if (in.size() <= format::kVersionOffset || found == versions + 4) return 0;
  tileSetFileVersion = static_cast<int>(found - versions) + 1;
  in.position = format::kVersionOffset + 1;

  // Read aside first: a damaged file leaves the list as it was.
  int32_t count = in.readInt32();
  std::vector<TileSet> read;
  bool intact = in.expect(count, kMinTileSetBytes);
  if (intact) {
    // readTileSet replaces every field of a record, so nothing of the old
    // list needs to be kept; records are added as they are read.
    for (int32_t i = 0; i < count && intact; ++i) intact = readTileSet(in, read.emplace_back());
  }
  uint8_t trailer = in.readByte();
  if (!intact || in.overrun) {
    showTileSetsUnreadable();
    return 0;
  }
  list = std::move(read);
  if (trailer != format::kTileSetTrailer) {
    showTileSetsUnreadable();
    return 0;
  }
  HeaderBytes seeds = headerBytes(in, 0, 3, 9);
  if (seeds.anyNonZero()) {
    HeaderBytes checks = headerBytes(in, 2, 6, 8);
    if (!scrambleDataFile(in.bytes, format::kVersionOffset, in.position, 0, seeds.values, 3, checks.values, path)) return 0;
  }
  return 1;
}
