// Each display code's effect on what drawText draws.

#include <gtest/gtest.h>

#include <functional>

#include "media/text_test_support.h"

namespace {

class DisplayCodeTest : public TextTest {};

// This returns the first recorded draw of the text. On a miss it adds a non-fatal failure and
// returns a static empty Draw, so the caller's checks still run.
const Draw& glyph(const char* text) {
  const Draw* d = recorder().firstText(text);
  if (!d) {
    ADD_FAILURE() << "no draw of " << text;
    static const Draw none;
    return none;
  }
  return *d;
}

// The glyph's draw handle is looked up among the fonts the recorder has seen.
const RecordedFont& fontOfGlyph(const char* text) { return recorder().fontOf(glyph(text).handle); }

TEST_F(DisplayCodeTest, EachCodeChangesWhatFollows) {
  using B = EmbeddedBlockKind;
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const TextRenderer&)> check;
  };
  // A speed code of 0 takes this system value, as the picture-speed case checks.
  systemState.systemValue11 = 77;
  // Glyphs here advance 12 pixels and lines are 24 high, so letter spacing 4 brings B to 8 instead
  // of 12. A colour past the palette falls back to entry 2, the last. Font slots clamp to Face3 at
  // the top and to Face0 below zero, and slot 200 also gives Face0.
  const Case cases[] = {
      {"colour", block(B::kBlockColor, 1) + "A", [](auto&) { EXPECT_EQ(glyph("A").colour, paletteEntry(1)); }},
      {"colour beyond the palette takes its last entry", block(B::kBlockColor, 5) + "A",
       [](auto&) { EXPECT_EQ(glyph("A").colour, paletteEntry(2)); }},
      {"size", block(B::kBlockFontSize, 12) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").size, 12); }},
      {"size step", block(B::kBlockFontSizeStep, 6) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").size, 30); }},
      {"line height", block(B::kBlockLineHeight, 40) + "A", [](auto&) { EXPECT_EQ(glyph("A").y, 16); }},
      {"outline", block(B::kBlockOutlineOn) + "A",
       [](auto&) {
         // Outline on sets edge 1 and raises the font type from the plain 0 to 35.
         EXPECT_EQ(fontOfGlyph("A").edge, 1);
         EXPECT_EQ(fontOfGlyph("A").type, 35);
       }},
      {"outline off", block(B::kBlockOutlineOn) + block(B::kBlockOutlineOff) + "A",
       [](auto&) { EXPECT_EQ(fontOfGlyph("A").edge, 0); }},
      {"outline width", block(B::kBlockOutlineWidth, 3) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").edge, 3); }},
      {"outline colour", block(B::kBlockOutlineColor, 2) + "A", [](auto&) { EXPECT_EQ(glyph("A").edge, paletteEntry(2)); }},
      {"letter spacing", block(B::kBlockLetterSpacing, 4) + "AB", [](auto&) { EXPECT_EQ(glyph("B").x, 12 - 4); }},
      {"font slot", block(B::kBlockFontSlot, 2) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").face, "Face2"); }},
      {"font slot beyond 3", block(B::kBlockFontSlot, 7) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").face, "Face3"); }},
      {"font slot below 0", block(B::kBlockFontSlot, 1) + block(B::kBlockFontSlot, -1) + "A",
       [](auto&) { EXPECT_EQ(fontOfGlyph("A").face, "Face0"); }},
      {"wrapped font slot", block(B::kBlockFontSlot, 1) + block(B::kBlockFontSlot, 200) + "A",
       [](auto&) { EXPECT_EQ(fontOfGlyph("A").face, "Face0"); }},
      {"line spacing", block(B::kBlockLineSpacing, 20) + "A\nB", [](auto&) { EXPECT_EQ(glyph("B").y, 24 + 20); }},
      {"pen move x", block(B::kBlockPenMoveX, 10) + "A" + block(B::kBlockPenMoveX, -10) + "B",
       [](auto&) {
         // A starts 10 right. It advances 12 to 22, and the move of -10 then puts B at 12.
         EXPECT_EQ(glyph("A").x, 10);
         EXPECT_EQ(glyph("B").x, 12);
       }},
      {"pen move y", block(B::kBlockPenMoveY, 5) + "A", [](auto&) { EXPECT_EQ(glyph("A").y, 5); }},
      {"pen x", "xx" + block(B::kBlockPenX, 30) + "A", [](auto&) { EXPECT_EQ(glyph("A").x, 30); }},
      {"pen y", block(B::kBlockPenY, 7) + "A", [](auto&) { EXPECT_EQ(glyph("A").y, 7); }},
      {"line start", block(B::kBlockLineStartX, 40) + "A\nB",
       [](auto&) {
         // The line start takes effect only from the next line, so A stays at 0.
         EXPECT_EQ(glyph("A").x, 0);
         EXPECT_EQ(glyph("B").x, 40);
       }},
      {"plain glyphs", block(B::kBlockAntialiasOff) + "A", [](auto&) { EXPECT_EQ(fontOfGlyph("A").type, 0); }},
      {"shadow", block(B::kBlockShadowOn) + "A",
       [](auto&) {
         // A shadow is an extra draw made before the glyph, 1 pixel right and down, in opaque
         // black by default.
         const auto all = recorder().texts();
         ASSERT_EQ(all.size(), 2u);
         EXPECT_EQ(all[0].x, 1);
         EXPECT_EQ(all[0].y, 1);
         EXPECT_EQ(all[0].colour, 0xFF000000u);
         EXPECT_EQ(all[1].x, 0);
       }},
      {"shadow colour", block(B::kBlockShadowColor, 1) + block(B::kBlockShadowOn) + "A",
       [](auto&) {
         // The shadow colour sets both the fill and the edge of the shadow draw.
         ASSERT_EQ(recorder().texts().size(), 2u);
         EXPECT_EQ(recorder().texts()[0].colour, paletteEntry(1));
         EXPECT_EQ(recorder().texts()[0].edge, paletteEntry(1));
       }},
      {"speed", block(B::kBlockSpeed, 5) + "A", [](auto& r) { EXPECT_EQ(r.displaySpeed, 5); }},
      {"speed of pictures", block(B::kBlockSpeed, 0) + "A", [](auto& r) { EXPECT_EQ(r.displaySpeed, 77); }},
      {"timed wait", "A" + block(B::kBlockShortWait) + "B",
       [](auto& r) {
         // The timed wait stops drawing at the code, so B is not drawn, and it leaves 16 frames to
         // count down.
         EXPECT_EQ(recorder().firstText("B"), nullptr);
         EXPECT_EQ(r.timedWaitFrames, 16);
       }},
      {"key wait", "A" + block(B::kBlockKeyWait) + "B",
       [](auto& r) {
         // A key wait also stops before B, but it leaves a pending flag instead of a frame count.
         EXPECT_EQ(recorder().firstText("B"), nullptr);
         EXPECT_TRUE(r.keyWaitPending);
       }},
      {"auto close", "A" + block(B::kBlockAutoClose), [](auto& r) { EXPECT_TRUE(r.autoCloseRequested); }},
  };
  // Each case draws into a fresh renderer, and the trace labels any failure with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextRenderer r = drawn(c.text);
    c.check(r);
  }
}

TEST_F(DisplayCodeTest, TheShadowOffsetIsTheSystemVariableUntilSwitchedOff) {
  systemState.systemValue21 = 3;
  // With offset 3, A, drawn before any code, already gets its shadow at 3 and its glyph at 0. B,
  // after shadow off, is drawn once at 12. C, after shadow on, gets its shadow at 24 plus 3, then
  // its glyph at 24.
  drawn("A" + block(kBlockShadowOff) + "B" + block(kBlockShadowOn) + "C");
  std::vector<std::pair<std::string, double>> seen;
  for (const Draw& d : recorder().texts()) seen.emplace_back(d.text, d.x);
  const std::vector<std::pair<std::string, double>> expected = {{"A", 3}, {"A", 0}, {"B", 12}, {"C", 27}, {"C", 24}};
  EXPECT_EQ(seen, expected);
}

TEST_F(DisplayCodeTest, TheGameSmoothingIsTheDefaultAndCodesSwitchIt) {
  gameBasicData.byteSettings[14] = 1;  // the game draws plain glyphs
  // The default font is chosen after the setting is written, so that A starts with plain glyphs at
  // type 0. Antialias on then gives type 34, and outline adds one more for 35.
  selectDefaultFont();
  drawn("A" + block(kBlockAntialiasOn) + "B" + block(kBlockOutlineOn) + "C");
  EXPECT_EQ(fontOfGlyph("A").type, 0);
  EXPECT_EQ(fontOfGlyph("B").type, 34);
  EXPECT_EQ(fontOfGlyph("C").type, 35);
}

TEST_F(DisplayCodeTest, WaitsHoldUntilTheOwnerLetsGo) {
  TextRenderer r = drawn("A" + block(kBlockKeyWait) + "B");
  r.keyWaitPending = false;
  // The draws are cleared so that the search finds only what the second pass draws.
  recorder().draws.clear();
  // With the pending flag cleared by the owner, drawing again carries on past the wait to B.
  drawText(r, true, 0, 1, 1);
  EXPECT_NE(recorder().firstText("B"), nullptr);
  EXPECT_FALSE(r.keyWaitPending);

  TextRenderer t = drawn("A" + block(kBlockShortWait) + "B");
  // A timed wait with no frames left lets the next pass draw B and stays at zero.
  t.timedWaitFrames = 0;
  recorder().draws.clear();
  drawText(t, true, 0, 1, 1);
  EXPECT_NE(recorder().firstText("B"), nullptr);
  EXPECT_EQ(t.timedWaitFrames, 0);
}

TEST_F(DisplayCodeTest, RubyIsSpreadOverItsBaseOrCentredInOnePiece) {
  systemState.systemValue23 = 12;  // ruby glyphs 12 wide
  // Narrower than the base: each ruby character in the middle of its part.
  drawn(block(kBlockRuby) + "漢字,かな]A");
  // Base glyphs are 24 wide and ruby glyphs 12 wide, so each ruby character sits (24 - 12) / 2 = 6
  // pixels into its base character's part, 12 pixels above the line.
  EXPECT_EQ(glyph("漢").x, 0);
  EXPECT_EQ(glyph("字").x, 24);
  EXPECT_EQ(glyph("か").x, 0 + (24 - 12) / 2);
  EXPECT_EQ(glyph("な").x, 24 + (24 - 12) / 2);
  EXPECT_EQ(glyph("か").y, -12);
  EXPECT_EQ(glyph("か").colour, 0xFF000000u);  // colour 13 is beyond this palette
  EXPECT_EQ(recorder().fontOf(glyph("か").handle).size, 12);
  EXPECT_EQ(glyph("A").x, 48);  // the pen ends where the base ended

  // Three characters over 48 pixels: i x B / m.
  drawn(block(kBlockRuby) + "漢字,かんじ]");
  // 48 pixels shared by three characters gives parts 16 wide, so the middle one starts at 16 plus
  // (16 - 12) / 2 = 18.
  EXPECT_EQ(glyph("ん").x, 16 + 2);

  // Wider than the base: one piece, centred.
  drawn(block(kBlockRuby) + "字,かんじ]A");
  // Ruby 36 wide over a base 24 wide is one draw centred at 12 - 18 = -6. The pen still ends at
  // the base's width.
  EXPECT_EQ(glyph("かんじ").x, 24 / 2 - 36 / 2);
  EXPECT_EQ(glyph("A").x, 24);
}

TEST_F(DisplayCodeTest, RubyRevealFollowsTheDataVersion) {
  const std::string text = block(kBlockRuby) + "漢字,かな]A";
  // Current games reveal the base by progress, the ruby with the whole base.
  setVersion(230);
  // At version 230 a progress of 1 shows only the first base glyph and no ruby. A progress of 5
  // shows the ruby and the A after the group.
  drawn(text, 1);
  EXPECT_NE(recorder().firstText("漢"), nullptr);
  EXPECT_EQ(recorder().firstText("字"), nullptr);
  EXPECT_EQ(recorder().firstText("か"), nullptr);
  drawn(text, 5);
  EXPECT_NE(recorder().firstText("な"), nullptr);
  EXPECT_NE(recorder().firstText("A"), nullptr);

  // Older games show the whole group at once and move the reveal past it.
  setVersion(220);
  TextRenderer r = drawn(text, 1);
  EXPECT_NE(recorder().firstText("字"), nullptr);
  EXPECT_NE(recorder().firstText("な"), nullptr);
  EXPECT_EQ(r.progress, 17 - 7);  // behind the group, less its base
}

TEST_F(DisplayCodeTest, IconsTakeTheirSizeAndThreeUnitsOfReveal) {
  // Entry 3 gives handle 555, width 20 and height 30. The earlier entries are empty.
  iconTable.icons = {{}, {}, {}, {555, 20, 30}};

  TextRenderer r = drawn(block(kBlockIcon, 3) + "A");
  const Draw& icon = recorder().draws[0];
  EXPECT_EQ(icon.call, 'G');
  EXPECT_EQ(icon.handle, 555);
  EXPECT_EQ(icon.x, 0);
  EXPECT_EQ(icon.y, 0);
  EXPECT_EQ(icon.x2, 20);
  EXPECT_EQ(icon.y2, 30);
  EXPECT_EQ(glyph("A").x, 20);
  // A 30-high line puts a 24-high glyph 6 pixels lower.
  EXPECT_EQ(glyph("A").y, 6);  // the icon made the line 30 high
  EXPECT_EQ(r.lineHeights[0], 30);

  // The icon takes three units of reveal, so A needs a progress of 4.
  drawn(block(kBlockIcon, 3) + "A", 3);
  EXPECT_EQ(recorder().firstText("A"), nullptr);
  drawn(block(kBlockIcon, 3) + "A", 4);
  EXPECT_NE(recorder().firstText("A"), nullptr);

  // Scaled by the size code; icons without a graph take no room.
  drawn(block(kBlockImageSize, 50) + block(kBlockIcon, 3) + block(kBlockIcon, 2) + block(kBlockIcon, 9999) + "A");
  EXPECT_EQ(recorder().draws[0].x2, 10);
  EXPECT_EQ(glyph("A").x, 10);
}

TEST_F(DisplayCodeTest, SharpIconsSetTheFilterBackUnlessThePictureKeepsItNearest) {
  iconTable.icons = {{}, {555, 8, 8}};
  gameBasicData.byteSettings[18] = 1;
  // The sharp icon is drawn between two filter calls: the first sets 0, and the last sets 1.
  drawn(block(kBlockIconSharp, 1));
  ASSERT_EQ(recorder().draws.size(), 3u);
  EXPECT_EQ(recorder().draws[0].call, 'F');
  EXPECT_EQ(recorder().draws[0].handle, 0);
  EXPECT_EQ(recorder().draws[2].handle, 1);

  // With nearestAfterSharp set, the full redraw ends with a filter call of 0, the same value used
  // for the icon.
  TextRenderer r;
  r.nearestAfterSharp = 1;
  r.shownText = block(kBlockIconSharp, 1);
  drawText(r, false, 0, 1, 1);
  r.progress = 100;
  recorder().draws.clear();
  drawText(r, true, 0, 1, 1);
  EXPECT_EQ(recorder().draws.back().handle, 0);
}

TEST_F(DisplayCodeTest, UnknownKindsAndBadBlocksAreSteppedOverWhole) {
  // Kind 8 is never made; a colour block with a wrong length carries no value.
  const std::string unknown = std::string("\x01\x03\x08\x0E", 4);
  const std::string shortColour = std::string("\x01\x03\x02\x0F", 4);
  TextRenderer r = drawn("A" + unknown + shortColour + "B");
  // Both blocks are stepped over whole: B advances only past A to 12 and keeps palette colour 0.
  EXPECT_EQ(glyph("B").x, 12);
  EXPECT_EQ(glyph("B").colour, paletteEntry(0));
  // A stray 0x01 draws nothing.
  drawn(std::string("A\x01") + "B");
  // Only A and B are drawn.
  EXPECT_EQ(recorder().texts().size(), 2u);
  // A backslash marker is a backslash glyph.
  drawn(std::string(kBackslashMarker) + "n");
  EXPECT_NE(recorder().firstText("\\"), nullptr);
  // The backslash glyph takes a normal 12-pixel advance, so n starts at 12.
  EXPECT_EQ(glyph("n").x, 12);
}

}  // namespace
