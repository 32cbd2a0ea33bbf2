#pragma once
// The fonts texts are drawn with. A font is fixed in face, size, thickness,
// edge and anti-aliasing, while a text may change size and edge from one
// character to the next, so fonts are made on demand and kept, one per
// combination, until the cache is flushed.
//
// A flush releases only the fonts this cache made. Fonts made elsewhere
// (the string-input box, debug displays, the kit's default font) survive
// it, so their owners never find a dead handle after a load or a change of
// font slot.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Font slots 0-3 are chosen by texts; slot 4 is only the face of the
// string-input box and never draws from the size lists.
inline constexpr int kTextFontSlots = 4;
inline constexpr int kFontSlots = 5;
inline constexpr int kMaxEdgeSize = 9;
// Pixel sizes beyond what the kit renders are taken as its largest.
inline constexpr int kMaxFontPixels = 512;

struct FontCache {
  // Handles by pixel size; list = slot x 20 + edge x 2 + smoothing. An
  // entry of 0 is not made yet; a failure value (below 0) stays until the
  // next flush, so a face that cannot be made is not tried every glyph.
  std::array<std::vector<int32_t>, 100> sizeLists;
  int32_t plainFontType = 34;   // kit font type for edge 0 under the game's smoothing
  int32_t edgedFontType = 35;   // for edges 1 and above
  int32_t creationCount = 0;    // fonts made since the last flush
  std::array<int32_t, 4> slotCharsets{7, 7, 7, 7};
  int32_t smoothingIndex = 1;   // the game's smoothing: 1 anti-aliased, 0 plain
  std::string defaultFontName;
  std::vector<std::string> slotFontNames = std::vector<std::string>(kTextFontSlots);
  int32_t sizeFactor = 100;     // 200: text drawn at half resolution
  int32_t textCodePage = 65001;
};

extern FontCache fontCache;

// Chooses the default face by the game's code page and sets up the slots,
// the font types and the kit's default font; flushes the cache. Start-up,
// every title/reset pass and a loaded game call it.
void selectDefaultFont();

// The font for a combination, made when missing. Smoothing 0 plain, 1
// anti-aliased, anything else the game's own. The size is clamped to
// 1..kMaxFontPixels, the slot to 0..3 and the edge to 0..9 before they
// index the lists (the ruby size comes straight from a system variable).
// A face that cannot be made is reported once and its slot falls back to
// the default face.
int32_t getFontHandle(int slot, int64_t size, int thickness, int edgeSize, int smoothing);

// Releases every font of the cache and empties it.
void clearFontCache();

// Records a face request for slot 0-4 in the system state and applies it;
// a face that is not available leaves the slot with the game's own face.
// Flushes the cache. Always true.
bool setFontSlot(int32_t slot, const std::string& faceName);

// The size actually drawn for a requested font size (game pixels).
int clampFontSize(int32_t size);
