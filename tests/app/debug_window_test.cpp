// The debug window: the tail of the log it shows, where it goes, and its
// flags, which behave the same without a display.

#include "app/debug_window.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"

namespace {

std::vector<uint32_t> textAreaPixels(int32_t graph) {
  KitView view;
  EXPECT_TRUE(kitGraphView(graph, view));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kDebugLogBoxHeight - kDebugScrollBarSize && y < view.height; ++y)
    pixels.insert(pixels.end(), view.row(y), view.row(y) + kDebugLogBoxWidth - kDebugScrollBarSize);
  return pixels;
}

TEST(DebugWindowTest, TheTailIsTheLast2000BytesCutAtACharacter) {
  const std::string shortLog = std::string(100, 'a');
  EXPECT_EQ(debugLogTail(shortLog, kDebugLogTailBytes, true), shortLog);

  std::string log;
  for (int i = 0; log.size() < 5000; ++i) log += "line " + std::to_string(i) + "\r\n";
  log.resize(5000);
  EXPECT_EQ(debugLogTail(log, kDebugLogTailBytes, false), log.substr(3000));
  EXPECT_EQ(debugLogTail(log, kDebugLogTailBytes, true), log.substr(3000));

  // Two-byte characters (code page 932 "あ" is 0x82 0xA0): a cut between
  // the two bytes moves on to the next character start after a byte that
  // can be neither half of one.
  const std::string wide = "\x82\xA0\x82\xA0 \x82\xA0";
  EXPECT_EQ(debugLogTail(wide, 6, true), " \x82\xA0");
  EXPECT_EQ(debugLogTail(wide, 3, true), " \x82\xA0");
  EXPECT_EQ(debugLogTail(wide, 2, true), "\x82\xA0");  // already at a start
  EXPECT_EQ(debugLogTail(wide, 6, false), "\xA0\x82\xA0 \x82\xA0");
  // No safe start at all: the plain cut stays rather than showing nothing.
  EXPECT_EQ(debugLogTail("\x82\xA0\x82\xA0\x82\xA0", 3, true), "\xA0\x82\xA0");
}

TEST(DebugWindowTest, TheTailEndsAtAZeroByteAndShowsEscapedBackslashes) {
  const std::string log = std::string("before\r\nC:") + "\x01\x02\x01" + "dir" + std::string(1, '\0') + "hidden";
  EXPECT_EQ(debugLogTail(log, kDebugLogTailBytes, true), "before\r\nC:\\dir");
}

TEST(DebugWindowTest, ItGoesBesideTheGameButNeverOffItsDisplay) {
  const KitDisplayBounds display{0, 0, 1920, 1080};
  struct Case {
    KitDisplayBounds main;
    int x, y;
  } const cases[] = {
      {{100, 50, 640, 480}, 742, 50},
      // Near the right edge: 200 pixels left of it, over the game.
      {{1500, 50, 640, 480}, 1720, 50},
      // Never above or left of the display, nor below it.
      {{-700, -40, 640, 480}, 0, 0},
      {{100, 900, 640, 480}, 742, 600},
  };
  for (const Case& c : cases) {
    const KitDisplayBounds at = placeDebugWindow(c.main, display);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    EXPECT_EQ(at.width, kDebugWindowWidth);
    EXPECT_EQ(at.height, kDebugWindowHeight);
  }
  // A second display to the right of the first.
  const KitDisplayBounds right = placeDebugWindow({2500, 100, 640, 480}, {1920, 0, 1280, 1024});
  EXPECT_EQ(right.x, 1920 + 1280 - kDebugWindowWidth);
}

TEST(DebugWindowTest, OpeningEmptiesTheLogAndRefreshingClearsTheChange) {
  const std::string saved = debugLog;
  debugLog = "old text";
  debugLogChanged = 0;
  openDebugWindow();
  EXPECT_TRUE(isDebugWindowOpen());
  EXPECT_TRUE(debugLog.empty());
  EXPECT_EQ(debugLogChanged, 1);
  debugLog = "new line\r\n";
  refreshDebugWindow();
  EXPECT_EQ(debugLogChanged, 0);
  closeDebugWindow();
  EXPECT_FALSE(isDebugWindowOpen());
  debugLogChanged = 1;
  refreshDebugWindow();
  EXPECT_EQ(debugLogChanged, 0);
  debugLog = saved;
}

