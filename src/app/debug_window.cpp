#include "app/debug_window.h"

#include <algorithm>
#include <vector>

#include "core/embedded_blocks.h"
#include "core/globals.h"
#include "core/text_encoding.h"
#include "app/error_report_screen.h"
#include "interpreter/debug_log.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/primitives.h"
#include "platform/side_window.h"
#include "platform/text_draw.h"
#include "platform/window.h"

uint8_t debugLogChanged = 0;

namespace {

struct DebugWindowState {
  bool open = false;
  int32_t font = -1;
  bool saving = false;
  std::string shownText;  // UTF-8, as the box holds it
  DebugLogScroll scroll;
};
DebugWindowState debugWindow;

// The dialog's layout in pixels: the log box above (debug_log_scroll.h),
// the key hint and the save button below it.
constexpr int kButtonLeft = 140, kButtonTop = 448, kButtonRight = 196, kButtonBottom = 474;
// Its texts are the program's own and stay untranslated.
constexpr char kCaption[] = "デバッグウィンドウ";
constexpr char kKeyHint[] = " F3:デバッグウィンドウ切換";
constexpr char kSaveButton[] = "ログ保存";

// Code pages whose characters take one or two bytes.
bool gameCodePageIsDoubleByte() {
  const int codePage = codePageOfLocale(gameLocaleName());
  return codePage == 0 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

void releaseFont() {
  if (debugWindow.font != -1) kitReleaseHandle(debugWindow.font);
  debugWindow.font = -1;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back() += c;
  }
  return lines;
}

// A title/reset pass deletes every graph of the kit, so the window's graph
// lives only for one drawing; the font is made again when it is gone.
bool ensureFont() {
  if (debugWindow.font == -1 || kitIsFontValid(debugWindow.font) == 0) debugWindow.font = kitCreateFont("", 12, 3, 2);
  return debugWindow.font != -1;
}

// A bar's arrow button: a raised square with a dark triangle pointing
// (dx, dy).
void drawDebugArrowButton(int x, int y, int dx, int dy) {
  const int size = kDebugScrollBarSize;
  kitDrawBox(x, y, x + size, y + size, kitMakeColor(225, 225, 225), 1);
  kitDrawBox(x, y, x + size, y + size, kitMakeColor(190, 190, 190), 0);
  const int cx = x + size / 2, cy = y + size / 2;
  const uint32_t dark = kitMakeColor(80, 80, 80);
  if (dy != 0)
    kitDrawTriangle(cx - 4, cy - 2 * dy, cx + 4, cy - 2 * dy, cx, cy + 2 * dy, dark, 1);
  else
    kitDrawTriangle(cx - 2 * dx, cy - 4, cx - 2 * dx, cy + 4, cx + 2 * dx, cy, dark, 1);
}

void drawDebugScrollBars(const DebugLogScroll& scroll) {
  const int size = kDebugScrollBarSize;
  const int barLeft = kDebugLogBoxWidth - size, barTop = kDebugLogBoxHeight - size;
  const uint32_t track = kitMakeColor(240, 240, 240);
  const uint32_t thumbColour = kitMakeColor(192, 192, 192);
  kitDrawBox(barLeft, 0, kDebugLogBoxWidth, kDebugLogBoxHeight, track, 1);
  kitDrawBox(0, barTop, kDebugLogBoxWidth, kDebugLogBoxHeight, track, 1);
  drawDebugArrowButton(barLeft, 0, 0, -1);
  drawDebugArrowButton(barLeft, barTop - size, 0, 1);
  drawDebugArrowButton(0, barTop, -1, 0);
  drawDebugArrowButton(barLeft - size, barTop, 1, 0);
  const DebugScrollThumb v = debugVerticalThumb(scroll);
  kitDrawBox(barLeft + 2, size + v.start, kDebugLogBoxWidth - 2, size + v.start + v.length, thumbColour, 1);
  const DebugScrollThumb h = debugHorizontalThumb(scroll);
  kitDrawBox(size + h.start, barTop + 2, size + h.start + h.length, kDebugLogBoxHeight - 2, thumbColour, 1);
}

int widestLine(const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, kitGetTextWidth(line, -1, debugWindow.font, 0));
  return widest;
}

