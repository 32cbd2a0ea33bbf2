// drawText: the walk over a processed text. A layout pass measures every
// line; a drawing pass draws the revealed part, aligning each line by the
// widths the layout pass recorded. Display codes are text_display_codes.cpp.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <functional>

#include "core/number_helpers.h"
#include "core/number_helpers.h"
#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/game_ini_settings.h"
#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "media/control_codes.h"
#include "media/font_cache.h"
#include "media/report_once.h"
#include "media/text_kit.h"
#include "media/text_pass.h"
#include "platform/attention.h"
#include "platform/draw_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// The first two are indexes into gameBasicData's bytes. kPaletteType is the System Database type
// whose rows become palette colours.
constexpr int kLetterSpacingSetting = 10;
constexpr int kLineSpacingSetting = 11;
constexpr int kPaletteType = 12;
// Progress of a text shown at once: beyond any text a window holds.
constexpr double kProgressReachAll = 1000000.0;

// One counter is shared by every renderer, so no two layouts anywhere get the same version.
// Relaxed ordering is enough because only uniqueness matters.
std::atomic<uint64_t> layoutVersionsGiven{0};

void giveNewLayoutVersion(TextRenderer& r) {
  // fetch_add returns the old value, so the first version handed out is 1. That leaves 0 for a
  // renderer that was never laid out.
  r.layoutVersion = layoutVersionsGiven.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Clears everything derived from the previous text before a new one is walked. It gives a new
// version, empties the line tables, restarts the reveal (or jumps it to the end for showAllAtOnce)
// and clears every wait.
void startNewLayout(TextRenderer& r) {
  giveNewLayoutVersion(r);
  r.laidOutText = r.shownText;
  r.lineWidths.clear();
  r.lineTops.clear();
  r.lineHeights.clear();
  // Widths of a previous text must not align the lines of this one.
  r.lineRawWidths.clear();
  r.maxLineWidth = 0;
  r.maxLineRawWidth = 0;
  if (r.showAllAtOnce) {
    r.progress = kProgressReachAll;
  } else {
    r.progress = 0;
    r.previousProgress = 0;
  }
  r.workText = r.shownText;
  r.timedWaitPos = r.timedWaitFrames = r.keyWaitPos = r.extraBytes = 0;
  r.keyWaitPending = r.autoCloseRequested = false;
  // The first frame must not reveal text past the first speed code.
  const size_t speedHeader = r.workText.find(std::string_view("\x01\x06\x0C", 3));
  if (speedHeader != std::string::npos) {
    const double frames = std::max(1, frameUnit);
    // Caps the speed so the first frame cannot reveal past the speed header. With the header at
    // byte 10 and a frameUnit of 2, the cap is 11 * 30 / 2 = 165 units, and it never goes below 1.
    r.displaySpeed = std::max(1.0, std::min(r.displaySpeed, static_cast<double>(speedHeader + 1) * 30.0 / frames));
  }
}

// Builds one colour per row of kPaletteType from the row's first three fields, with negative
// values raised to 0. The version is bumped because layoutVersion also names the palette.
void rebuildPalette(TextRenderer& r) {
  r.paletteDirty = false;
  giveNewLayoutVersion(r);
  r.palette.clear();
  const int32_t count = getDatabaseDataCount(systemDatabase, kPaletteType);
  // Fields a game's palette type lacks read as 0 rather than reporting: the
  // palette is rebuilt for every new text picture.
  const int32_t fields = count > 0 ? getDatabaseFieldCount(systemDatabase, kPaletteType) : 0;
  // A count of 0 or less leaves the palette empty, so every index then resolves to black through
  // paletteColor.
  for (int32_t i = 0; i < count; ++i) {
    int channel[3] = {0, 0, 0};
    for (int f = 0; f < 3 && f < fields; ++f) channel[f] = std::max(0, getDatabaseInt(systemDatabase, kPaletteType, i, f));
    r.palette.push_back(kitMakeColor(channel[0], channel[1], channel[2]));
  }
}

// Returns the pen, line, colours, font slot, edge and size to their defaults for a new pass. It
// also derives the units from screenScale. At screenScale 2, a sizeFactor of 100 gives unit 4 and
// 200 gives unit 2; in the second case the 2x moves into sx and sy.
void resetForPass(TextPass& pass) {
  TextRenderer& r = pass.r;
  const int32_t scale = std::max(1, screenScale);
  r.bytePos = 0;
  r.colourIndex = 0;
  r.fontSlot = 0;
  r.edgeSize = 0;
  r.fontSize = clampFontSize(systemState.defaultFontSize);
  r.edgeColourIndex = r.shadowColourIndex = -1;
  r.penX = r.penY = r.lineIndex = 0;
  r.extraBytes = 0;
  r.unit = pass.sizeFactor == 200 ? scale : 2 * scale;

  // The vertical unit is a fixed 2 in old text mode and 2 * scale otherwise. Like unit, it is
  // halved when sizeFactor is 200.
  const int32_t vertical = screenState.oldTextMode != 0 ? 2 : 2 * scale;
  pass.u = pass.sizeFactor == 200 ? vertical / 2 : vertical;
  pass.smoothing = fontCache.smoothingIndex;
  pass.shadow = systemState.systemValue21;
  getFontHandle(0, r.fontSize, pass.thickness, 0, -1);
}

// Returns the pen to lineStartX and moves it down by the tallest size on the line, then adds line
// spacing if the finished line has a recorded height. For example, unit 4 and lineMax 24 move the
// pen down 48.
void lineFeed(TextPass& pass) {
  TextRenderer& r = pass.r;
  r.penX = pass.lineStartX;
  // Data versions up to 202 move down only once some glyph has been met in this pass. Later
  // versions treat an empty line as one of the current font size.
  if (pass.version > 202 || pass.glyphCount > 0) {
    if (pass.lineMax == 0 && pass.version > 202) pass.lineMax = r.fontSize;
    r.penY = saturateToInt32(int64_t{r.penY} + int64_t{r.unit} * pass.lineMax / 2);
  }
  if (r.lineIndex >= 0 && static_cast<size_t>(r.lineIndex) < r.lineHeights.size() &&
      r.lineHeights[static_cast<size_t>(r.lineIndex)] != 0) {
    // Spacing is scaled by the tile size, capped at 32. For example, setting 6, tile 16 and unit 4
    // give (6 * 16) / 32 * 4 / 2 = 6. An override of 6 gives (4 * 6) / 2 * 16 / 32 = 6.
    const int64_t c = std::min(pass.tileSizeSetting, 32);
    const int64_t spacing = pass.lineSpacingOverridden
                                ? (int64_t{r.unit} * pass.lineSpacingOverride) / 2 * c / 32
                                : (int64_t{pass.lineSpacingSetting} * c) / 32 * r.unit / 2;
    r.penY = saturateToInt32(r.penY + spacing);
  }
  r.lineIndex += 1;
  // The next line's height starts at the current size, so it never falls below the size in force
  // where the line began.
  pass.lineMax = r.fontSize;
  const auto line = static_cast<size_t>(r.lineIndex);
  if (r.lineHeights.size() <= line) r.lineHeights.resize(line + 1, 0);
  // The drawing pass only grows the table, which keeps lookups by lineIndex in range. Only the
  // layout pass writes heights.
  if (!pass.drawing) r.lineHeights[line] = saturateToInt32(int64_t{r.unit} * r.fontSize / 2);
}

// A glyph of the walk. False when it was neither drawn nor may advance.
bool drawWalkGlyph(TextPass& pass, std::string_view glyph, int32_t font) {
  TextRenderer& r = pass.r;
  // Pushes a glyph that is smaller than the line's tallest down to the line's foot. For example,
  // size 16 on a line of 24 with u 4 moves down (24 - 16) * 4 / 2 = 16.
  const int32_t dy = saturateToInt32(int64_t{r.penY} + (int64_t{pass.lineMax} - r.fontSize) * pass.u / 2);
  if (pass.angle == 0.0) {
    const int32_t ax = alignmentOffset(pass);
    const int32_t scale = std::max(1, screenScale);
    const double y = r.originY + std::trunc((double(r.penY) - r.fontSize + pass.lineMax) * pass.sy);
    const double x = r.originX + ax + std::trunc(r.penX * pass.sx);
    // Unturned glyphs entirely off screen are skipped but still advance the pen. The margin of one
    // font size plus two tiles above and to the left keeps partly visible glyphs drawn.
    const bool inside = y < double(screenHeight / scale) * scale &&
                        y > -(std::trunc(r.fontSize * pass.sy) + 2.0 * tileSize) * scale &&
                        x > -(std::trunc(r.fontSize * pass.sx) + 2.0 * tileSize) * scale &&
                        x < double(screenWidth / scale) * scale;
    if (!inside) return true;
  }
  // The kit is asked only when the font differs from the last one it accepted. The cause key joins
  // slot name, size and edge size, so firstReportOf sees one cause per combination. A refused
  // glyph is neither drawn nor advanced.
  if (pass.hardwarePath && font != pass.usableFont && !textKit.fontUsable(font)) {
    const std::string cause = "cache:" + fontCache.slotFontNames[static_cast<size_t>(std::clamp(r.fontSlot, 0, 3))] +
                              "/" + std::to_string(r.fontSize) + "/" + std::to_string(r.edgeSize);
    if (firstReportOf(cause)) {
      const std::string line = formatMessage(
          translateUtf8(u"次の文字がキャッシュできませんでした。サイズを小さくしてください =>\u3000文字「%s」 フォントサイズ %d"),
          std::string(glyph).c_str(), r.fontSize);
      reportError(true, line, "", "");
    }
    return false;
  }
  // Later glyphs in this font skip the fontUsable query.
  pass.usableFont = font;
  drawGlyphAt(pass, glyph, font, r.penX, dy, paletteColor(r, r.colourIndex));
  return true;
}

}  // namespace

