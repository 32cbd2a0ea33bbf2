// The walk of drawText: line metrics, reveal, alignment, line feeds, scaled
// and turned drawing, and the reports of the drawing pass.

#include <gtest/gtest.h>

#include <cmath>

#include "media/text_test_support.h"

namespace {

class TextLayoutTest : public TextTest {};

TEST_F(TextLayoutTest, MeasureGivesTheWidestLineAndTheBottomOfTheLast) {
  TextRenderer r;
  r.shownText = "ab\nc";
  int32_t width = 0, height = 0;
  measureText(r, width, height);
  // 24-pixel font: a single-byte glyph is 12 wide; the second line starts
  // one line (24) and the line spacing (6) lower.
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 24 + 6 + 24);
  EXPECT_EQ(r.lineWidths, (std::vector<int32_t>{24, 12}));
  EXPECT_EQ(r.lineTops, (std::vector<int32_t>{0, 30}));

  // Multi-byte glyphs are a whole size wide; sizes change line heights.
  r.shownText = "日本\n" + block(kBlockFontSize, 40) + "x\nyz";
  measureText(r, width, height);
  EXPECT_EQ(r.lineWidths, (std::vector<int32_t>{48, 20, 40}));
  EXPECT_EQ(r.lineHeights, (std::vector<int32_t>{24, 40, 40}));
  EXPECT_EQ(r.lineTops, (std::vector<int32_t>{0, 30, 76}));
  EXPECT_EQ(width, 48);
  EXPECT_EQ(height, 116);
  EXPECT_EQ(r.maxLineRawWidth, 48);

  // An empty text keeps what the last one measured.
  r.shownText.clear();
  measureText(r, width, height);
  EXPECT_EQ(width, 48);
  EXPECT_EQ(r.lineWidths.size(), 3u);
}

TEST_F(TextLayoutTest, TheMetricsAreInGamePixelsAtEveryScale) {
  screenScale = 2;
  TextRenderer r;
  r.shownText = "ab\nc";
  int32_t width = 0, height = 0;
  measureText(r, width, height);
  EXPECT_EQ(recorder().fontOf(recorder().nextFont - 1).size, 48);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 54);
  EXPECT_EQ(r.maxLineRawWidth, 48);
}

TEST_F(TextLayoutTest, ProgressRevealsOneUnitPerByteCharacterAndTwoPerLongerOne) {
  struct Case {
    std::string text;
    double progress;
    std::vector<std::string> shown;
  };
  const std::string colour = block(kBlockColor, 1);
  const Case cases[] = {
      {"AB", 0, {}},
      {"AB", 1, {"A"}},
      {"AB", 1.9, {"A"}},
      {"AB", 2, {"A", "B"}},
      {"A日B", 2, {"A"}},
      {"A日B", 3, {"A", "日"}},
      {"A日B", 4, {"A", "日", "B"}},
      // Blocks cost nothing: B follows A after one unit.
      {"A" + colour + "B", 2, {"A", "B"}},
      {"A" + colour + "B", 1, {"A"}},
  };
  for (const Case& c : cases) {
    drawn(c.text, c.progress);
    std::vector<std::string> shown;
    for (const Draw& d : recorder().texts()) shown.push_back(d.text);
    EXPECT_EQ(shown, c.shown) << c.text << " at " << c.progress;
  }
}

TEST_F(TextLayoutTest, InstantDisplayShowsTheRestAndCarriesTheProgress) {
  TextRenderer r = drawn(block(kBlockInstantOn) + "ABC", 1);
  EXPECT_EQ(recorder().texts().size(), 3u);
  EXPECT_EQ(r.progress, 3);

  // Switched off again, the reveal holds where the switch left it.
  drawn(block(kBlockInstantOn) + "AB" + block(kBlockInstantOff) + "CD", 1);
  EXPECT_NE(recorder().firstText("B"), nullptr);
  EXPECT_EQ(recorder().firstText("D"), nullptr);

  // A new layout of a text shown at once starts fully revealed.
  TextRenderer all;
  all.showAllAtOnce = true;
  all.shownText = "xyz";
  drawText(all, false, 0, 1, 1);
  recorder().draws.clear();
  drawText(all, true, 0, 1, 1);
  EXPECT_EQ(recorder().texts().size(), 3u);
}