// Draws the log into a graph of its own and shows it; the graph goes
// again at once.
void drawWindowContents() {
  if (!kitIsSideWindowOpen()) return;
  const int32_t graph = kitMakeDrawableGraph(kDebugWindowWidth, kDebugWindowHeight, 0);
  if (graph == -1) return;
  if (drawDebugWindowPage(graph, debugWindow.shownText, debugWindow.scroll)) kitShowGraphInSideWindow(graph);
  kitReleaseHandle(graph);
}

void redrawWhenMoved(const DebugLogScroll& before) {
  const DebugLogScroll& now = debugWindow.scroll;
  if (now.topLine != before.topLine || now.left != before.left) drawWindowContents();
}

void onCloseBox() { closeDebugWindow(); }

void pressSaveButton(int x, int y) {
  if (x < kButtonLeft || x >= kButtonRight || y < kButtonTop || y >= kButtonBottom) return;
  // The report the save shows pumps messages; a second click meanwhile
  // must not save again inside the first.
  if (debugWindow.saving) return;
  debugWindow.saving = true;
  const int alwaysRun = kitGetAlwaysRun();
  kitSetAlwaysRun(1);
  saveDebugLog();
  kitSetAlwaysRun(alwaysRun);
  debugWindow.saving = false;
}

}  // namespace

std::string debugLogTail(const std::string& log, size_t maxBytes, bool doubleByte) {
  size_t start = log.size() > maxBytes ? log.size() - maxBytes : 0;
  if (start > 0 && doubleByte) {
    // No lead or trail byte of a two-byte code page is below 0x40, so such
    // a byte and the byte after it always start a character.
    auto high = [&](size_t i) { return static_cast<unsigned char>(log[i]) >= 0x40; };
    size_t p = start;
    while (p < log.size() && high(p) && high(p - 1)) ++p;
    if (p < log.size()) start = p;
  }
  std::string tail = log.substr(start);
  tail.resize(std::min(tail.size(), tail.find('\0')));
  return escapeBackslashes(tail);
}

KitDisplayBounds placeDebugWindow(const KitDisplayBounds& main, const KitDisplayBounds& display) {
  KitDisplayBounds placed{main.x + main.width + 2, main.y, kDebugWindowWidth, kDebugWindowHeight};
  const int right = display.x + display.width;
  const int bottom = display.y + display.height;
  placed.x = std::max(display.x, std::min(placed.x, right - kDebugWindowWidth));
  placed.y = std::max(display.y, std::min(placed.y, bottom - kDebugWindowHeight));
  return placed;
}

bool drawDebugWindowPage(int32_t graph, const std::string& utf8Tail) {
  if (!ensureFont()) return false;
  DebugLogScroll atEnd;
  const std::vector<std::string> lines = splitLines(utf8Tail);
  setDebugLogText(atEnd, static_cast<int>(lines.size()), widestLine(lines));
  return drawDebugWindowPage(graph, utf8Tail, atEnd);
}

