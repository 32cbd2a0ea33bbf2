// Command 242: one chip over a rectangle of a tile layer of the running
// map, with the corner codes of the autotiles around it joined up again.
// Only the live layers change; the map file stays as it is.

#include <algorithm>
#include <cstdint>

#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/chip_numbers.h"
#include "world/map_state.h"
#include "world/world_commands.h"

namespace {

// An autotile is held in a layer as its kind times this stride plus a four-digit corner code, so
// the kind reads back as tile / stride and the code as tile % stride.
constexpr int32_t kAutotileStride = 100'000;
// The code a placed autotile starts with: every quarter's digit is 4, all three neighbours alike.
// Cells inside the filled area keep it, because joinAutotiles skips them.
constexpr int32_t kFreshCorners = 4444;
// Chips from 32 up are stored as chip - 32, which is a kind of 0. Lower chips become autotile
// kinds chip + 1, so chip 0 gives kind 1.
constexpr int32_t kFirstOrdinaryChip = 32;

// One quarter's digit from its vertical, horizontal and diagonal neighbour.
int32_t cornerDigit(bool vertical, bool horizontal, bool diagonal) {
  // The diagonal only counts when both sides match. The digits are 0 for neither side, 1 for
  // vertical only, 2 for horizontal only, 3 for both sides but not the diagonal, and 4 for all
  // three.
  if (!vertical && !horizontal) return 0;
  if (!horizontal) return 1;
  if (!vertical) return 2;
  return diagonal ? 4 : 3;
}

// A half-open rectangle. A width or height of 0 or less contains nothing.
struct Rect {
  int64_t x, y, width, height;
  bool contains(int64_t cx, int64_t cy) const { return cx >= x && cx < x + width && cy >= y && cy < y + height; }
};

// A neighbour outside the map counts as the same autotile, so edges join.
bool sameAutotile(const std::vector<std::vector<int32_t>>& layer, int64_t x, int64_t y, int64_t width, int64_t height,
                  int32_t kind) {
  // Example: on a 20-wide map, column -1 and column 20 both count as matches.
  if (x < 0 || y < 0 || x >= width || y >= height) return true;
  const int32_t tile = layer[static_cast<size_t>(x)][static_cast<size_t>(y)];
  // The upper bound is worked out in 64 bits, so it cannot overflow for the highest kinds.
  return tile >= kind * kAutotileStride && int64_t{tile} < int64_t{kind + 1} * kAutotileStride;
}

// Only the neighbourhoods of the cells on the filled area's border and of the ring just outside it
// changed, so only those cells get new codes. Only the kind of a neighbour is read, so rewriting
// codes in scan order does not change later results.
void joinAutotiles(std::vector<std::vector<int32_t>>& layer, const Rect& filled, int64_t width, int64_t height) {
  // When the width or height is 2 or less, this rectangle is empty and every filled cell is
  // recomputed.
  const Rect inner{filled.x + 1, filled.y + 1, filled.width - 2, filled.height - 2};
  // The ring is clipped to the map.
  const int64_t left = std::max<int64_t>(0, filled.x - 1);
  const int64_t top = std::max<int64_t>(0, filled.y - 1);
  const int64_t right = std::min(width, filled.x + filled.width + 1);
  const int64_t bottom = std::min(height, filled.y + filled.height + 1);
  for (int64_t x = left; x < right; ++x) {
    for (int64_t y = top; y < bottom; ++y) {
      if (inner.contains(x, y)) continue;
      int32_t& tile = layer[static_cast<size_t>(x)][static_cast<size_t>(y)];
      const int32_t kind = tile / kAutotileStride;
      // Ordinary chips (kind 0) and chip 0's kind 1 keep their values.
      if (kind < 2) continue;
      // Entry k is the neighbour at column offset k % 3 - 1 and row offset k / 3 - 1. So 1 is
      // above, 3 is left, 5 is right, 7 is below, 0, 2, 6 and 8 are the corners, and 4 is the cell
      // itself.
      uint8_t matches[9];
      for (int k = 0; k < 9; ++k)
        matches[k] = sameAutotile(layer, x + k % 3 - 1, y + k / 3 - 1, width, height, kind) ? 1 : 0;
      tile = kind * kAutotileStride + chipOptionsToCode(matches);
    }
  }
}

}  // namespace

// The digits are, in order, the top-left, top-right, bottom-left and bottom-right quarters.
// Example: only the cell above matches, so m[1] = 1 and the rest are 0; the top quarters get 1 and
// the bottom ones 0, giving 1100.
int32_t chipOptionsToCode(const uint8_t (&m)[9]) {
  return cornerDigit(m[1], m[3], m[0]) * 1000 + cornerDigit(m[1], m[5], m[2]) * 100 +
         cornerDigit(m[7], m[3], m[6]) * 10 + cornerDigit(m[7], m[5], m[8]);
}

// Arguments 1 to 6 are the layer (1 to 3), x, y, width, height and chip. Every path returns true;
// invalid input leaves the map unchanged.
bool cmdChangeChips(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t layerNumber = resolveArgument(interpreter, argumentAt(command, 1));
  const int64_t x = resolveArgument(interpreter, argumentAt(command, 2));
  const int64_t y = resolveArgument(interpreter, argumentAt(command, 3));
  const int64_t width = resolveArgument(interpreter, argumentAt(command, 4));
  const int64_t height = resolveArgument(interpreter, argumentAt(command, 5));
  const int32_t chip = resolveChipArgument(interpreter, argumentAt(command, 6));
  MapData& map = mapState.mapData;
  if (layerNumber < 1 || layerNumber > 3 || static_cast<size_t>(layerNumber) > map.layers.size()) return true;
  // The chip must have an entry in the tileset's attributes.
  if (chip < 0 || static_cast<size_t>(chip) >= mapState.tileAttributes.size()) return true;
  auto& layer = map.layers[static_cast<size_t>(layerNumber - 1)];
  // A layer shorter than the header says (a damaged file) is never read past.
  const int64_t mapWidth = std::min<int64_t>(mapState.getMapWidth(), static_cast<int64_t>(layer.size()));
  const int64_t mapHeight =
      layer.empty() ? 0 : std::min<int64_t>(mapState.getMapHeight(), static_cast<int64_t>(layer[0].size()));
  // Only the origin has to lie inside the map. The size is clipped at the right and bottom edges.
  // A width or height of 0 or less fills nothing, but joinAutotiles still recomputes the cells
  // next to the origin.
  if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return true;
  const Rect filled{x, y, std::clamp<int64_t>(width, 0, mapWidth - x), std::clamp<int64_t>(height, 0, mapHeight - y)};
  // Example: chip 40 is stored as 8, and chip 5 as 6 * 100000 + 4444 = 604444.
  const int32_t tile =
      chip >= kFirstOrdinaryChip ? chip - kFirstOrdinaryChip : (chip + 1) * kAutotileStride + kFreshCorners;
  for (int64_t cx = filled.x; cx < filled.x + filled.width; ++cx)
    for (int64_t cy = filled.y; cy < filled.y + filled.height; ++cy)
      layer[static_cast<size_t>(cx)][static_cast<size_t>(cy)] = tile;
  joinAutotiles(layer, filled, mapWidth, mapHeight);
  if (systemState.tileGraphicsMode == 1) screenState.chipRunsInvalid = 1;
  return true;
}

// Registers the command under number 242 with CommandOutcome::result.
void registerChipCommands() { registerCommand(242, cmdChangeChips, CommandOutcome::result); }
