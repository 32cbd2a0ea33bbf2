#include "media/font_cache.h"

#include <algorithm>

#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "media/report_once.h"
#include "media/text_kit.h"
#include "state/screen_state.h"

FontCache fontCache;

namespace {

constexpr int kFlushAfterCreations = 100;
constexpr size_t kEmptyListLength = 500;
constexpr int kGlyphsPerFont = 170;

int32_t createFont(int slot, int size, int thickness, int type, int edge) {
  return textKit.createFont(fontCache.slotFontNames[static_cast<size_t>(slot)], size, thickness, type, edge);
}

}  // namespace

void clearFontCache() {
  // Every entry is written with a creation counted, so none counted since
  // the last flush leaves nothing to release: a load sets each font slot
  // and flushes each time, over lists of thousands of entries.
  if (fontCache.creationCount == 0) return;
  for (auto& list : fontCache.sizeLists) {
    for (int32_t font : list) {
      if (font > 0) textKit.releaseFont(font);
    }
    // A list keeps its length: a flush inside getFontHandle is followed by
    // a write at the size asked for, which may lie past the first length.
    if (list.size() < kEmptyListLength) {
      list.assign(kEmptyListLength, 0);
    } else {
      std::fill(list.begin(), list.end(), 0);
    }
  }
  fontCache.creationCount = 0;
}

int32_t getFontHandle(int slot, int64_t size, int thickness, int edgeSize, int smoothing) {
  slot = std::clamp(slot, 0, kTextFontSlots - 1);
  edgeSize = std::clamp(edgeSize, 0, kMaxEdgeSize);
  const auto pixels = static_cast<int>(std::clamp<int64_t>(size, 1, kMaxFontPixels));

  int plainType = fontCache.plainFontType, edgedType = fontCache.edgedFontType;
  int list = fontCache.smoothingIndex;
  if (smoothing == 0) {
    plainType = 0, edgedType = 1, list = 0;
  } else if (smoothing == 1) {
    plainType = 34, edgedType = 35, list = 1;
  }
  list = std::clamp(list, 0, 1);

  if (fontCache.creationCount > kFlushAfterCreations) clearFontCache();

  std::vector<int32_t>& fonts = fontCache.sizeLists[static_cast<size_t>(slot * 20 + edgeSize * 2 + list)];
  if (fonts.size() <= static_cast<size_t>(pixels)) fonts.resize(static_cast<size_t>(pixels) + 1, 0);
  int32_t& entry = fonts[static_cast<size_t>(pixels)];
  if (entry != 0) return entry;

  textKit.setFontCacheSize(kGlyphsPerFont);
  const int type = edgeSize == 0 ? plainType : edgedType;
  int32_t font = createFont(slot, pixels, thickness, type, edgeSize);
  if (font <= 0) {
    // The kit may only be out of room for fonts: make room and try again.
    clearFontCache();
    font = createFont(slot, pixels, thickness, type, edgeSize);
  }
  if (font <= 0) {
    std::string& face = fontCache.slotFontNames[static_cast<size_t>(slot)];
    if (firstReportOf("font:" + face)) reportError(true, face, "This font was not generable.", "");
    face = fontCache.defaultFontName;
    font = createFont(slot, pixels, thickness, type, edgeSize);
  }
  // The flush above emptied the lists, so the entry is found anew.
  fontCache.sizeLists[static_cast<size_t>(slot * 20 + edgeSize * 2 + list)][static_cast<size_t>(pixels)] = font;
  fontCache.creationCount += 1;
  return font;
}

int clampFontSize(int32_t size) {
  const int scale = screenScale;
  const int version = gameDataVersion();
  // A platform id below 2 stands for the old systems whose fonts drew some
  // sizes badly; those sizes are moved to a neighbour.
  const bool remap = screenState.osVersion.platformId < 2;
  int s = size;
  if (scale >= 2) {
    if (version < 220) s = std::min(s, 80);
    s = std::max(s, 2);
    if (remap) {
      switch (s) {
        case 4: s = 3; break;
        case 5: s = 6; break;
        case 9: s = 8; break;
        case 11: s = 10; break;
        case 13: s = 12; break;
        default: break;
      }
    }
    return std::min(s, 128 / scale);
  }
  int floor = 4;
  if (version < 220) {
    s = std::min(s, 128);
    floor = 7;
  }
  s = std::max(s, floor);
  if (remap) {
    switch (s) {
      case 8: s = 7; break;
      case 10: case 11: s = 9; break;
      case 13: s = 12; break;
      case 18: s = 17; break;
      case 22: s = 21; break;
      case 26: s = 25; break;
      default: break;
    }
  }
  return std::min(s, 128);
}
