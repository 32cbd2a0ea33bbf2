/*
 * Draws the debug data overlay over the whole screen: a translucent black box, a header of counts,
 * then sections stacked down the left for the running parallel common events, the main
 * interpreter's call chain, the loaded picture images and the loaded sounds. Each stacked section
 * returns the y it ended on, and the next starts below it. The sprite column at x 320 and the
 * picture-number band from y 300 have fixed places, so long lists can overlap them. The blend mode
 * ends at 0, 255; the default font settings made here are not restored.
 */
#include "app/debug_overlay.h"

#include <string>

#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/translate.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/parallel_common_events.h"
#include "media/graphic_registry.h"
#include "media/sound_manager.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_list.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/primitives.h"
#include "platform/text_format.h"
#include "state/screen_state.h"
#include "world/map_scene.h"

namespace {

// Pixels between rows of text in every section.
constexpr int32_t kRow = 12;
const uint32_t kWhite = kitMakeColor(255, 255, 255);
const uint32_t kHeader = kitMakeColor(255, 120, 120);

// System Database sound items (types 1 to 3) that have a sound loaded.
int32_t loadedSoundCount() {
  int32_t count = 0;
  for (int kind = 0; kind < 3; ++kind)
    for (const auto& [item, handle] : soundManager.itemHandles[static_cast<size_t>(kind)])
      if (handle != 0) ++count;
  return count;
}

int32_t drawParallelCommons() {
  // The entries start at x 120 on the same row as this header.
  kitDrawFormattedText(0, 22, kHeader, "%s", std::string(translateUtf8(u"[実行中並列コモン]")));
  int32_t x = 120, y = 22;
  for (const ParallelCommonEntry& entry : mapState.parallelCommons) {
    if (!entry.interpreters.empty()) {
      // The entry is the common event's number and its first interpreter's line; entries with no
      // interpreters take no room.
      kitDrawFormattedText(x, y, kWhite, "%d(%d),", entry.commonEvent, entry.interpreters.front().line);
      x += 60;
    }
    // Wraps to x 0 on the next row once x passes screenWidth - 50; the y of the last row is
    // returned.
    if (x > screenWidth - 50) {
      x = 0;
      y += kRow;
    }
  }
  return y;
}

std::string callChainItem(const EventInterpreter& in) {
  const bool hasEvent = in.mapEventId != -1, hasCommon = in.commonEventIndex != -1;
  const int32_t line = in.children.empty() ? in.line : in.line - 1;
  return kitFormatPrintf(translateUtf8(u"<%s%s%s%s %d行>"),
                         fmt::make_printf_args(std::string(hasEvent ? "Ev" : ""),
                                               hasEvent ? std::to_string(in.mapEventId) : std::string(),
                                               std::string(hasCommon ? translateUtf8(u" ｺﾓﾝ") : ""),
                                               hasCommon ? std::to_string(in.commonEventIndex) : std::string(), line));
}

int32_t drawRunningEvents(int32_t y) {
  y += 15;
  kitDrawFormattedText(0, y, kHeader, "%s", std::string(translateUtf8(u"[実行中イベント]")));
  // With no command list, only the header is drawn and the header's y is returned.
  if (!mainInterpreter.commandList) return y;
  std::string row;
  int items = 0;
  int x = 120;
  // Follows only the first child at each level, down from the main interpreter. Every fourth item
  // draws the row; the first row starts at x 120 beside the header, and later rows start at x 10.
  for (const EventInterpreter* in = &mainInterpreter; in; in = in->children.empty() ? nullptr : &in->children.front()) {
    if (!row.empty()) row += " -> ";
    row += callChainItem(*in);
    if (++items % 4 == 0) {
      kitDrawFormattedText(x, y, kWhite, "%s", row);
      x = 10;
      y += kRow;
      row.clear();
    }
  }
  // The unfinished last row is drawn at the current y, which is returned.
  kitDrawFormattedText(x, y, kWhite, "%s", row);
  return y;
}

int32_t drawLoadedPictures(int32_t y) {
  y += 22;
  kitDrawFormattedText(0, y, kHeader, "%s", std::string(translateUtf8(u"[読込ピクチャ]")));
  y += kRow;
  for (const std::string& name : pictureImageCache.imageName) {
    kitDrawFormattedText(0, y, kWhite, "%s", name);
    y += kRow;
  }
  return y;
}

void drawLoadedSounds(int32_t y) {
  y += kRow;
  kitDrawFormattedText(0, y, kHeader, "%s", std::string(translateUtf8(u"[読込サウンド]")));
  y += kRow;
  for (int kind = 0; kind < 3; ++kind) {
    const int32_t firstTemporary = screenState.tempSoundSlotBase[static_cast<size_t>(kind)];
    for (const auto& [item, handle] : soundManager.itemHandles[static_cast<size_t>(kind)]) {
      // Items at or above tempSoundSlotBase, negative items and zero handles are left out; the
      // rest are named from the System Database, type kind + 1.
      if (handle == 0 || item < 0 || item >= firstTemporary) continue;
      kitDrawFormattedText(0, y, kWhite, "%s", getDatabaseString(systemDatabase, kind + 1, item, 0));
      y += kRow;
    }
  }
  // Sounds loaded from files follow, for two kinds, listed by file name.
  for (int kind = 0; kind < 2; ++kind)
    for (const auto& [name, handle] : fileSoundHandles(kind)) {
      kitDrawFormattedText(0, y, kWhite, "%s", name);
      y += kRow;
    }
}

void drawSprites() {
  kitDrawFormattedText(320, 62, kHeader, "%s", std::string(translateUtf8(u"[読込スプライト]")));
  int32_t y = 76;
  // Listed from y 76 downwards in the registry's order, with no wrap.
  for (const auto& [name, index] : graphicRegistry.indexByName) {
    kitDrawFormattedText(320, y, kWhite, "%s", name);
    y += kRow;
  }
}

void drawPictureNumbers() {
  // A darker band (blend 120) runs from y 300 to the bottom, under the numbers.
  kitSetBlendMode(1, 120);
  kitDrawBox(0, 300, screenWidth, screenHeight, kitMakeColor(0, 0, 0), 1);
  kitSetBlendMode(0, 255);
  const auto& pictures = pictureList.pictures;
  const auto positions = overlayPictureNumberPositions(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i)
    kitDrawFormattedText(positions[i].first, positions[i].second, kWhite, "%d,", pictures[i].number);
}

}  // namespace

