#pragma once
// "TileSetData.dat": the game's tilesets, with the upgrade of the older
// file versions to the current shape while reading.

#include <cstdint>
#include <string>
#include <vector>

struct DataFileBuffer;

inline constexpr int kTileSetImageCount = 32;

struct TileSet {
  std::string name;
  // 0 the base chip image, 1 to 31 the autotile images.
  std::vector<std::string> imageNames = std::vector<std::string>(kTileSetImageCount);
  std::u16string wideName;
  std::vector<std::u16string> wideImageNames = std::vector<std::u16string>(kTileSetImageCount);
  // Entries 0 to 31 the autotile slots (autotile number - 1), 32 + n chip n
  // of the base image.
  std::vector<uint8_t> tileTags = defaultTags();
  std::vector<int32_t> tileAttributes = std::vector<int32_t>(32, 0);

  static std::vector<uint8_t> defaultTags();

  bool operator==(const TileSet&) const = default;
};

// Version (1 to 4) of the last tileset file read.
extern int tileSetFileVersion;

// Makes the list hold one new tileset.
void initTileSetList(std::vector<TileSet>& list);

// Reads one record of version `tileSetFileVersion`, replacing every field.
// False when the record is damaged (it leads outside the file).
bool readTileSet(DataFileBuffer& in, TileSet& tileSet);

// Reads `dataPath` + "BasicData/TileSetData.dat" into the list. 1 read,
// 0 not read (a missing file or unknown version silently, damage after its
// message).
int loadTileSets(std::vector<TileSet>& list);
