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
  auto draw = [](const std::string& tail) {
    const int32_t graph = kitMakeDrawableGraph(kDebugWindowWidth, kDebugWindowHeight, 0);
    EXPECT_TRUE(drawDebugWindowPage(graph, tail));
    KitView view;
    EXPECT_TRUE(kitGraphView(graph, view));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < view.height; ++y) pixels.insert(pixels.end(), view.row(y), view.row(y) + view.width);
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

}  // namespace