std::vector<std::pair<int32_t, int32_t>> overlayPictureNumberPositions(size_t count) {
  std::vector<std::pair<int32_t, int32_t>> positions;
  // Numbers are placed 60 pixels apart from (0, 322), and the wrap test comes after each one is
  // placed. So the first row holds indices 0 to 10 (index 10 at x 600), and each later row holds
  // 10: index 11 starts at (0, 334).
  int32_t x = 0, y = 322;
  for (size_t i = 0; i < count; ++i) {
    positions.emplace_back(x, y);
    x += 60;
    if (i >= 1 && i % 10 == 0) {
      x = 0;
      y += kRow;
    }
  }
  return positions;
}

void drawDebugOverlay() {
  // Full brightness first, so a tint left by earlier drawing does not colour the overlay.
  kitSetDrawBrightness(255, 255, 255);
  kitSetBlendMode(1, 180);
  kitDrawBox(0, 0, screenWidth, screenHeight, kitMakeColor(0, 0, 0), 1);
  kitSetBlendMode(0, 255);
  kitSetDefaultFontName(translateUtf8(u"Meiryo"), -1);
  kitSetDefaultFontSize(11);
  kitSetDefaultFontType(2);
  kitSetDefaultFontThickness(5);

  // The header counts the pictures, the rows of cached picture images, the platform's graphs and
  // the loaded sounds.
  kitDrawFormattedText(0, 0, kHeader,
                       translateUtf8(u"[デバッグデータ]\u3000\u3000[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]"),
                       static_cast<int32_t>(pictureList.pictures.size()),
                       static_cast<int32_t>(pictureImageCache.rowCount()), kitGetGraphCount(), loadedSoundCount());
  int32_t y = drawParallelCommons();
  y = drawRunningEvents(y);
  y = drawLoadedPictures(y);
  drawLoadedSounds(y);
  drawSprites();
  drawPictureNumbers();
}