bool drawDebugWindowPage(int32_t graph, const std::string& utf8Tail, const DebugLogScroll& scroll) {
  if (!ensureFont()) return false;
  const KitDrawState saved = kitDrawState();
  if (kitSetDrawTarget(graph) != 0) return false;
  kitSetBlendMode(0, 255);
  kitSetDrawBrightness(255, 255, 255);
  kitDrawBox(0, 0, kDebugWindowWidth, kDebugWindowHeight, kitMakeColor(240, 240, 240), 1);
  kitDrawBox(0, 0, kDebugLogBoxWidth, kDebugLogBoxHeight, kitMakeColor(255, 255, 255), 1);
  const std::vector<std::string> lines = splitLines(utf8Tail);
  const uint32_t black = kitMakeColor(0, 0, 0);
  // One line more than fits in full: the bar covers what passes its edge,
  // as it covers the ends of lines longer than the box.
  const size_t first = static_cast<size_t>(std::max(0, scroll.topLine));
  for (size_t i = first; i < lines.size() && i <= first + kDebugVisibleLines; ++i)
    kitDrawTextWithFont(kDebugTextLeft - scroll.left, kDebugTextTop + static_cast<int>(i - first) * kDebugLineHeight,
                        lines[i], black, debugWindow.font);
  drawDebugScrollBars(scroll);
  kitDrawBox(0, 0, kDebugLogBoxWidth, kDebugLogBoxHeight, kitMakeColor(160, 160, 160), 0);
  kitDrawTextWithFont(0, kButtonTop + 6, kKeyHint, black, debugWindow.font);
  kitDrawBox(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, kitMakeColor(225, 225, 225), 1);
  kitDrawBox(kButtonLeft, kButtonTop, kButtonRight, kButtonBottom, kitMakeColor(112, 112, 112), 0);
  kitDrawTextWithFont(kButtonLeft + 4, kButtonTop + 6, kSaveButton, black, debugWindow.font);
  kitSetDrawTarget(saved.target);
  kitSetBlendMode(saved.blendMode, saved.blendParam);
  kitSetDrawBrightness(saved.red, saved.green, saved.blue);
  return true;
}

bool isDebugWindowOpen() { return debugWindow.open; }

const DebugLogScroll& debugWindowScroll() { return debugWindow.scroll; }

void debugWindowPress(int x, int y) {
  const DebugLogScroll before = debugWindow.scroll;
  if (pressDebugLogBars(debugWindow.scroll, x, y)) redrawWhenMoved(before);
  else pressSaveButton(x, y);
}

void debugWindowDrag(int x, int y) {
  const DebugLogScroll before = debugWindow.scroll;
  dragDebugLogBars(debugWindow.scroll, x, y);
  redrawWhenMoved(before);
}

void debugWindowRelease(int, int) { releaseDebugLogBars(debugWindow.scroll); }

void debugWindowWheel(int dx, int dy) {
  const DebugLogScroll before = debugWindow.scroll;
  wheelDebugLog(debugWindow.scroll, dx, dy);
  redrawWhenMoved(before);
}

void openDebugWindow() {
  closeDebugWindow();
  KitDisplayBounds main{}, display{};
  if (kitGetMainWindowRect(&main) == 0 && kitGetMainWindowDisplayBounds(&display) == 0) {
    const KitDisplayBounds at = placeDebugWindow(main, display);
    KitSideWindowHandlers handlers;
    handlers.closeRequested = onCloseBox;
    handlers.clicked = debugWindowPress;
    handlers.released = debugWindowRelease;
    handlers.dragged = debugWindowDrag;
    handlers.wheel = debugWindowWheel;
    kitOpenSideWindow(kCaption, at.x, at.y, at.width, at.height, handlers);
  }
  emptyDebugLog();
  debugLogChanged = 1;
  debugWindow.open = true;
  debugWindow.shownText.clear();
  debugWindow.scroll = DebugLogScroll{};
}

void closeDebugWindow() {
  debugWindow.open = false;
  kitCloseSideWindow();
  releaseFont();
}

void refreshDebugWindow() {
  // The box keeps its text and scrolling without a display too.
  if (debugWindow.open) {
    const std::string tail = debugLogTail(debugLog, kDebugLogTailBytes, gameCodePageIsDoubleByte());
    debugWindow.shownText = codePageToUtf8(tail, nullptr, gameLocaleName());
    const std::vector<std::string> lines = splitLines(debugWindow.shownText);
    const int widest = ensureFont() ? widestLine(lines) : 0;
    setDebugLogText(debugWindow.scroll, static_cast<int>(lines.size()), widest);
    drawWindowContents();
  }
  debugLogChanged = 0;
}
