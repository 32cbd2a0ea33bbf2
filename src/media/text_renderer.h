#pragma once
// One text as it is laid out and drawn: the message window's text, a choice
// window's rows, a text picture's text. The owner writes the text and the
// position, advances the reveal every frame and calls drawText (layout pass
// first, then drawing passes). Pictures and save snapshots copy renderers,
// so the record is a plain value: every member is copied as it is, and
// making one touches nothing of the kit.
//
// Units: sizes (font size, line height) are game pixels; pen positions, the
// origin and raw widths are drawing pixels, game pixels x unit / 2. Display
// units count characters for the typewriter reveal: one per single-byte
// character, two per longer one, none for the bytes of embedded blocks.

#include <cstdint>
#include <string>
#include <vector>

struct TextRenderer {
  std::string workText;     // the text walked; a copy of shownText made at each new layout
  std::string shownText;    // written by the owner
  std::string laidOutText;  // shownText at the last layout; the owner empties it to force one
  float originX = 0;        // top-left corner of the text, drawing pixels
  float originY = 0;
  int32_t penX = 0;  // relative to the origin, drawing pixels before scaling
  int32_t penY = 0;
  int32_t lineIndex = 0;
  int32_t bytePos = 0;  // next character of workText
  int32_t colourIndex = 0;
  int32_t fontSize = 24;
  int32_t edgeSize = 0;  // outline width, 0 none, up to 9
  double displaySpeed = 240.0;  // display units per 30 ticks of 1/60 s
  double progress = 0.0;        // display units revealed
  double previousProgress = 0.0;
  bool showAllAtOnce = false;
  std::vector<int32_t> lineWidths;     // per line: largest pen x, game pixels
  std::vector<int32_t> lineTops;       // per line: pen y at its last metric update, game pixels
  std::vector<int32_t> lineHeights;    // per line: its largest size
  std::vector<int32_t> lineRawWidths;  // per line: largest pen x, drawing pixels
  int32_t fontSlot = 0;
  bool keyWaitPending = false;     // drawing stops behind keyWaitPos until the owner clears it
  bool autoCloseRequested = false;
  int32_t timedWaitPos = 0;        // drawing pauses behind it while timedWaitFrames > 0
  int32_t timedWaitFrames = 0;     // ticks left; the owner counts them down
  int32_t keyWaitPos = 0;
  int32_t maxLineWidth = 0;
  int32_t maxLineRawWidth = 0;     // reference of centred and right-aligned lines
  int32_t extraBytes = 0;          // bytes met so far that are no display units
  int32_t unit = 1;                // twice the drawing pixels per game pixel
  bool paletteDirty = true;        // rebuilt at the next drawText
  int32_t edgeColourIndex = -1;    // -1 black
  int32_t shadowColourIndex = -1;  // -1 black
  std::vector<uint32_t> palette;   // kit colours from System Database type 12
  int32_t nearestAfterSharp = 0;   // 1: a sharp image leaves the filter at nearest
  // Names what drawText last derived from the text: the walked copy, the
  // line tables a drawing pass aligns by, and the palette. drawText gives it
  // a number no renderer had before whenever one of them changes; a copy of
  // the renderer carries it with the tables it names.
  uint64_t layoutVersion = 0;
};

// Lays the text out (no drawing, angle 0, scale 1) and gives the widest line
// and the bottom of the lowest line, game pixels.
void measureText(TextRenderer& renderer, int32_t& width, int32_t& height);

// The palette colour; black for an index outside the palette.
uint32_t paletteColor(const TextRenderer& renderer, int32_t index);

// Records the pen against the current line's metrics (layout passes only).
void updateLineMetrics(TextRenderer& renderer, int32_t lineHeight);

// Lays out (drawing false) or draws the text. Angle in radians, turning
// about the origin; scales 1.0 for windows.
void drawText(TextRenderer& renderer, bool drawing, double angle, double scaleX, double scaleY);

// Asked now and then while a long text is walked, when the platform's
// attention flag is up: true when the program is closing, and the walk
// stops where it is. The game registers it at start-up; without it a walk
// runs to its end.
inline bool (*textWalkStopsForClose)() = nullptr;