TEST_F(TextLayoutTest, LinesAlignByTheWidthsOfTheLayoutPass) {
  systemState.defaultFontSize = 20;  // single-byte glyphs 10 wide
  const std::string wide(30, 'w');
  struct Case {
    EmbeddedBlockKind code;
    double x;
  };
  for (const Case c : {Case{kBlockAlignLeft, 0}, Case{kBlockAlignCenter, 100}, Case{kBlockAlignRight, 200}}) {
    drawn(wide + "\n" + block(c.code) + "0123456789");
    const Draw* first = recorder().firstText("0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, c.x) << int(c.code);
  }
  // Alignment scales with the text.
  drawn(wide + "\n" + block(kBlockAlignCenter) + "0123456789", 1e6, 0.0, 2.0);
  EXPECT_EQ(recorder().firstText("0")->x, 200);

  // A drawing pass of a text whose lines the layout did not record aligns
  // them as empty lines.
  TextRenderer r;
  r.shownText = block(kBlockAlignRight) + "ab";
  r.laidOutText = r.shownText;
  r.workText = r.shownText;
  r.maxLineRawWidth = 100;
  r.progress = 100;
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(recorder().firstText("a")->x, 100);
}

TEST_F(TextLayoutTest, LeadingLineFeedsFollowTheDataVersion) {
  // Later games move a line per feed, the second feed also by the spacing.
  setVersion(230);
  drawn("\n\nA");
  EXPECT_EQ(recorder().firstText("A")->y, 24 + 24 + 6);
  setVersion(203);
  drawn("\n\nA");
  EXPECT_EQ(recorder().firstText("A")->y, 54);
  // Before anything is drawn, old games move no line; the second feed still
  // adds the spacing, since the layout gave the second line a height.
  setVersion(202);
  drawn("\n\nA");
  EXPECT_EQ(recorder().firstText("A")->y, 6);
  drawn("A\nB");
  EXPECT_EQ(recorder().firstText("B")->y, 30);
}

TEST_F(TextLayoutTest, SmallerGlyphsSitOnTheBottomOfTheirLine) {
  drawn("A" + block(kBlockFontSize, 12) + "b");
  EXPECT_EQ(recorder().firstText("A")->y, 0);
  EXPECT_EQ(recorder().firstText("b")->y, 12);
  EXPECT_EQ(recorder().firstText("b")->x, 12);
}

TEST_F(TextLayoutTest, SpacingSettingsNarrowTheAdvance) {
  // Letter spacing setting 2: each column narrows by unit x 2 / 4 = 1 pixel.
  gameBasicData.byteSettings[10] = 2;
  drawn("ab日c");
  EXPECT_EQ(recorder().firstText("b")->x, 11);
  EXPECT_EQ(recorder().firstText("日")->x, 22);
  EXPECT_EQ(recorder().firstText("c")->x, 22 + 22);
  // Line spacing 10 on 16-pixel tiles counts half: 5.
  gameBasicData.byteSettings[10] = 0;
  gameBasicData.byteSettings[11] = 10;
  gameBasicData.byteSettings[0] = 16;
  drawn("a\nb");
  EXPECT_EQ(recorder().firstText("b")->y, 24 + 5);
}

TEST_F(TextLayoutTest, AnOutlinedBlankAdvancesTwoMore) {
  drawn("a b" + block(kBlockOutlineOn) + " c");
  EXPECT_EQ(recorder().firstText("b")->x, 24);
  EXPECT_EQ(recorder().firstText("c")->x, 36 + 12 + 2);
}

TEST_F(TextLayoutTest, HalfResolutionTextUsesHalfUnitsAndDoubleScales) {
  gameBasicData.byteSettings[14] = 2;
  selectDefaultFont();
  screenScale = 2;
  TextRenderer r = drawn("ab");
  // unit 2 at scale 2 in half resolution: 24-pixel fonts drawn at twice the size.
  EXPECT_EQ(r.unit, 2);
  const Draw* b = recorder().firstText("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->call, 'S');
  EXPECT_EQ(b->x, 24);
  EXPECT_EQ(b->rateX, 2.0);
  EXPECT_EQ(recorder().fontOf(b->handle).type, 0);
}

TEST_F(TextLayoutTest, TurnedTextTurnsAboutTheOriginFromVersion230) {
  setVersion(230);
  const double quarter = std::acos(0.0);
  TextRenderer r;
  r.originX = 100;
  r.originY = 50;
  r.shownText = "ab";
  drawText(r, false, 0, 1, 1);
  r.progress = 10;
  recorder().draws.clear();
  drawText(r, true, quarter, 1, 1);
  const Draw* b = recorder().firstText("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->call, 'R');
  // Pen (12, 0) turned a quarter clockwise lands below the origin.
  EXPECT_EQ(b->x, 100);
  EXPECT_EQ(b->y, 62);
  EXPECT_DOUBLE_EQ(b->angle, quarter);

  // Older games draw the text upright.
  setVersion(220);
  recorder().draws.clear();
  drawText(r, true, quarter, 1, 1);
  EXPECT_EQ(recorder().firstText("b")->call, 'T');
}

TEST_F(TextLayoutTest, GlyphsOutsideTheScreenAreSkippedButAdvance) {
  TextRenderer r;
  r.originX = 630;
  r.shownText = "abc";
  drawText(r, false, 0, 1, 1);
  r.progress = 10;
  recorder().draws.clear();
  drawText(r, true, 0, 1, 1);
  ASSERT_EQ(recorder().texts().size(), 1u);
  EXPECT_EQ(recorder().texts()[0].text, "a");
  EXPECT_EQ(r.penX, 36);
}

TEST_F(TextLayoutTest, DrawingProblemsAreReportedOncePerCause) {
  // A scaled draw that the kit refuses.
  recorder().drawResult = -1;
  for (int frame = 0; frame < 3; ++frame) drawn("xy", 1e6, 0.0, 2.0);
  ASSERT_EQ(textReports().size(), 2u);
  EXPECT_EQ(textReports()[0].line1, "Can't Draw Message.");
  EXPECT_EQ(textReports()[0].line2, "xy");
  EXPECT_EQ(textReports()[0].line3, "x");

  // A font the kit no longer holds is skipped without advancing.
  textReports().clear();
  recorder().drawResult = 0;
  TextRenderer r;
  r.shownText = "pq";
  drawText(r, false, 0, 1, 1);
  recorder().fonts.clear();
  r.progress = 10;
  for (int frame = 0; frame < 3; ++frame) drawText(r, true, 0, 1, 1);
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_NE(textReports()[0].line1.find("p"), std::string::npos);
  EXPECT_EQ(r.penX, 0);
  // Software drawing does not ask.
  gameIniSettings.softModeFlag = 1;
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(r.penX, 0);  // widths of dead fonts are 0 too
  EXPECT_EQ(textReports().size(), 1u);
}

TEST_F(TextLayoutTest, ACopiedRendererDrawsTheSameAndKeepsItsOwnProgress) {
  TextRenderer a;
  a.shownText = "copy " + block(kBlockColor, 1) + "me";
  a.originX = 5;
  drawText(a, false, 0, 1, 1);
  a.progress = 100;
  TextRenderer b = a;
  recorder().draws.clear();
  drawText(a, true, 0, 1, 1);
  const std::vector<Draw> first = recorder().texts();
  recorder().draws.clear();
  drawText(b, true, 0, 1, 1);
  const std::vector<Draw> second = recorder().texts();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].text, second[i].text);
    EXPECT_EQ(first[i].colour, second[i].colour);
  }
  b.progress = 1;
  EXPECT_EQ(a.progress, 100);
}

TEST_F(TextLayoutTest, PaletteColoursAndBlack) {
  TextRenderer r = drawn("a");
  EXPECT_EQ(r.palette.size(), 3u);
  EXPECT_EQ(paletteColor(r, 1), paletteEntry(1));
  EXPECT_EQ(paletteColor(r, -1), 0xFF000000u);
  EXPECT_EQ(paletteColor(r, 3), 0xFF000000u);
}

TEST_F(TextLayoutTest, TheFirstFrameRevealsNoFurtherThanTheFirstSpeedCode) {
  frameUnit = 2;
  TextRenderer r;
  r.displaySpeed = 240;
  r.shownText = "abc" + block(kBlockSpeed, 10) + "def";
  drawText(r, false, 0, 1, 1);
  // The speed header starts at byte 3: (3 + 1) x 30 / 2.
  EXPECT_EQ(r.displaySpeed, 60);
}

}  // namespace
