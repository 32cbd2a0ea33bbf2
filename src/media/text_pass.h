#pragma once
// One walk of drawText over a text: the state that lives for one call, and
// the steps that the character walk and the display codes share. Internal
// to the text renderer.

#include <cstdint>
#include <string_view>

#include "media/text_renderer.h"

struct TextPass {
  TextRenderer& r;
  bool drawing = false;
  double angle = 0.0;
  double sx = 1.0, sy = 1.0;  // drawing scales, the resolution factor included

  // Settings read once per call.
  int32_t version = 0;
  int32_t thickness = 5;
  int32_t letterSpacingSetting = 0;
  int32_t lineSpacingSetting = 6;
  int32_t tileSizeSetting = 32;
  int32_t sizeFactor = 100;
  bool hardwarePath = true;  // fonts are checked before each glyph is drawn

  // Pass state.
  int32_t lineMax = 0;  // largest size on the current line
  int32_t letterSpacing = 0;
  int32_t smoothing = 1;
  bool lineSpacingOverridden = false;
  int32_t lineSpacingOverride = 0;
  bool instant = false;
  int32_t u = 2;  // vertical unit
  int32_t alignment = 0;  // 0 left, 1 centre, 2 right
  int32_t glyphCount = 0;
  int32_t shadow = 0;  // shadow offset, drawing pixels
  int32_t iconPercent = 100;
  int32_t lineStartX = 0;
  // The last font the kit said could draw. Handles are never reused, so the
  // answer holds for the rest of the pass.
  int32_t usableFont = 0;

  explicit TextPass(TextRenderer& renderer) : r(renderer) {}
};

// The font the current glyph settings draw with.
int32_t currentFont(TextPass& pass);
// The raw width the layout recorded for the current line; 0 when none.
int32_t recordedLineWidth(const TextPass& pass);
// The horizontal offset of the current line by its alignment.
int32_t alignmentOffset(const TextPass& pass);

// Draws a glyph (or a run of them) with its shadow, plainly, scaled or
// turned, at a position relative to the origin: x the pen, y the top, both
// unscaled; the line's alignment offset is added.
void drawGlyphAt(TextPass& pass, std::string_view glyph, int32_t font, int32_t x, int32_t y, uint32_t colour);

// Handles the embedded block whose 0x01 is at `at`; on entry the walk has
// stepped over the header (bytePos = at + 3, extraBytes raised by 3). Moves
// bytePos past the block and whatever text belongs to it.
void handleDisplayCode(TextPass& pass, size_t at, size_t blockSize);

// The glyph steps for one character (the walk's own, or a backslash marker).
void drawGlyphStep(TextPass& pass, std::string_view glyph);
