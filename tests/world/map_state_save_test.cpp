// The map section of a save: tile-layer sizes read from the file are checked
// in order (signs, each side against the bytes left, then their product in
// 64 bits) so no size, however large, overflows or passes unchecked.

#include <gtest/gtest.h>

#include <climits>

#include "state/save_bytes.h"
#include "state/save_buffer.h"
#include "world/world_save_stand_in.h"

namespace {

// A map section of the current format whose layers claim w x h cells and
// hold `cells` int32 of them; no map events.
std::vector<uint8_t> mapSection(int32_t w, int32_t h, int cells) {
  SaveBytes b;
  b.i32(7).i32(0).i32(0).i32(w).i32(h);
  for (int i = 0; i < cells; ++i) b.i32(100000 + i);
  for (int i = 0; i < 32; ++i) b.text16("");  // autotile names
  b.i32(0).i32(0);                            // tile attributes, events
  for (int i = 0; i < 11; ++i) b.i32(0);      // zoom
  b.i32(0);                                   // extra values
  return b.bytes;
}

TEST(MapStateSave, TileLayerSizesAreCheckedBeforeTheyAreUsed) {
  struct Case {
    const char* what;
    int32_t w, h;
    int cells;
    bool read;
  } const cases[] = {
      {"2 x 1 with its six cells", 2, 1, 6, true},
      {"2 x 1 with a cell missing", 2, 1, 5, false},
      {"2^31-1 x 2^31-1", INT32_MAX, INT32_MAX, 0, false},
      {"2^31-1 x 2", INT32_MAX, 2, 0, false},
      {"100,000 x 1, more than the bytes left", 100'000, 1, 0, false},
      {"negative width", -1, 5, 0, false},
      {"negative height", 5, INT32_MIN, 0, false},
      {"2^31-1 x 0 holds no cell", INT32_MAX, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    beginSaveRead(mapSection(c.w, c.h, c.cells), saveFormatVersion);
    MapState map;
    EXPECT_EQ(readMapState(map, false), c.read);
    EXPECT_EQ(saveBuffer.overrun != 0, !c.read);
    if (c.read) {
      EXPECT_EQ(map.mapId, 7);
      EXPECT_EQ(saveBuffer.position, saveBuffer.size);
    }
  }
}

}  // namespace
