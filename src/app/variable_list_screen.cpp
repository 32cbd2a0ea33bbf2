/*
 * Shows the test-play variable list page by page. The content is collected once, laid out into
 * pages, and each page is drawn with its scroll bar; between pages it waits for decide or a click.
 * While the last column still lies beyond the current offset, the offset moves right and all pages
 * are shown again. On repeated rounds the first page is drawn over the kept background instead of
 * the darkened live screen. variableListOffset is shared by every drawing call and outlives each
 * opening.
 */
#include "app/variable_list_screen.h"

#include <algorithm>

#include "app/debug_screen_style.h"
#include "app/variable_list_layout.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "i18n/translate.h"
#include "interpreter/event_interpreter.h"
#include "platform/draw_state.h"
#include "platform/primitives.h"
#include "platform/text_format.h"
#include "state/input_state.h"

// Subtracted from every text x and from the header's x; only showVariableListScreen with
// resetOffset sets it back to 0.
int32_t variableListOffset = 0;

namespace {

void drawVariableListScrollBar(int32_t shownBefore, int32_t shown, int32_t total) {
  const int32_t width = screenWidth - 10;
  kitDrawBox(5, screenHeight - 10, screenWidth - 5, screenHeight, kitMakeColor(225, 225, 255), 0);
  // A total of 0 or below leaves only the empty track, which also keeps the divisions below from
  // dividing by zero.
  if (total <= 0) return;
  // The fill runs from width*shownBefore/total to width*shown/total, in 64 bits so the products
  // cannot overflow; with screenWidth 640, so width 630, and total 300, entries 100 to 200 fill x
  // 215 to 425.
  const int32_t from = 5 + static_cast<int32_t>(int64_t{width} * shownBefore / total);
  const int32_t to = 5 + static_cast<int32_t>(int64_t{width} * shown / total);
  kitDrawBox(from, screenHeight - 10, to, screenHeight, kitMakeColor(125, 125, 255), 1);
}

// Until decide or a click, or decide held for more than 30 polls. False
// once the window has closed.
bool waitForNextPage() {
  HoldCounter hold;
  kitFlipScreen();
  while (debugScreenPoll()) {
    if (inputState.decidePushed || inputState.mouseLeftPushed) return true;
    if (hold.update(inputState.decideHeld || inputState.mouseLeftHeld, 30)) return true;
  }
  return false;
}

void drawHeader() {
  kitDrawFormattedText(-variableListOffset, 0, kitMakeColor(255, 255, 255),
                       translateUtf8(u"Ev%d CommonEv%d %d行"), mainInterpreter.mapEventId,
                       mainInterpreter.commonEventIndex, mainInterpreter.line);
}

// Draws every page with the current offset; false once the window closed.
bool showPages(const DebugScreenBackground& background, const VariableListContent& content, bool overLiveScreen) {
  const VariableListLayout layout = layoutVariableList(content, screenWidth, screenHeight, screenScale);
  for (size_t p = 0; p < layout.pages.size(); ++p) {
    drawVariableListPage(background, layout.pages[p], content.total, p == 0 && overLiveScreen, p == 0);
    if (!waitForNextPage()) return false;
  }
  // Another round runs while the offset is at most lastColumnX minus screenHeight. The new offset
  // is the smaller of six tiles past the last column and one page past the old offset; with
  // pageWidth 320, offset 0, lastColumnX 900 and tileSize*screenScale 16, this is min(996, 320) =
  // 320.
  if (variableListOffset <= layout.lastColumnX - screenHeight) {
    variableListOffset = std::min(layout.lastColumnX + 6 * tileSize * screenScale, layout.pageWidth + variableListOffset);
    // Passing false makes the repeated first page draw over the kept background rather than the
    // live screen.
    return showPages(background, content, false);
  }
  return true;
}

}  // namespace

void drawVariableListPage(const DebugScreenBackground& background, const VariableListPage& page, int32_t total,
                          bool overLiveScreen, bool withHeader) {
  // Every later page starts from the kept screen again, so no text of the
  // page before shows through.
  if (overLiveScreen) darkenDebugScreen();
  else background.draw();
  if (withHeader) drawHeader();
  const uint32_t headerColour = kitMakeColor(255, 255, 111), white = kitMakeColor(255, 255, 255);
  for (const VariableListText& text : page.texts)
    kitDrawFormattedText(text.x - variableListOffset, text.y, text.header ? headerColour : white, "%s", text.text);
  drawVariableListScrollBar(page.shownBefore, page.shown, total);
}

void showVariableListScreen(bool resetOffset) {
  if (!testPlay) return;
  if (resetOffset) variableListOffset = 0;
  const DebugScreenBackground background;
  applyDebugScreenFont();
  // The result of showPages is dropped, so the game font is restored whether the pages ran out or
  // the window closed.
  showPages(background, collectVariableList(), true);
  restoreGameFontSize();
}
