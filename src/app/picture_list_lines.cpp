/*
 * Builds the three text lines the picture list shows for one picture, plus the list's page
 * arithmetic. Each shown value is the one in effect this frame, taken between the picture's start
 * and target by valueInEffect from its remaining and total frames. A picture with isFree shows its
 * four corners in place of position, anchor and size.
 */
#include "app/picture_list_lines.h"

#include <algorithm>
#include <cmath>

#include "app/utf8_cut.h"
#include "core/embedded_blocks.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture.h"

namespace {

// Byte limit for a text picture's shown text, cut with cutUtf8 so the first line stays short.
constexpr size_t kShownNameBytes = 150;

// Anchor numbers 0 to 6 get a name; any other number leaves the brackets empty.
std::string anchorName(int anchor) {
  switch (anchor) {
    case 0: return translateUtf8(u"左上");
    case 1: return translateUtf8(u"中心");
    case 2: return translateUtf8(u"左下");
    case 3: return translateUtf8(u"右上");
    case 4: return translateUtf8(u"右下");
    case 5: return translateUtf8(u"中央上");
    case 6: return translateUtf8(u"中央下");
    default: return "";
  }
}

// This overload truncates the in-effect double toward zero for the integer list.
int32_t now(const Picture& p, double target, double start) {
  return static_cast<int32_t>(valueInEffect(target, start, p.remainingFrames, p.totalFrames));
}
int32_t now(const Picture& p, int32_t target, int32_t start) {
  return valueInEffect(target, start, p.remainingFrames, p.totalFrames);
}

// "<label>" and the shown name of the picture's source.
void sourceOf(const Picture& p, std::string& label, std::string& name) {
  if (p.isText) {
    label = translateUtf8(u"文字列:");
    name = cutUtf8(restoreEscapedCodes(toPlainText(p.textRenderer.shownText)), kShownNameBytes);
  } else if (p.isWindow) {
    label = translateUtf8(u"ウィンドウ:");
    name = p.sourceName;
  } else {
    label = translateUtf8(u"ファイル:");
    name = p.sourceName;
  }
}

std::string originText(int32_t map, int32_t event, int32_t common, int32_t line, const char* eventLabel) {
  const bool hasEvent = event != -1, hasCommon = common != -1, hasLine = line != -1;
  auto number = [](int32_t n) { return std::to_string(n); };
  return formatMessage("%s%s%s%s%s%s%s%s%s", std::string(hasEvent ? " Map" : ""), hasEvent ? number(map) : "",
                       std::string(hasEvent ? eventLabel : ""), hasEvent ? number(event) : "",
                       hasCommon ? translateUtf8(u" コモン") : "", hasCommon ? number(common) : "",
                       std::string(hasLine ? " / " : ""), hasLine ? number(line) : "",
                       hasLine ? translateUtf8(u"行 ") : "");
}

}  // namespace

PictureListLines pictureListLines(const Picture& p) {
  PictureListLines lines;
  std::string label, name;
  sourceOf(p, label, name);
  const int32_t zoomX = now(p, p.targetZoomX, p.startZoomX);
  const int32_t zoomY = now(p, p.targetZoomY, p.startZoomY);
  if (p.isFree) {
    int32_t x[4], y[4];
    for (size_t i = 0; i < 4; ++i) {
      x[i] = now(p, p.targetCornerX[i], p.startCornerX[i]);
      y[i] = now(p, p.targetCornerY[i], p.startCornerY[i]);
    }
    lines.first = formatMessage(translateUtf8(u"■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"),
                                p.number, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3],
                                translateUtf8(u"自由変形:"), name);
  } else {
    int32_t width = p.cellWidth > 0 ? p.cellWidth : p.imageWidth;
    int32_t height = p.cellHeight > 0 ? p.cellHeight : p.imageHeight;
    // Only windows scale the shown size by the zoom in effect, in int64 so size times percent
    // cannot overflow; e.g. width 200 at zoom 150 shows 300.
    if (p.isWindow) {
      width = static_cast<int32_t>(int64_t{width} * zoomX / 100);
      height = static_cast<int32_t>(int64_t{height} * zoomY / 100);
    }
    lines.first = formatMessage(translateUtf8(u"■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"), p.number,
                                now(p, p.targetX, p.startX), now(p, p.targetY, p.startY), anchorName(p.anchor), width,
                                height, label, name);
  }
  // The delay shown is the first entry of the first queue, 0 when either is empty.
  const int32_t delay = p.delayQueue.empty() || p.delayQueue.front().empty() ? 0 : p.delayQueue.front().front();
  lines.second = formatMessage(
      translateUtf8(u"\u3000不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
      now(p, p.targetOpacity, p.startOpacity), now(p, p.targetAngle, p.startAngle), zoomX, zoomY,
      std::max(0, p.remainingFrames), delay);
  lines.third = formatMessage(translateUtf8(u"\u3000最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】"),
                              originText(p.showOriginMap, p.showOriginEvent, p.showOriginCommon, p.showOriginLine, " Ev"),
                              originText(p.moveOriginMap, p.moveOriginEvent, p.moveOriginCommon, p.moveOriginLine,
                                         " MapEv"));
  return lines;
}

int32_t pictureListLineHeight(int32_t tileSize, int32_t screenScale) {
  return tileSize == 16 && screenScale == 1 ? 9 : 10;
}

int32_t picturesPerPage(int32_t screenHeight, int32_t lineHeight) {
  // A screen too low for one picture still lists one per page rather than
  // dividing by zero.
  return std::max(1, (screenHeight - 2 * lineHeight - 28) / (4 * lineHeight));
}

// E.g. 25 pictures at 10 per page give (25-1)/10 = 2; perPage must be positive, as picturesPerPage
// makes it.
int32_t lastPictureListPage(int32_t count, int32_t perPage) { return count <= 0 ? 0 : (count - 1) / perPage; }

// The first number counts through the end of this page, capped at the total: with 25 pictures at
// 10 per page, page 0 shows 10 / 25 and page 2 shows 25 / 25.
std::string pictureListFooter(int32_t page, int32_t perPage, int32_t count) {
  return formatMessage(translateUtf8(u"■■■■  %d / %d ■■■■"), std::min((page + 1) * perPage, count), count);
}
