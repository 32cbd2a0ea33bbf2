#pragma once
// Constants of the game's file formats that the original program kept built
// in. Every writer and reader (data files, save files, the game builder)
// takes them from here, so a file written by one side always reads on the
// other.

#include <cstddef>
#include <cstdint>

namespace format {

// ---- Scrambling of data and save files.
// Each of the three XOR streams touches every stride-th byte of the range;
// the byte XORed in is (rand() >> kScrambleShift) & 0xFF of the C run
// time's generator seeded with the stream's seed byte.
inline constexpr int kScrambleStrides[3] = {1, 2, 5};
inline constexpr int kScrambleShift = 3;

// How many names the rename of a file with a bad checksum tries before it
// gives up (".broken", ".brokenx", ".brokenxx", ...).
inline constexpr int kBrokenRenameTries = 16;

// ---- Header letters of plain (unscrambled) data files.
inline constexpr char kPlainLetters[4] = {'K', 'O', 'V', 'A'};
inline constexpr uint8_t kKindMap = 'M';      // Game.dat, maps, tilesets
inline constexpr uint8_t kKindCommon = 'C';   // CommonEvent.dat
inline constexpr uint8_t kUtf8Marker = 'U';

// Where the heads of Game.dat, common events, databases and tile sets hold
// the plain letters; the last three also keep the UTF-8 marker at 6 and
// the version byte, which starts the scrambled range, at 10. A map's head
// is laid out apart (map_data.cpp).
inline constexpr size_t kPlainLetterOffsets[5] = {1, 4, 5, 7, 8};
inline constexpr size_t kUtf8Offset = 6;
inline constexpr size_t kVersionOffset = 10;

// ---- Game.dat
inline constexpr uint8_t kGameDatEndMarkers[2] = {0xC2, 0xC3};
inline constexpr int kProgramEditorVersion = 314;  // the newest data we read

// ---- Map files
inline constexpr uint8_t kMapVersions[2] = {'e', 'f'};
inline constexpr int32_t kMapNoTileData = -1;
inline constexpr int32_t kEmptyTile = 100000;
// Largest map a file may ask for: cells per layer, and each side on its own
// (a layer is a list of columns, so a map 4,194,304 wide and 1 high costs
// far more than its cells; and a product alone lets 2^31-1 x 0 through). A
// map without stored cells would otherwise make us allocate whatever its
// header claims.
inline constexpr int64_t kMaxMapCells = int64_t{1} << 22;
inline constexpr int32_t kMaxMapSide = 1 << 14;

// ---- CommonEvent.dat and ".common" files
inline constexpr uint8_t kCommonVersions[3] = {0x8F, 0x90, 0xC9};
inline constexpr uint8_t kCommonTrailers[2] = {0x8F, 0x90};
inline constexpr int32_t kCommonFileSignatureCodePage = 0x030C386C;
inline constexpr int32_t kCommonFileSignatureUtf8 = 0x030C386D;
// Highest record index an import may start at: a script's index creates
// every record up to it, and each record is several kilobytes.
inline constexpr int kMaxCommonEventIndex = 50000;

// ---- TileSetData.dat: version bytes of file versions 1 to 4.
inline constexpr uint8_t kTileSetVersions[4] = {0xCF, 0xD0, 0xD1, 0xD2};
inline constexpr uint8_t kTileSetTrailer = 0xCF;
inline constexpr uint8_t kTileSetRecordMarker = 0xFF;

// ---- Move routes
inline constexpr int32_t kMaxMoveCommands = 65536;

}  // namespace format