int32_t currentFont(TextPass& pass) {
  const TextRenderer& r = pass.r;
  // The kit size is in drawing pixels: size 24 with unit 4 asks for 48.
  return getFontHandle(r.fontSlot, int64_t{r.unit} * r.fontSize / 2, pass.thickness, r.edgeSize, pass.smoothing);
}

int32_t recordedLineWidth(const TextPass& pass) {
  const TextRenderer& r = pass.r;
  if (r.lineIndex < 0 || static_cast<size_t>(r.lineIndex) >= r.lineRawWidths.size()) return 0;
  return r.lineRawWidths[static_cast<size_t>(r.lineIndex)];
}

int32_t alignmentOffset(const TextPass& pass) {
  const double spare = double(pass.r.maxLineRawWidth) - recordedLineWidth(pass);
  return saturateDoubleToInt(std::trunc(spare * pass.alignment * pass.sx * 0.5));
}

// Draws the shadow first, offset by pass.shadow on both axes with its edge in the shadow colour,
// then the glyph over it. The three paths are integer positions, fractional scaled positions, and
// a rotation of the scaled offset about the origin.
void drawGlyphAt(TextPass& pass, std::string_view glyph, int32_t font, int32_t x, int32_t y, uint32_t colour) {
  TextRenderer& r = pass.r;
  const uint32_t edge = paletteColor(r, r.edgeColourIndex);
  const uint32_t shadowColour = paletteColor(r, r.shadowColourIndex);
  const int32_t d = pass.shadow;
  const double ax = alignmentOffset(pass);
  int result = 0;
  if (pass.angle == 0.0 && pass.sx == 1.0 && pass.sy == 1.0) {
    const double left = r.originX + ax + x, top = r.originY + double(y);
    if (d != 0) textKit.drawText(saturateDoubleToInt(left + d), saturateDoubleToInt(top + d), glyph, shadowColour, font, shadowColour);
    textKit.drawText(saturateDoubleToInt(left), saturateDoubleToInt(top), glyph, colour, font, edge);
    return;
  }
  if (pass.angle == 0.0) {
    const double left = r.originX + ax + x * pass.sx, top = y * pass.sy + r.originY;
    if (d != 0) textKit.drawTextScaled(left + d, top + d, pass.sx, pass.sy, glyph, shadowColour, font, shadowColour);
    result = textKit.drawTextScaled(left, top, pass.sx, pass.sy, glyph, colour, font, edge);
  } else {
    const double px = ax + x * pass.sx, py = y * pass.sy;
    const double cs = std::cos(pass.angle), sn = std::sin(pass.angle);
    // Rotates the point (px, py) about the origin. For example, at angle pi/2 the point (10, 0)
    // lands 10 below the origin. The shadow offset is added after rotation, so it stays down and
    // to the right on screen at any angle.
    const double left = std::trunc(r.originX + px * cs - py * sn), top = std::trunc(r.originY + px * sn + py * cs);
    if (d != 0)
      textKit.drawTextRotated(saturateDoubleToInt(left + d), saturateDoubleToInt(top + d), pass.sx, pass.sy, pass.angle, shadowColour, font,
                              shadowColour, glyph);
    result = textKit.drawTextRotated(saturateDoubleToInt(left), saturateDoubleToInt(top), pass.sx, pass.sy, pass.angle, colour, font, edge, glyph);
  }
  if (result == -1) {
    // The key combines a hash of the whole text with the glyph, so each failing glyph of each text
    // forms its own cause.
    const std::string cause = "draw:" + std::to_string(std::hash<std::string>{}(r.shownText)) + ":" + std::string(glyph);
    if (firstReportOf(cause)) reportError(true, "Can't Draw Message.", r.shownText, std::string(glyph));
  }
}

