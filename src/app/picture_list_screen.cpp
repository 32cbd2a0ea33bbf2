/*
 * Runs the test play picture list: the pictures to list are gathered once on opening, the line
 * height and pictures per page come from the screen, and the remembered page is clamped to the
 * list. Each poll's input goes to decidePictureListAction, which keeps its hold counters in
 * PictureListHolds between polls, and each page change redraws the whole page. Leaving stores the
 * page (or 0) in pictureListPage and restores the game's font size.
 */
#include "app/picture_list_screen.h"

#include <algorithm>
#include <vector>

#include "app/debug_screen_style.h"
#include "app/picture_list_lines.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "pictures/picture_list.h"
#include "pictures/picture_properties.h"
#include "platform/draw_state.h"
#include "platform/primitives.h"
#include "platform/text_format.h"
#include "state/input_state.h"

// Outlives each opening; showPictureListScreen clamps it to the current list before use.
int32_t pictureListPage = 0;

namespace {

constexpr int kHoldRepeat = 12;

struct ListGeometry {
  int32_t lineHeight = 10;
  int32_t perPage = 1;
};

// Blending of the miniature and the bar, then off.
void drawTranslucentBox(int x1, int y1, int x2, int y2, uint32_t colour, int alpha) {
  kitSetBlendMode(1, alpha);
  kitDrawBox(x1, y1, x2, y2, colour, 1);
  kitSetBlendMode(0, 255);
}

void drawMiniature(const Picture& picture, int32_t y) {
  const int32_t x0 = screenWidth > 800 ? 630 : 500;
  // The box keeps the screen's aspect at a height of 30: 640×480 gives 640*30/480+2 = 42; a zero
  // height gives only the 2-pixel border.
  const int32_t boxWidth = screenHeight > 0 ? screenWidth * 30 / screenHeight + 2 : 2;
  kitDrawBox(x0, y - 1, x0 + boxWidth, y - 1 + 32, kitMakeColor(155, 155, 155), 0);
  // Drawn coordinates are divided by the screen height over 30, over the scale (at least 1), so
  // the screen maps onto the 30-pixel box; the 1e-9 floor keeps a zero height from dividing by
  // zero.
  const double divisor = std::max(1e-9, static_cast<double>(screenHeight) / 30 / std::max(1, screenScale));
  const int left = x0 + 1 + static_cast<int>(picture.drawnLeft / divisor);
  const int top = y + static_cast<int>(picture.drawnTop / divisor);
  const int right = x0 + 1 + static_cast<int>(picture.drawnRight / divisor);
  const int bottom = y + static_cast<int>(picture.drawnBottom / divisor);
  drawTranslucentBox(left, top, right, bottom, kitMakeColor(205, 105, 105), 120);
  kitDrawBox(left, top, right, bottom, kitMakeColor(255, 105, 105), 0);
}

// The fill spans from the page's first shown picture to its end as fractions of the count, taken
// as at least 1; widths from 641 to 799 draw no bar.
void drawPictureListScrollBar(int32_t end, int32_t shown, int32_t count) {
  const int64_t n = std::max(1, count);
  const uint32_t outline = kitMakeColor(225, 225, 255), fill = kitMakeColor(125, 125, 255);
  kitSetBlendMode(1, 190);
  if (screenWidth <= 640) {
    kitDrawBox(620, 5, 636, 475, outline, 0);
    kitDrawBox(620, static_cast<int>(5 + 470 * (end - shown) / n), 636, static_cast<int>(5 + 470 * end / n), fill, 1);
  } else if (screenWidth >= 800) {
    const int64_t h = screenHeight - 10;
    kitDrawBox(780, 5, 796, screenHeight - 5, outline, 0);
    kitDrawBox(780, static_cast<int>(5 + h * (end - shown) / n), 796, static_cast<int>(5 + h * end / n), fill, 1);
  }
  kitSetBlendMode(0, 255);
}

// Draws one page of the listed pictures.
void drawPage(const DebugScreenBackground& background, const std::vector<const Picture*>& listed,
              const ListGeometry& g, int32_t page) {
  background.draw();
  const int32_t count = static_cast<int32_t>(listed.size());
  kitDrawFormattedText(0, 0, kitMakeColor(255, 255, 111), "%s",
                       std::string(translateUtf8(
                           u"■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）")));
  int32_t y = 2 * g.lineHeight;
  const int32_t first = std::min(count, g.perPage * page);
  int32_t end = first;
  const uint32_t white = kitMakeColor(255, 255, 255), grey = kitMakeColor(220, 220, 220);
  // Drawing also stops once y comes within 28 pixels of the bottom, and `end` counts only the
  // pictures actually drawn, for the bar.
  for (int32_t i = first; i < count && y < screenHeight - 28; ++i, ++end) {
    const Picture& picture = *listed[static_cast<size_t>(i)];
    const PictureListLines lines = pictureListLines(picture);
    kitDrawFormattedText(0, y, white, "%s", lines.first);
    drawMiniature(picture, y);
    y += g.lineHeight;
    kitDrawFormattedText(0, y, grey, "%s", lines.second);
    y += g.lineHeight;
    kitDrawFormattedText(0, y, grey, "%s", lines.third);
    y += g.lineHeight;
    kitDrawLine(0, y + 4, std::min(screenWidth - 30, 770), y + 4, kitMakeColor(127, 127, 255));
    y += g.lineHeight;
  }
  kitDrawFormattedText(0, y, kitMakeColor(255, 255, 111), "%s", pictureListFooter(page, g.perPage, count));
  drawPictureListScrollBar(end, end - first, count);
  kitFlipScreen();
}

}  // namespace

