// What each display code does when the walk of drawText meets its block:
// colours, sizes, outline and shadow, pen moves, spacing, alignment, reveal
// speed and waits, ruby, icons and images placed in the text.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/number_helpers.h"
#include "core/number_helpers.h"
#include "core/embedded_blocks.h"
#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "media/control_codes.h"
#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "media/text_kit.h"
#include "media/text_pass.h"
#include "platform/graph.h"
#include "state/system_state.h"

namespace {

// Index of the byte in gameBasicData that holds the draw filter restored after a sharp graph.
constexpr int kDrawFilterSetting = 18;
// Palette index the ruby text is drawn in.
constexpr int32_t kRubyColourIndex = 13;

// The size each kind's block is made with; a block of another size carries
// no value its code could have written, and is stepped over unread.
size_t madeBlockSize(uint8_t kind) {
  // Built once, on the first call, by encoding each kind with value 0; entry 0 stays 0, and kinds
  // of 64 or more also get 0.
  static const std::array<size_t, 64> sizes = [] {
    std::array<size_t, 64> t{};
    for (int k = 1; k < 64; ++k) t[static_cast<size_t>(k)] = encodeEmbeddedBlock(static_cast<EmbeddedBlockKind>(k), 0).size();
    return t;
  }();
  return kind < sizes.size() ? sizes[kind] : 0;
}

// Pen values of blocks are drawing pixels at full resolution.
int32_t penUnits(const TextPass& pass, int32_t value) {
  // Example: at sizeFactor 200 a value of 50 becomes 25 pen units; the product is taken in int64
  // and the result is saturated.
  return saturateToInt32(int64_t{value} * 100 / pass.sizeFactor);
}

// Bytes of the character or block at `at`: blocks inside the text that
// belongs to a code are stepped over whole, like everywhere else.
size_t stepAt(std::string_view text, size_t at, bool& isBlock) {
  // A span of 0 means no block starts here, so the step is one UTF-8 character.
  const size_t span = embeddedBlockSpan(text, at);
  isBlock = span != 0;
  return isBlock ? span : utf8SequenceLength(text, at);
}

// The code's own text after its block, up to "]" or the end; the walk moves
// past it and the "]". With `keepBlocks` blocks stay in the result.
std::string readBracketText(TextRenderer& r, bool keepBlocks, std::vector<std::pair<size_t, size_t>>* characters) {
  const std::string_view text = r.workText;
  std::string out;
  size_t at = static_cast<size_t>(r.bytePos);
  while (at < text.size()) {
    bool isBlock = false;
    const size_t n = stepAt(text, at, isBlock);
    // Only a plain ']' ends the text; one inside a block is stepped over with the block, and text
    // with no ']' runs to the end.
    if (!isBlock && n == 1 && text[at] == ']') {
      ++at;
      break;
    }
    if (!isBlock || keepBlocks) {
      // Each character is recorded as its offset and length in the result, where a NUL counts as
      // the 1 byte of the backslash written for it.
      if (characters && !isBlock) characters->emplace_back(out.size(), text[at] == '\0' ? 1 : n);
      if (!isBlock && text[at] == '\0')
        out += '\\';
      else
        out.append(text.substr(at, n));
    }
    at += n;
  }
  // bytePos ends after the ']', or at the end of the text when none came.
  r.bytePos = static_cast<int32_t>(at);
  return out;
}

// Draws a ruby group: the base text up to a plain ',', then the ruby text up to ']' above it. Size
// and colour are restored at the end, and the whole group counts as one glyph.
void rubyGroup(TextPass& pass) {
  TextRenderer& r = pass.r;
  const std::string_view text = r.workText;
  pass.lineMax = std::max(pass.lineMax, r.fontSize);
  if (!pass.drawing) updateLineMetrics(r, pass.lineMax);
  const int32_t font = currentFont(pass);
  const int32_t baseSize = r.fontSize, baseColour = r.colourIndex;
  // From version 230 on, the group is cut at the reveal point and the ruby's bytes are added to
  // extraBytes; older versions move progress past the base instead.
  const bool current = pass.version >= 230;
  if (current) r.extraBytes += 3;

  // The base text, drawn as it goes.
  const int32_t x0 = r.penX;
  int32_t baseBytes = 0;
  bool cut = false;
  while (static_cast<size_t>(r.bytePos) < text.size()) {
    const auto at = static_cast<size_t>(r.bytePos);
    bool isBlock = false;
    const size_t n = stepAt(text, at, isBlock);
    r.bytePos += static_cast<int32_t>(n);
    baseBytes += static_cast<int32_t>(n);
    // When the reveal has not reached this byte, the group stops here: base glyphs already drawn
    // stay, and the ruby is not drawn.
    if (pass.drawing && current && r.bytePos >= std::trunc(r.progress) + r.extraBytes) {
      cut = true;
      break;
    }
    if (isBlock) continue;
    // A plain comma ends the base; it is consumed but not drawn.
    if (n == 1 && text[at] == ',') break;
    const std::string_view glyph = text[at] == '\0' ? std::string_view("\\") : text.substr(at, n);
    if (pass.drawing) {
      // Base glyphs are lowered by half the gap between line height and font size, scaled by
      // pass.u.
      const int32_t dy = saturateToInt32(int64_t{r.penY} + (int64_t{pass.lineMax} - r.fontSize) * pass.u / 2);
      drawGlyphAt(pass, glyph, font, r.penX, dy, paletteColor(r, r.colourIndex));
    }
    // The letter-spacing setting is taken off once per byte, at most 2, so a multi-byte character
    // counts as 2 columns; an advance below 0 leaves the pen where it is.
    const int64_t columns = std::min<int64_t>(static_cast<int64_t>(n), 2);
    const int64_t advance = textKit.textWidth(glyph, font) - (columns * r.unit * pass.letterSpacingSetting) / 4 -
                            (int64_t{r.unit} * pass.letterSpacing) / 2;
    if (advance >= 0) r.penX = saturateToInt32(r.penX + advance);
  }

  if (!cut) {
    // The ruby size is the script's to choose; getFontHandle keeps it in
    // the range fonts can be made in.
    r.fontSize = systemState.systemValue23;
    const int32_t rubyFont = currentFont(pass);
    std::vector<std::pair<size_t, size_t>> characters;
    const std::string ruby = readBracketText(r, false, &characters);
    r.colourIndex = kRubyColourIndex;
    const int64_t rubyWidth = textKit.textWidth(ruby, rubyFont);
    const int64_t baseWidth = int64_t{r.penX} - x0;
    const int32_t y = saturateToInt32(int64_t{r.penY} - int64_t{r.unit} * r.fontSize / 2 - baseSize + pass.lineMax);
    if (pass.drawing && !ruby.empty()) {
      const uint32_t colour = paletteColor(r, r.colourIndex);
      // A ruby wider than the base is drawn as one string, centred on the base's midpoint.
      if (rubyWidth > baseWidth) {
        drawGlyphAt(pass, ruby, rubyFont, saturateToInt32((int64_t{r.penX} + x0) / 2 - rubyWidth / 2), y, colour);
      } else {
        // Spread evenly: character i over the i-th of m equal parts of the base.
        const auto m = static_cast<int64_t>(characters.size());
        for (int64_t i = 0; i < m; ++i) {
          const auto [offset, length] = characters[static_cast<size_t>(i)];
          const std::string_view glyph = std::string_view(ruby).substr(offset, length);
          const int64_t width = textKit.textWidth(glyph, rubyFont);
          // Example: a base 120 wide with 3 characters 20 wide gives parts of 40, drawn at x0+10,
          // x0+50 and x0+90. m is at least 1, because an empty ruby is not drawn.
          const int64_t x = x0 + i * baseWidth / m + (baseWidth / m - width) / 2;
          drawGlyphAt(pass, glyph, rubyFont, saturateToInt32(x), y, colour);
        }
      }
    }
    if (current) {
      r.extraBytes = saturateToInt32(int64_t{r.extraBytes} + static_cast<int64_t>(ruby.size()) + 1);
    } else {
      // Older versions raise progress to at least bytePos minus the base's bytes, and take the
      // base's bytes off extraBytes.
      if (pass.drawing) r.progress = std::max(r.progress, static_cast<double>(r.bytePos - baseBytes));
      r.extraBytes -= baseBytes;
    }
  }
  r.fontSize = baseSize;
  r.colourIndex = baseColour;
  pass.glyphCount += 1;
  if (!pass.drawing) updateLineMetrics(r, pass.lineMax);
}

// True when the graph would lie wholly off screen, judged from its pen position and its size
// scaled by sx and sy, with a margin of two tiles; rotated text is never culled.
bool culled(const TextPass& pass, int32_t w, int32_t h) {
  if (pass.angle != 0.0) return false;
  const TextRenderer& r = pass.r;
  const int32_t scale = std::max(1, screenScale);
  const double y = r.originY + std::trunc((double(r.penY) - h + pass.lineMax) * pass.sy);
  const double x = r.originX + std::trunc(r.penX * pass.sx);
  return !(y < double(screenHeight / scale) * scale && y > -(std::trunc(h * pass.sy) + 2.0 * tileSize) * scale &&
           x > -(std::trunc(w * pass.sx) + 2.0 * tileSize) * scale && x < double(screenWidth / scale) * scale);
}

// Unrotated, the box is laid out from pen, unit and line height, or, at sizeFactor 200, from u and
// the screen scale. Rotated, the pen point is drawn at scale × iconPercent.
void drawPlacedGraph(const TextPass& pass, int32_t graph, int32_t w, int32_t h) {
  const TextRenderer& r = pass.r;
  const double ax = alignmentOffset(pass);
  const int64_t penX = r.penX, penY = r.penY, lineMax = pass.lineMax, unit = r.unit, u = std::max(1, pass.u);
  const int64_t scale = std::max(1, screenScale);
  const bool half = pass.sizeFactor == 200;
  if (pass.angle == 0.0) {
    if (!half) {
      const int x1 = saturateDoubleToInt(std::trunc(penX * pass.sx) + ax + r.originX);
      const int y1 = saturateDoubleToInt(std::trunc((penY + lineMax - h) * pass.sy) + r.originY);
      const int x2 = saturateDoubleToInt(std::trunc((penX + unit * w / 2) * pass.sx) + ax + r.originX);
      const int y2 = saturateDoubleToInt(((unit - 2) * h / 2 + penY + lineMax) * pass.sy + r.originY);
      textKit.drawGraphStretched(x1, y1, x2, y2, graph);
    } else {
      const int x1 = saturateDoubleToInt(penX * pass.sx + ax + r.originX);
      const int y1 = saturateDoubleToInt((((lineMax - 2 * h / u) * u) / 2 + penY) * pass.sy + r.originY);
      const int x2 = saturateDoubleToInt((penX + w * u / scale) * pass.sx + ax + r.originX);
      const int y2 = saturateDoubleToInt((u * lineMax / 2 + penY) * pass.sy + r.originY);
      textKit.drawGraphStretched(x1, y1, x2, y2, graph);
    }
    return;
  }
  const double px = ax + penX * pass.sx;
  const double py = (half ? ((lineMax - 2 * h / u) * u) / 2 + penY : penY + lineMax - h) * pass.sy;
  const double cs = std::cos(pass.angle), sn = std::sin(pass.angle);
  const double rate = scale * pass.iconPercent / 100.0;
  // The pen point (px, py) is rotated by pass.angle about the text origin.
  textKit.drawGraphRotated(saturateDoubleToInt(r.originX + px * cs - py * sn), saturateDoubleToInt(r.originY + px * sn + py * cs), rate * pass.sx,
                           rate * pass.sy, pass.angle, graph);
}

// The steps icons and images share: draw, advance, record.
void placeGraph(TextPass& pass, int32_t graph, int32_t w, int32_t h, bool sharp) {
  TextRenderer& r = pass.r;
  // A sharp graph turns the draw filter off while it is drawn; afterwards the filter is set to 0
  // again when nearestAfterSharp is 1, otherwise to the game's filter byte.
  if (pass.drawing && sharp) textKit.setDrawFilter(0);
  pass.lineMax = std::max(pass.lineMax, h);
  if (pass.drawing && !culled(pass, w, h)) drawPlacedGraph(pass, graph, w, h);
  int64_t width = w;
  // Integer division: at screen scale 1 the advance width doubles, at 2 it stays, and at 3 or more
  // it becomes 0.
  if (pass.sizeFactor == 200) width = (2 / std::max(1, screenScale)) * width;
  r.penX = saturateToInt32(r.penX + (int64_t{r.unit} * width) / 2 - (int64_t{r.unit} * pass.letterSpacing) / 2);
  pass.glyphCount += 1;
  if (!pass.drawing) updateLineMetrics(r, pass.lineMax);
  if (pass.drawing && sharp)
    textKit.setDrawFilter(r.nearestAfterSharp == 1 ? 0 : gameBasicData.byteAt(kDrawFilterSetting));
}

// Gives the current line a raw-width slot before a graph is placed; a negative lineIndex is left
// alone.
void ensureRawWidthEntry(TextRenderer& r) {
  if (r.lineIndex >= 0 && r.lineRawWidths.size() <= static_cast<size_t>(r.lineIndex))
    r.lineRawWidths.resize(static_cast<size_t>(r.lineIndex) + 1, 0);
}

void icon(TextPass& pass, int32_t number, bool sharp) {
  ensureRawWidthEntry(pass.r);
  const IconTable& t = iconTable;
  // Out-of-range numbers and empty slots draw nothing and leave the pen where it is.
  if (number < 0 || number >= kIconCount || static_cast<size_t>(number) >= t.icons.size()) return;
  const IconSlot& slot = t.icons[static_cast<size_t>(number)];
  if (slot.handle <= 0) return;
  const int64_t width = slot.width;
  const int64_t height = slot.height;
  // Sizes are scaled by iconPercent; example: a 24×24 icon at 150 gives 36×36.
  placeGraph(pass, slot.handle, saturateToInt32(width * pass.iconPercent / 100), saturateToInt32(height * pass.iconPercent / 100), sharp);
}

void image(TextPass& pass, bool sharp) {
  TextRenderer& r = pass.r;
  ensureRawWidthEntry(r);
  // The name is read with its blocks kept and then restored; a name that failed to load once is
  // skipped from then on, with no new try.
  std::string name = readBracketText(r, true, nullptr);
  if (name.empty()) return;
  name = restoreEscapedCodes(name);
  GraphicRegistry& g = graphicRegistry;
  if (g.failedTextImages.count(name) != 0) return;
  if (!LoadGraphic(1, 1, 0, name)) {
    g.failedTextImages.insert(name);
    return;
  }
  const auto found = g.indexByName.find(name);
  if (found == g.indexByName.end()) return;
  const auto& handles = g.cellHandles[static_cast<size_t>(found->second)];
  // Only the first cell's handle is drawn; no cells, or a handle of 0 or less, draws nothing.
  const int32_t graph = handles.empty() ? -1 : handles[0];
  if (graph <= 0) return;
  int width = 0, height = 0;
  kitGetGraphSize(graph, &width, &height);
  placeGraph(pass, graph, saturateToInt32(int64_t{width} * pass.iconPercent / 100),
             saturateToInt32(int64_t{height} * pass.iconPercent / 100), sharp);
}

// The pen codes; old games count them as glyphs for the line-feed rule.
void afterPenMove(TextPass& pass, uint8_t kind) {
  // Versions up to 202 count a pen move as a glyph.
  if (pass.version <= 202 && !(kind == kBlockPenY && pass.version >= 220)) pass.glyphCount += 1;
  if (!pass.drawing) updateLineMetrics(pass.r, pass.lineMax);
}

}  // namespace