// The advance is the kit width, minus half a unit per letterSpacing and a quarter unit per column
// per letterSpacingSetting, plus 2 for an outlined space. Glyphs of 2 or more bytes count as 2
// columns. For example, unit 4, width 48 and setting 2 on a 3-byte character give 48 - (2 * 4 * 2)
// / 4 = 44.
void drawGlyphStep(TextPass& pass, std::string_view glyph) {
  TextRenderer& r = pass.r;
  pass.lineMax = std::max(pass.lineMax, r.fontSize);
  const int32_t font = currentFont(pass);
  pass.glyphCount += 1;
  // A refused glyph returns before the advance, though it has already been counted in glyphCount.
  if (pass.drawing && !drawWalkGlyph(pass, glyph, font)) return;
  const int64_t extra = r.edgeSize != 0 && glyph == " " ? 2 : 0;
  const int64_t columns = std::min<int64_t>(static_cast<int64_t>(glyph.size()), 2);
  const int64_t width = textKit.textWidth(glyph, font);
  r.penX = saturateToInt32(r.penX + width - (int64_t{r.unit} * pass.letterSpacing) / 2 -
                      (columns * r.unit * pass.letterSpacingSetting) / 4 + extra);
  // Metrics are recorded after the advance, so a line's width includes its last glyph.
  if (!pass.drawing) updateLineMetrics(r, pass.lineMax);
}