TEST(DebugWindowTest, TheWindowShowsTheLastLinesThatFit) {
  auto lines = [](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  };
  // The text's part of the box: the scroll bars show how much there is.
  auto draw = [](const std::string& tail) {
    const int32_t graph = kitMakeDrawableGraph(kDebugWindowWidth, kDebugWindowHeight, 0);
    EXPECT_TRUE(drawDebugWindowPage(graph, tail));
    std::vector<uint32_t> pixels = textAreaPixels(graph);
    kitReleaseHandle(graph);
    return pixels;
  };
  const int32_t target = kitGetDrawTarget();
  const std::vector<uint32_t> all = draw(lines(0, 100));
  // The early lines never show: only the last ones fit.
  EXPECT_EQ(draw(lines(60, 100)), all);
  EXPECT_NE(draw(lines(0, 99)), all);
  EXPECT_NE(draw(""), all);
  EXPECT_EQ(kitGetDrawTarget(), target);
}

// The log box scrolls: new text shows its last line, the wheel, the arrows,
// the tracks and a dragged thumb move it, and a long line is reached
// sideways.
TEST(DebugWindowTest, TheLogBoxFollowsTheNewestLineAndItsBarsAndWheelMoveIt) {
  const std::string saved = debugLog;
  openDebugWindow();
  for (int i = 0; i < 100; ++i) debugLog += "line " + std::to_string(i) + "\r\n";
  refreshDebugWindow();
  const DebugLogScroll& scroll = debugWindowScroll();
  // 100 lines and the empty one after the last line end.
  ASSERT_EQ(scroll.lineCount, 101);
  const int bottom = 101 - kDebugVisibleLines;
  EXPECT_EQ(scroll.topLine, bottom);

  const int barX = kDebugLogBoxWidth - kDebugScrollBarSize / 2;
  const int trackTop = kDebugScrollBarSize;
  struct Step {
    const char* what;
    void (*act)();
    int topLine;
  } const steps[] = {
      {"a wheel notch up", [] { debugWindowWheel(0, 1); }, bottom - kDebugWheelLines},
      {"a notch down", [] { debugWindowWheel(0, -1); }, bottom},
      {"past the end", [] { debugWindowWheel(0, -5); }, bottom},
      {"the up arrow", [] { debugWindowPress(kDebugLogBoxWidth - 3, 3); }, bottom - 1},
      {"the down arrow",
       [] { debugWindowPress(kDebugLogBoxWidth - 3, kDebugLogBoxHeight - kDebugScrollBarSize - 3); }, bottom},
      {"the track above the thumb", [] { debugWindowPress(kDebugLogBoxWidth - 3, kDebugScrollBarSize + 2); },
       bottom - kDebugVisibleLines},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    debugWindowRelease(0, 0);
    step.act();
    EXPECT_EQ(debugWindowScroll().topLine, step.topLine);
  }

  // The thumb taken at its middle and dragged to the top and to the end.
  const DebugScrollThumb thumb = debugVerticalThumb(scroll);
  const int grabY = trackTop + thumb.start + thumb.length / 2;
  debugWindowPress(barX, grabY);
  EXPECT_EQ(scroll.drag, DebugScrollDrag::Vertical);
  debugWindowDrag(barX, grabY - kDebugLogBoxHeight);
  EXPECT_EQ(scroll.topLine, 0);
  EXPECT_EQ(debugVerticalThumb(scroll).start, 0);
  debugWindowDrag(barX + 50, grabY + kDebugLogBoxHeight);  // off the bar sideways too
  EXPECT_EQ(scroll.topLine, bottom);
  debugWindowDrag(barX, trackTop + (kDebugVerticalTrack - thumb.length) / 2 + thumb.length / 2);
  EXPECT_NEAR(scroll.topLine, bottom / 2, 1);
  debugWindowRelease(barX, 0);
  EXPECT_EQ(scroll.drag, DebugScrollDrag::None);
  debugWindowDrag(barX, 0);  // no longer held
  EXPECT_NEAR(scroll.topLine, bottom / 2, 1);

  // New lines bring the view back to the newest.
  debugLog += "one more\r\n";
  refreshDebugWindow();
  EXPECT_EQ(scroll.lineCount, 102);
  EXPECT_EQ(scroll.topLine, 102 - kDebugVisibleLines);

  // A short log has nothing to scroll: its thumb fills the track.
  debugLog = "short\r\n";
  refreshDebugWindow();
  EXPECT_EQ(scroll.topLine, 0);
  debugWindowWheel(0, -1);
  EXPECT_EQ(scroll.topLine, 0);
  EXPECT_EQ(debugVerticalThumb(scroll).length, kDebugVerticalTrack);
  closeDebugWindow();
  debugLog = saved;
}

