// The title bar's texts in English, built from plain values.

#include "app/title_bar_texts.h"

#include <gtest/gtest.h>

#include "app/english_messages.h"

#include "app/debug_overlay.h"

namespace {

using TitleBarTextsTest = EnglishMessagesTest;

// Five durations with only the second one set; the shown time uses the longest of the five, so
// which slot holds it does not matter.
std::array<int64_t, 5> longest(int64_t us) { return {0, us, 0, 0, 0}; }

// Time in microseconds is shown in milliseconds with one decimal, truncated: 9990 gives "9.9ms"
// and 999 gives "0.9ms". One "|" is added per whole millisecond, up to ten. Longer times add "@"
// and "*" marks at the thresholds named in the cases.
TEST_F(TitleBarTextsTest, UpdateTimeWithItsBar) {
  struct Case {
    std::array<int64_t, 5> times;
    const char* expected;
  } const cases[] = {
      {longest(9990), "9.9ms|||||||||"},
      // Ten "|", then "@" at 12, 15, 18, 21, 24 and "*" at 30 and 35.
      {longest(40'000), "40.0ms||||||||||@@@@@**"},
      {longest(999), "0.9ms"},
      {longest(0), "0.0ms"},
      // A negative first duration counts as 0; the longest of the five wins.
      {{-50'000, 1200, 3400, 2100, 0}, "3.4ms|||"},
      // 21 marks at most: ten bars, five squares and six stars.
      {longest(500'000), "500.0ms||||||||||@@@@@******"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(updateTimeText(c.times), c.expected);
  }
}

// The third argument picks the spec text (1 Med/Normal, 2 Low/Rough). The last two add the
// mouse-lock mark when the first of them is 1. In the timing title, 4321 µs shows as "4.3ms", skip
// level 1 as "Skipx2", and 12345 steps as "(12.3k)".
TEST_F(TitleBarTextsTest, InformationAndTimingTitles) {
  EXPECT_EQ(informationTitleText(58, 60, 1, 0, 0),
            "[ScreenFPS58/InnerFPS60] [Med Spec/ Normal(Change w/ F5)]   F8:Change Info");
  EXPECT_EQ(informationTitleText(30, 60, 2, 1, 1),
            "[ScreenFPS30/InnerFPS60] [Low Spec / Rough(Change w/ F5)]   F8:Change Info / F9:Mouse Lock[ON]");
  TimingTitleValues v;
  v.drawnRate = 60;
  v.drawTimeUs = 4321;
  v.skipLevel = 1;
  v.internalRate = 59;
  v.mouseX = 10;
  v.mouseY = 20;
  v.graphCount = 33;
  v.commandSteps = 12'345;
  v.updateTime = "9.9ms";
  EXPECT_EQ(timingTitleText(v), "FPS[Screen60=4.3ms<Skipx2>/Inner59]MouseX10 Y20/Sprite33 [(12.3k)Ev time]=9.9ms");
  EXPECT_EQ(scaleWarningText(3),
            "If the screen stops, press F4: Original size or F11: Full screen to continue playing.[ 3 s ]");
}

TEST_F(TitleBarTextsTest, ReplayClock) {
  EXPECT_EQ(replayClockText(0), "00:00:00");
  // The count is read at 60 per second. 216000 gives one hour, and the remaining 7559 give 2
  // minutes and 5 seconds; the leftover fraction of a second is dropped.
  EXPECT_EQ(replayClockText(216000 + 3600 * 2 + 60 * 5 + 59), "01:02:05");
}

// 25 numbers fill rows 12 pixels apart from y 322. The first row holds 11 numbers 60 pixels apart,
// ending at x 600; later rows hold 10 each, so the last row keeps 4.
TEST_F(TitleBarTextsTest, OverlayPictureNumbersRunElevenThenTen) {
  const auto positions = overlayPictureNumberPositions(25);
  ASSERT_EQ(positions.size(), 25u);
  std::map<int32_t, int> perRow;
  for (const auto& [x, y] : positions) ++perRow[y];
  EXPECT_EQ(perRow, (std::map<int32_t, int>{{322, 11}, {334, 10}, {346, 4}}));
  EXPECT_EQ(positions[10], std::make_pair(600, 322));
  EXPECT_EQ(positions[11], std::make_pair(0, 334));
  EXPECT_EQ(positions[21], std::make_pair(0, 346));
}

}  // namespace
