#pragma once
// What one cell of a map's tile layers holds. A TileId below 100000 is a
// chip of the tileset's base image; from 100000 it is an autotile whose
// number is the value / 100000 and whose four decimal digits of value mod
// 10000 pick, quarter by quarter, the pattern row of the autotile image.
// Autotile number 1 is the empty slot; numbers 2 to 32 name the tileset's
// autotile images 1 to 31. Negative values are invalid.

#include <cstdint>

using TileId = int32_t;

inline constexpr TileId kAutotileBase = 100000;
// From here on a value names no autotile image and draws nothing.
inline constexpr TileId kTileIdDrawEnd = 3300001;
// Attribute, tag and draw-priority tables: autotile slots first.
inline constexpr int32_t kChipAttributeOffset = 32;
inline constexpr int32_t kBaseImageColumns = 8;
inline constexpr int32_t kAutotileImageCount = 31;
// Pattern rows every autotile image must have.
inline constexpr int32_t kAutotilePatternRows = 5;

// Quarters of a tile, in the order of the pattern's digits.
enum TileQuarter : int32_t { kQuarterTopLeft = 0, kQuarterTopRight = 1, kQuarterBottomLeft = 2, kQuarterBottomRight = 3 };

inline bool isAutotile(TileId v) { return v >= kAutotileBase; }
inline int32_t autotileNumber(TileId v) { return v / kAutotileBase; }
inline int32_t autotilePattern(TileId v) { return v % 10000; }
// The slot of autotile number n in the renderer's autotile tables, or -1
// for the empty slot and numbers past the tileset's images.
int32_t autotileSlot(int32_t number);

// The pattern row a quarter takes: thousands digit top-left, hundreds
// top-right, tens bottom-left, units bottom-right.
int32_t patternDigit(int32_t pattern, int32_t quarter);

// Index into the attribute, tag and draw-priority tables: n - 1 for
// autotile n, chip + 32 for a chip. -1 for an invalid TileId.
int32_t attributeIndexOf(TileId v);

// 2 above the characters (bit 0x10), else 1 with them row by row (0x100),
// else 0 below them.
uint8_t drawPriorityOf(int32_t attributeFlags);

// Registry element (cell number + 1) of a quarter of an autotile image cut
// into quarter cells `quarterColumns` wide, at animation frame f, taking
// pattern row `digit`. For an image of F whole tiles across (2F quarter
// columns) it is, top-left first: 2(f + 2Ft) + 1, 2(f + 2Fh) + 2,
// 2(f + F(2e + 1)) + 1, 2(f + F(2u + 1)) + 2.
int32_t autotileQuarterElement(int32_t frame, int32_t quarterColumns, int32_t digit, int32_t quarter);
