/*
 * Helpers around TextRenderer: a measure that runs drawText as a layout pass, palette lookup, and
 * recording line metrics. measureText reads back the tables that updateLineMetrics filled as each
 * glyph advanced the pen during that pass.
 */
#include "media/text_renderer.h"

#include <algorithm>
#include <cstdint>

#include "platform/draw_state.h"

namespace {

void ensureLine(std::vector<int32_t>& list, int32_t line) {
  // Pads with zeros until index line exists; a negative line leaves the list alone.
  if (line >= 0 && list.size() <= static_cast<size_t>(line)) list.resize(static_cast<size_t>(line) + 1, 0);
}

}  // namespace

void measureText(TextRenderer& renderer, int32_t& width, int32_t& height) {
  drawText(renderer, false, 0.0, 1.0, 1.0);
  width = 0;
  height = 0;
  for (int32_t w : renderer.lineWidths) width = std::max(width, w);
  // Only lines present in both tables count. The height is the lowest bottom, saturated at
  // INT32_MAX.
  const size_t lines = std::min(renderer.lineTops.size(), renderer.lineHeights.size());
  int64_t bottom = 0;
  for (size_t i = 0; i < lines; ++i) bottom = std::max(bottom, int64_t{renderer.lineTops[i]} + renderer.lineHeights[i]);
  height = static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX));
}

uint32_t paletteColor(const TextRenderer& renderer, int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < renderer.palette.size())
    return renderer.palette[static_cast<size_t>(index)];
  return kitMakeColor(0, 0, 0);
}

void updateLineMetrics(TextRenderer& renderer, int32_t lineHeight) {
  TextRenderer& r = renderer;
  if (r.lineIndex < 0) return;
  for (auto* list : {&r.lineWidths, &r.lineTops, &r.lineHeights, &r.lineRawWidths}) ensureLine(*list, r.lineIndex);
  const auto line = static_cast<size_t>(r.lineIndex);
  // A unit of 0 is taken as 1 so the division below is defined.
  const int32_t unit = r.unit != 0 ? r.unit : 1;
  // Converts the pen back to game pixels: penX 96 with unit 4 gives 48.
  const int32_t width = static_cast<int32_t>(int64_t{r.penX} * 2 / unit);
  // Widths only grow, and the raw width is stored together with them so both come from the same
  // pen position.
  if (r.lineWidths[line] < width) {
    r.lineWidths[line] = width;
    r.lineRawWidths[line] = r.penX;
    r.maxLineWidth = std::max(r.maxLineWidth, r.lineWidths[line]);
    r.maxLineRawWidth = std::max(r.maxLineRawWidth, r.lineRawWidths[line]);
  }
  // Tops and heights are overwritten on every call, so they hold the values from the line's last
  // glyph.
  r.lineTops[line] = static_cast<int32_t>(int64_t{r.penY} * 2 / unit);
  r.lineHeights[line] = lineHeight;
}