TEST(DebugWindowTest, ALongLineIsReachedSidewaysAndKeepsItsPlace) {
  const std::string saved = debugLog;
  openDebugWindow();
  debugLog = "start " + std::string(200, 'x') + " end\r\nshort\r\n";
  refreshDebugWindow();
  const DebugLogScroll& scroll = debugWindowScroll();
  ASSERT_GT(scroll.contentWidth, kDebugTextViewWidth);
  const int farthest = scroll.contentWidth - kDebugTextViewWidth;
  EXPECT_EQ(maxDebugLeft(scroll), farthest);
  EXPECT_EQ(scroll.left, 0);

  const int barY = kDebugLogBoxHeight - kDebugScrollBarSize / 2;
  debugWindowPress(kDebugLogBoxWidth - kDebugScrollBarSize - 3, barY);  // the right arrow
  EXPECT_EQ(scroll.left, kDebugColumnStep);
  debugWindowRelease(0, 0);
  debugWindowWheel(1, 0);
  EXPECT_EQ(scroll.left, kDebugColumnStep + kDebugWheelLines * kDebugColumnStep);
  debugWindowPress(3, barY);  // the left arrow
  EXPECT_EQ(scroll.left, kDebugWheelLines * kDebugColumnStep);
  debugWindowRelease(0, 0);

  // The thumb dragged to the right end shows the line's end.
  const DebugScrollThumb thumb = debugHorizontalThumb(scroll);
  const int grabX = kDebugScrollBarSize + thumb.start + 1;
  debugWindowPress(grabX, barY);
  debugWindowDrag(grabX + kDebugLogBoxWidth, barY);
  debugWindowRelease(grabX + kDebugLogBoxWidth, barY);
  EXPECT_EQ(scroll.left, farthest);
  EXPECT_EQ(debugHorizontalThumb(scroll).start + debugHorizontalThumb(scroll).length, kDebugHorizontalTrack);

  // New text keeps the place sideways.
  debugLog += "another\r\n";
  refreshDebugWindow();
  EXPECT_EQ(scroll.left, farthest);

  // On screen: the start shows at the left, the end when moved.
  auto draw = [&](const DebugLogScroll& at) {
    const int32_t graph = kitMakeDrawableGraph(kDebugWindowWidth, kDebugWindowHeight, 0);
    EXPECT_TRUE(drawDebugWindowPage(graph, "start " + std::string(200, 'x') + " end", at));
    std::vector<uint32_t> pixels = textAreaPixels(graph);
    kitReleaseHandle(graph);
    return pixels;
  };
  const std::vector<uint32_t> atStart = draw(DebugLogScroll{1, scroll.contentWidth, 0, 0});
  const std::vector<uint32_t> atEnd = draw(DebugLogScroll{1, scroll.contentWidth, 0, farthest});
  const std::vector<uint32_t> plain = draw(DebugLogScroll{1, scroll.contentWidth, 0, 40});
  EXPECT_NE(atStart, atEnd);
  EXPECT_NE(atEnd, plain);
  closeDebugWindow();
  debugLog = saved;
}

}  // namespace
