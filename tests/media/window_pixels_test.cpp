// The windows drawn by the kit itself: a two-line message with its next
// cursor from a skin image written here, and a choice in its window skin
// with the cursor skin over the selected row.

#include <gtest/gtest.h>

#include "data/database_access.h"
#include "media/choice_window.h"
#include "media/game_folder_support.h"
#include "media/message_window.h"
#include "media/window_cursor_animation.h"
#include "media/text_test_support.h"
#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "state/input_state.h"

namespace {

constexpr uint32_t kRgbRed = 0xFF0000, kRgbBlue = 0x0000FF, kRgbGreen = 0x00FF00, kRgbNavy = 0x000080,
                   kRgbYellow = 0xFFFF00;

class WindowPixelsTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    setVersion(250);
    systemDatabase = Database();
    for (int t = 0; t < 13; ++t) {
      if (t == 10) {
        addDatabaseType(systemDatabase, "windows", {"File", "Frames"}, {2000, 1000},
                        {{"cursor", {2}, {"Next.png"}}, {"window", {1}, {"Skin.png"}}, {"row", {1}, {"Row.png"}}});
        continue;
      }
      std::vector<DemoEntry> entries;
      if (t == 12) entries = {{"white", {255, 255, 255}, {}}};
      addDatabaseType(systemDatabase, "t" + std::to_string(t), {"r", "g", "b"}, {1000, 1001, 1002}, entries);
    }
    // The next cursor: two 16 x 16 frames, red above blue.
    folder_.png("Next.png", 16, 32, [](int, int y) { return y < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    // The window skin: green corners and edges round a navy centre.
    folder_.png("Skin.png", 24, 24, [](int x, int y) {
      return (x >= 8 && x < 16 && y >= 8 && y < 16) ? 0xFF000080u : 0xFF00FF00u;
    });
    folder_.png("Row.png", 24, 24, 0xFFFFFF00u);
    screen_ = kitMakeDrawableGraph(640, 480, 0);
    inputState = InputState();
  }
  void TearDown() override {
    kitSetDrawTarget(-2);
    kitReleaseHandle(screen_);
    inputState = InputState();
    TextTest::TearDown();
  }

  // One frame: both updates, then both draws onto the test's screen.
  void frame() {
    updateChoiceWindow(choice_);
    updateMessageWindow(message_);
    kitSetDrawTarget(screen_);
    kitClearDrawTarget();
    drawMessageCursor(message_);
    drawChoiceWindow(choice_);
    kitSetDrawTarget(-2);
  }

  uint32_t pixel(int x, int y) const { return kitGetGraphPixel(screen_, x, y) & 0xFFFFFFu; }
  int count(uint32_t colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pixel(x, y) == colour ? 1 : 0;
    return n;
  }
  // Text pixels: the palette's white.
  int lit(int x0, int y0, int x1, int y1) const { return count(0xFFFFFF, x0, y0, x1, y1); }

  GameFolder folder_;
  TextKitScope kit_{kitTextKit()};
  MessageWindow message_;
  ChoiceWindow choice_;
  int32_t screen_ = -1;
};

TEST_F(WindowPixelsTest, TwoLineMessageShowsTextThenTheNextCursor) {
  selectDefaultFont();
  loadMessageSkin(message_);
  ASSERT_TRUE(message_.cursorImageLoaded);
  systemState.systemValue1 = 20, systemState.systemValue2 = 40;
  systemState.systemValue5 = 300, systemState.systemValue6 = 80;
  systemState.systemValue9 = 120, systemState.systemValue10 = 0;
  screenState.messageText = "AB\nCD";

  frame();
  frame();
  EXPECT_FALSE(screenState.messageTextComplete);
  EXPECT_EQ(count(kRgbRed, 0, 0, 640, 480) + count(kRgbBlue, 0, 0, 640, 480), 0);  // no cursor while typing
  for (int i = 0; i < 5 && !screenState.messageTextComplete; ++i) frame();
  ASSERT_TRUE(screenState.messageTextComplete);

  // The lines at (20, 40), the second below the first.
  const int lineHeight = systemState.defaultFontSize;
  EXPECT_GT(lit(20, 40, 120, 40 + lineHeight), 10);
  EXPECT_GT(lit(20, 40 + lineHeight, 120, 40 + 3 * lineHeight), 10);
  EXPECT_EQ(lit(0, 0, 640, 38), 0);
  EXPECT_EQ(lit(0, 0, 18, 480), 0);

  // The cursor's frame of this tick, centred on x 300, its top at y 40 + 80.
  const uint32_t frameColour = message_.cursorTick / 5 == 0 ? kRgbRed : kRgbBlue;
  EXPECT_EQ(count(frameColour, 292, 120, 308, 136), 16 * 16);
  EXPECT_EQ(count(frameColour, 0, 0, 640, 480), 16 * 16);
  // Five updates later the other frame shows.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(count(frameColour == kRgbRed ? kRgbBlue : kRgbRed, 292, 120, 308, 136), 16 * 16);
}

TEST_F(WindowPixelsTest, ChoiceSkinFadesInAndTheCursorCoversTheRow) {
  selectDefaultFont();
  loadChoiceSkins(choice_);
  ASSERT_TRUE(choice_.windowSkinLoaded);
  ASSERT_TRUE(choice_.cursorSkinLoaded);
  systemState.systemValue3 = 200, systemState.systemValue4 = 100;
  systemState.systemValue14 = 1;
  systemState.systemValue26 = 10, systemState.systemValue27 = 6;
  screenState.choiceText = "First\nSecond\n";
  screenState.choiceRowCount = 2;
  screenState.choiceCancelIndex = -1;

  frame();  // opens
  ASSERT_TRUE(choice_.choiceOpen);
  for (int i = 0; i < 4; ++i) frame();  // the open delay
  EXPECT_EQ(choice_.windowAlpha, 0);
  frame();
  EXPECT_EQ(choice_.windowAlpha, 64);
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(choice_.windowAlpha, 255);

  const ChoiceRect window = choiceWindowRect(choiceGeometry(choice_));
  EXPECT_EQ(pixel(window.x1, window.y1), kRgbGreen);
  EXPECT_EQ(pixel(window.x2 - 1, window.y2 - 1), kRgbGreen);
  EXPECT_EQ(pixel(window.x1 - 1, window.y1), 0u);
  // The centre of the window is navy below the rows, where no cursor is.
  EXPECT_EQ(pixel((window.x1 + window.x2) / 2, window.y2 - 9), kRgbNavy);

  // Over row 0 the yellow cursor blends onto the skin: neither navy nor
  // green, with a red and green share and little blue.
  ChoiceRect row;
  ASSERT_TRUE(choiceRowRect(choice_, 0, row));
  const uint32_t over = pixel(row.x1 + 1, row.y1 + 1);
  EXPECT_NE(over, kRgbNavy);
  EXPECT_GT((over >> 16) & 0xFF, 0x80u);
  EXPECT_EQ(count(kRgbYellow, 0, 0, 640, 480), 0);  // the cursor blinks below full opacity
  // The rows' text is drawn inside the window.
  EXPECT_GT(lit(window.x1, window.y1, window.x2, window.y2), 10);
  EXPECT_EQ(lit(0, 0, window.x1, 480), 0);
}

TEST_F(WindowPixelsTest, ReloadedSkinsStartTheCursorAnimationAgain) {
  loadChoiceSkins(choice_);
  choice_.cursorTick = 4;
  for (int i = 0; i < 3; ++i) updateChoiceWindow(choice_);
  EXPECT_EQ(choice_.cursorTick, 2);  // one frame: five ticks round
  choice_.cursorTick = 99;
  loadChoiceSkins(choice_);
  EXPECT_EQ(choice_.cursorTick, 0);
  EXPECT_EQ(choice_.cursorCells.size(), 10u);
  // A tick past the last frame still draws the last frame, never the
  // cells behind it.
  EXPECT_EQ(cursorFrameOf(99, 1), 0);
  EXPECT_EQ(cursorFrameOf(99, 3), 2);
  EXPECT_EQ(cursorFrameOf(7, 3), 1);
  releaseChoiceSkins(choice_);
  EXPECT_TRUE(choice_.cursorCells.empty());
  EXPECT_FALSE(choice_.windowSkinLoaded);
}

TEST_F(WindowPixelsTest, ACursorImageTooSmallForItsFramesIsReported) {
  folder_.png("Row.png", 24, 2, 0xFFFFFF00u);
  loadChoiceSkins(choice_);
  EXPECT_EQ(choice_.cursorCellHeight, 0);
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_EQ(textReports()[0].line1, "システムデータベース タイプ10「ウィンドウ画像」、データ2の");
}

}  // namespace