// Handles one display-code block. bytePos moves past the block first; a block of unexpected size
// only adds its value bytes to extraBytes. Otherwise the value is decoded and applied to the
// renderer or the pass, and ruby and image codes read further text and return before the
// extraBytes step.
void handleDisplayCode(TextPass& pass, size_t at, size_t blockSize) {
  TextRenderer& r = pass.r;
  const std::string_view text = r.workText;
  // The kind is the block's third byte, and the bytes after the first three are its value bytes.
  const auto kind = static_cast<uint8_t>(text[at + 2]);
  const auto valueBytes = static_cast<int32_t>(blockSize - 3);
  r.bytePos = static_cast<int32_t>(at + blockSize);
  if (blockSize != madeBlockSize(kind)) {
    r.extraBytes += valueBytes;
    return;
  }
  const int32_t v = decodeEmbeddedBlock(text, at)->argument;
  bool counted = false;
  switch (kind) {
    case kBlockColor:
      // Limited above by the count of System Database type 12, less one; there is no lower bound.
      r.colourIndex = std::min(v, getDatabaseDataCount(systemDatabase, 12) - 1);
      break;
    case kBlockFontSize:
      r.fontSize = clampFontSize(v);
      pass.lineMax = std::max(pass.lineMax, r.fontSize);
      break;
    case kBlockLineHeight: pass.lineMax = v; break;
    case kBlockOutlineOn: r.edgeSize = 1; break;
    case kBlockOutlineOff: r.edgeSize = 0; break;
    case kBlockLetterSpacing: pass.letterSpacing = v; break;
    case kBlockRuby: rubyGroup(pass); return;
    case kBlockInstantOff: pass.instant = false; break;
    case kBlockSpeed:
      if (pass.drawing) {
        // 0 and 65535 take the default speed in systemValue11, and the speed is at least 1; the
        // code counts as a glyph whether or not the pass draws.
        const int32_t speed = v == 0 || v == 65535 ? systemState.systemValue11 : v;
        r.displaySpeed = std::max(speed, 1);
      }
      pass.glyphCount += 1;
      break;
    case kBlockShortWait:
      // A wait is recorded only when bytePos is past the last one, so drawing the same text again
      // does not wait again; a timed wait lasts 16 frames.
      if (pass.drawing && r.bytePos > r.timedWaitPos) {
        r.timedWaitPos = r.bytePos + 1;
        r.timedWaitFrames = 16;
      }
      break;
    case kBlockKeyWait:
      if (pass.drawing && r.bytePos > r.keyWaitPos) {
        r.keyWaitPos = r.bytePos;
        r.keyWaitPending = true;
      }
      break;
    case kBlockAutoClose:
      if (pass.drawing) r.autoCloseRequested = true;
      break;
    case kBlockFontSlot:
      // The value byte is read signed, so a wrapped-around slot number is
      // taken as slot 0.
      r.fontSlot = std::clamp(static_cast<int8_t>(text[at + 3]) - 14, 0, 3);
      break;
    case kBlockLineSpacing:
      pass.lineSpacingOverridden = true;
      pass.lineSpacingOverride = v;
      break;
    case kBlockAlignLeft: pass.alignment = 0; break;
    case kBlockAlignCenter: pass.alignment = 1; break;
    case kBlockAlignRight: pass.alignment = 2; break;
    case kBlockIcon:
    case kBlockIconSharp:
      // Icons do not add their value bytes to extraBytes.
      counted = true;
      icon(pass, v, kind == kBlockIconSharp);
      break;
    case kBlockImage:
    case kBlockImageSharp: image(pass, kind == kBlockImageSharp); return;
    case kBlockPenMoveX:
      r.penX = saturateToInt32(int64_t{r.penX} + penUnits(pass, v));
      afterPenMove(pass, kind);
      break;
    case kBlockPenMoveY:
      r.penY = saturateToInt32(int64_t{r.penY} + penUnits(pass, v));
      afterPenMove(pass, kind);
      break;
    case kBlockPenX:
      r.penX = penUnits(pass, v);
      afterPenMove(pass, kind);
      break;
    case kBlockPenY:
      r.penY = penUnits(pass, v);
      // From version 220 on, an absolute pen Y starts the line height again from 0.
      if (pass.version >= 220) pass.lineMax = 0;
      afterPenMove(pass, kind);
      break;
    case kBlockAntialiasOn: pass.smoothing = 1; break;
    case kBlockAntialiasOff: pass.smoothing = 0; break;
    case kBlockInstantOn: pass.instant = true; break;
    case kBlockOutlineColor: r.edgeColourIndex = v; break;
    case kBlockOutlineWidth: r.edgeSize = std::min(v, kMaxEdgeSize); break;
    case kBlockShadowColor: r.shadowColourIndex = v; break;
    case kBlockImageSize: pass.iconPercent = v; break;
    case kBlockLineStartX: pass.lineStartX = penUnits(pass, v); break;
    case kBlockFontSizeStep:
      r.fontSize = clampFontSize(saturateToInt32(int64_t{r.fontSize} + v));
      pass.lineMax = std::max(pass.lineMax, r.fontSize);
      break;
    // The shadow uses systemValue21, with a minimum of 1.
    case kBlockShadowOn: pass.shadow = std::max(systemState.systemValue21, 1); break;
    case kBlockShadowOff: pass.shadow = 0; break;
    default: break;
  }
  if (!counted) r.extraBytes += valueBytes;
}