PictureListAction decidePictureListAction(const InputState& in, PictureListHolds& holds, int32_t count,
                                          int32_t page, int32_t perPage) {
  const bool forwardHeld = in.decideHeld || in.mouseLeftHeld || in.direction4 == 2;
  holds.forward = forwardHeld ? holds.forward + 1 : 0;
  holds.backward = in.direction4 == 8 ? holds.backward + 1 : 0;
  const bool down = in.direction4Pushed == 2 || in.wheel <= -1 || (in.direction4 == 2 && holds.forward > kHoldRepeat);
  const bool decide = in.decidePushed || in.mouseLeftPushed ||
                      ((in.decideHeld || in.mouseLeftHeld) && holds.forward > kHoldRepeat);
  // A later page must exist to move on; on the last page decide or a click alone leaves from the
  // start, while down or the wheel falls through and may still turn back or leave.
  if (down || decide) {
    if (count > (page + 1) * perPage) return PictureListAction::NextPage;
    if (decide && !down) return PictureListAction::LeaveFromStart;
  }
  // A counter is reset only on release, so once it passes 12 every further poll repeats the move.
  if (in.direction4Pushed == 8 || in.wheel >= 1 || holds.backward > kHoldRepeat) return PictureListAction::PreviousPage;
  if (in.ctrlPushed || in.cancelHeld || in.mouseRightHeld) return PictureListAction::LeaveHere;
  return PictureListAction::Stay;
}

void showPictureListScreen() {
  if (!testPlay) return;
  // Shift or the middle button on opening lists only the pictures under
  // the mouse where it was then.
  const bool onlyUnderMouse = inputState.shiftHeld || inputState.mouseMiddleHeld;
  std::vector<const Picture*> listed;
  for (Picture& picture : pictureList.pictures)
    if (!onlyUnderMouse || getPictureProperty(picture, 8) == 1) listed.push_back(&picture);

  ListGeometry g;
  g.lineHeight = pictureListLineHeight(tileSize, screenScale);
  g.perPage = picturesPerPage(screenHeight, g.lineHeight);
  const int32_t count = static_cast<int32_t>(listed.size());
  // Clamped to this list's last page, then to at least 0, so a list that shrank since the last
  // opening opens on its last page.
  int32_t page = std::min(pictureListPage, lastPictureListPage(count, g.perPage));
  page = std::max(0, page);

  const DebugScreenBackground background;
  applyDebugScreenFont();
  drawPage(background, listed, g, page);
  PictureListHolds holds;
  // Stay skips the redraw, so a page is drawn only on opening and after it changes.
  while (debugScreenPoll()) {
    switch (decidePictureListAction(inputState, holds, count, page, g.perPage)) {
      case PictureListAction::Stay: continue;
      case PictureListAction::NextPage: ++page; break;
      case PictureListAction::PreviousPage: page = std::max(0, page - 1); break;
      case PictureListAction::LeaveFromStart: pictureListPage = 0; restoreGameFontSize(); return;
      case PictureListAction::LeaveHere: pictureListPage = page; restoreGameFontSize(); return;
    }
    drawPage(background, listed, g, page);
  }
  // Reached when debugScreenPoll ends the loop; the page is then not stored.
  restoreGameFontSize();
}