namespace {

// The cursor skin's frame count comes from the database as any 32-bit
// value: cells are cut only as far as the 24 x 24 image holds them, none
// when a cell would be less than a pixel high, and the product 3 x n never
// overflows.
TEST_F(WindowPixelsTest, CursorFrameCountsCutOnlyWhatTheImageHolds) {
  struct Case {
    int32_t frames;
    size_t cells;  // the whole image first, then 3 columns x 3n rows
    int32_t cellHeight;
    size_t reports;
  };
  const Case cases[] = {
      {1, 1 + 9, 8, 0},
      {8, 1 + 72, 1, 0},
      {9, 1, 0, 1},
      {2000000, 1, 0, 1},
      {715827883, 1, 0, 1},  // 3n passes 2^31
      {2147483647, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    ASSERT_TRUE(setDatabaseInt(systemDatabase, 10, 2, 1, c.frames));
    textReports().clear();
    loadChoiceSkins(choice_);
    EXPECT_TRUE(choice_.cursorSkinLoaded);
    EXPECT_EQ(choice_.cursorCells.size(), c.cells);
    EXPECT_LE(choice_.cursorCells.capacity(), 1 + 9 * size_t{8});
    EXPECT_EQ(choice_.cursorCellHeight, c.cellHeight);
    EXPECT_EQ(textReports().size(), c.reports);
    // The animation still goes round within its frames.
    for (int i = 0; i < 7; ++i) updateChoiceWindow(choice_);
    EXPECT_GE(choice_.cursorTick, 0);
    EXPECT_LT(int64_t{choice_.cursorTick}, 5 * int64_t{c.frames});
    releaseChoiceSkins(choice_);
  }
}

}  // namespace