void drawText(TextRenderer& renderer, bool drawing, double angle, double scaleX, double scaleY) {
  TextRenderer& r = renderer;
  if (r.shownText.empty()) return;
  // An empty workText, as on a renderer never walked, also forces a new layout.
  const bool newLayout = r.laidOutText != r.shownText || r.workText.empty();
  if (newLayout) startNewLayout(r);
  // A layout pass over the same text measures again under the settings of
  // the moment; the line tables it leaves different are a new layout.
  const bool relayout = !drawing && !newLayout;
  std::vector<int32_t> rawWidthsBefore, heightsBefore;
  if (relayout) {
    rawWidthsBefore = r.lineRawWidths;
    heightsBefore = r.lineHeights;
  }

  TextPass pass(r);
  pass.drawing = drawing;
  pass.version = gameDataVersion();
  // The angle is honoured only for data version 230 and later.
  pass.angle = pass.version >= 230 ? angle : 0.0;
  pass.sizeFactor = fontCache.sizeFactor == 200 ? 200 : 100;
  // sizeFactor is 100 or 200, so the integer division makes k exactly 1 or 2.
  const double k = pass.sizeFactor / 100;
  pass.sx = k * scaleX;
  pass.sy = k * scaleY;
  pass.thickness = systemState.systemValue125;
  pass.letterSpacingSetting = gameBasicData.byteAt(kLetterSpacingSetting);
  pass.lineSpacingSetting = gameBasicData.byteAt(kLineSpacingSetting);
  pass.tileSizeSetting = gameBasicData.tileSizeSetting();
  pass.hardwarePath = gameIniSettings.softModeFlag == 0;
  if (r.paletteDirty) rebuildPalette(r);
  resetForPass(pass);

  const std::string_view text = r.workText;
  // The cap leaves room below INT32_MAX for the bytes that the walk adds to bytePos past the
  // length.
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX - 16));
  // A text of many megabytes takes seconds to walk; a close must not wait
  // for its end.
  constexpr uint32_t kStepsBetweenLooks = 4096;
  uint32_t steps = 0;
  while (r.bytePos < length) {
    // Looking only every 4096 steps, and only while the attention flag is up, keeps the check off
    // the common path.
    if (++steps % kStepsBetweenLooks == 0 && kitAttentionRaised() && textWalkStopsForClose && textWalkStopsForClose())
      break;
    const int32_t i = r.bytePos;
    // While frames remain, the walk stops at byte timedWaitPos - 1 and beyond.
    if (r.timedWaitFrames > 0 && r.timedWaitPos - 1 <= i) break;
    // A broken sequence counts as one byte, so it never swallows the block
    // behind it.
    const auto n = static_cast<int32_t>(utf8SequenceLength(text, static_cast<size_t>(i)));
    r.bytePos += n;
    // A character of 3 or 4 bytes counts as two display units, so its bytes beyond 2 go into
    // extraBytes; a 3-byte character adds 1.
    r.extraBytes += std::max(n - 2, 0);
    if (drawing) {
      if (pass.instant) {
        r.progress = std::max(r.progress, static_cast<double>(r.bytePos - r.extraBytes));
      } else if (r.bytePos > std::trunc(r.progress) + r.extraBytes) {
        break;
      }
    }
    if (r.keyWaitPending && r.bytePos > r.keyWaitPos) break;

    const char lead = text[static_cast<size_t>(i)];
    if (lead == kBlockStart) {
      // A 0x01 that starts no valid block is a stray byte of outside data.
      const size_t span = embeddedBlockSpan(text, static_cast<size_t>(i));
      if (span == 0) continue;
      // With the 0x01 already stepped over, these bring bytePos to at + 3 and extraBytes up by 3,
      // as handleDisplayCode expects on entry.
      r.bytePos += 2;
      r.extraBytes += 3;
      // The backslash marker becomes a literal backslash glyph rather than a display code.
      if (span == kBackslashMarker.size() && text.substr(static_cast<size_t>(i), span) == kBackslashMarker)
        drawGlyphStep(pass, "\\");
      else
        handleDisplayCode(pass, static_cast<size_t>(i), span);
    } else if (lead == '\n') {
      lineFeed(pass);
    } else if (lead != '\r') {
      drawGlyphStep(pass, text.substr(static_cast<size_t>(i), static_cast<size_t>(n)));
    }
  }
  // Tables left unchanged keep the version, so holders of it go on aligning by the same widths.
  if (relayout && (r.lineRawWidths != rawWidthsBefore || r.lineHeights != heightsBefore)) giveNewLayoutVersion(r);
}
