// The default face, the font slots, the cache's flush rules and the size
// rule.

#include <gtest/gtest.h>

#include "media/text_test_support.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "state/game_state_links.h"
#include "state/system_variables.h"
#include "state/variable_store.h"

namespace {

// These tests drive the font cache through selectDefaultFont, getFontHandle, setFontSlot,
// clearFontCache and clampFontSize, and check the results through the recorder that TextTest
// supplies. The default face comes from a chain picked by the code page in byteSettings[17], and
// the smoothing byte picks the font types and size factor. Handles are cached per combination of
// slot, size, thickness, edge and last argument. The cache flushes on clearFontCache, on a slot
// change, on a new thickness, and before the call after more than a hundred creations. A face that
// cannot be made falls back to the default and is reported once.
class FontCacheTest : public TextTest {};

TEST_F(FontCacheTest, TheDefaultFaceFollowsTheCodePageChain) {
  struct Case {
    int codePage;
    std::set<std::string> available;
    std::string installed;
    std::string expected;
  };
  const Case cases[] = {
      {1, {"Meiryo", "MS UI Gothic"}, "", "Meiryo"},
      {1, {"MS UI Gothic"}, "", "MS UI Gothic"},
      {101, {"MS UI Gothic"}, "", "MS UI Gothic"},
      {-3, {"MS UI Gothic"}, "", "MS UI Gothic"},  // a negative byte counts as 1 or below
      {102, {"Batang", "Gulim"}, "", "Batang"},
      {3, {"新細明體"}, "", "新細明體"},
      {4, {"SimSun"}, "", "SimSun"},
      {5, {"Times New Roman"}, "", "Times New Roman"},
      {7, {"MS Serif"}, "", "MS Serif"},
      {6, {}, "", "Arial"},
      {2, {}, "", "Malgun Gothic"},
      // A face of this machine ends every chain.
      {2, {}, "IPAGothic", "IPAGothic"},
      {1, {}, "IPAGothic", "IPAGothic"},
  };
  for (const Case& c : cases) {
    recorder().available = c.available;
    recorder().installedFallback = c.installed;
    gameBasicData.byteSettings[17] = static_cast<int8_t>(c.codePage);
    gameBasicData.stringSettings[3] = "";
    selectDefaultFont();
    EXPECT_EQ(fontCache.defaultFontName, c.expected) << c.codePage;
    // Slot 0 takes the chosen default, while slot 1 keeps the face the fixture gave it.
    EXPECT_EQ(fontCache.slotFontNames[0], c.expected);
    EXPECT_EQ(fontCache.slotFontNames[1], "Face1");
    EXPECT_EQ(systemState.defaultFontName, c.expected);
  }
  // From 8 on no chain: the face stays.
  gameBasicData.byteSettings[17] = 9;
  selectDefaultFont();
  // The face is still the one the last case chose.
  EXPECT_EQ(fontCache.defaultFontName, "IPAGothic");
}

TEST_F(FontCacheTest, TheSmoothingSettingChoosesTypesAndResolution) {
  struct Case {
    int setting, plain, edged, smoothing, sizeFactor;
  };
  // Setting 0 gives plain and edged types 34 and 35 with smoothing; settings 1 and 2 give types 0
  // and 1 without it, and 2 also doubles the size factor to 200.
  for (const Case c : {Case{0, 34, 35, 1, 100}, Case{1, 0, 1, 0, 100}, Case{2, 0, 1, 0, 200}}) {
    gameBasicData.byteSettings[14] = static_cast<int8_t>(c.setting);
    selectDefaultFont();
    EXPECT_EQ(fontCache.plainFontType, c.plain) << c.setting;
    EXPECT_EQ(fontCache.edgedFontType, c.edged) << c.setting;
    EXPECT_EQ(fontCache.smoothingIndex, c.smoothing) << c.setting;
    EXPECT_EQ(fontCache.sizeFactor, c.sizeFactor) << c.setting;
  }
}

TEST_F(FontCacheTest, EachCombinationIsMadeOnceUntilAFlush) {
  // The arguments are slot 1, size 20, thickness 5, edge 0 and a last argument of -1; the fourth
  // is the edge, as the clamp test shows.
  const int32_t a = getFontHandle(1, 20, 5, 0, -1);
  EXPECT_EQ(getFontHandle(1, 20, 5, 0, -1), a);
  // A different edge or a different last argument makes a new font; the edged one is made as type
  // 35, and the one with last argument 0 as type 0.
  EXPECT_NE(getFontHandle(1, 20, 5, 2, -1), a);
  EXPECT_NE(getFontHandle(1, 20, 5, 0, 0), a);
  EXPECT_EQ(recorder().created.size(), 3u);
  EXPECT_EQ(recorder().created[0].face, "Face1");
  EXPECT_EQ(recorder().created[1].type, 35);
  EXPECT_EQ(recorder().created[2].type, 0);
  EXPECT_EQ(fontCache.creationCount, 3);

  // The flush releases all three fonts and zeroes the count, so the same combination is made again
  // with a new handle.
  clearFontCache();
  EXPECT_EQ(recorder().released.size(), 3u);
  EXPECT_EQ(fontCache.creationCount, 0);
  EXPECT_NE(getFontHandle(1, 20, 5, 0, -1), a);
}

TEST_F(FontCacheTest, MoreThanAHundredCreationsFlushBeforeTheNextCall) {
  const int32_t first = getFontHandle(0, 10, 5, 0, -1);
  // Sizes 11 to 110 add 100 creations for 101 in all, and no flush has happened yet.
  for (int size = 11; size <= 110; ++size) getFontHandle(0, size, 5, 0, -1);
  EXPECT_EQ(fontCache.creationCount, 101);
  EXPECT_TRUE(recorder().released.empty());
  // Even a combination already made is made anew after the flush.
  const int32_t again = getFontHandle(0, 10, 5, 0, -1);
  EXPECT_NE(again, first);
  // The flush at the start of this call releases all 101, and the new font restarts the count at
  // 1.
  EXPECT_EQ(recorder().released.size(), 101u);
  EXPECT_EQ(fontCache.creationCount, 1);
}

TEST_F(FontCacheTest, AFaceThatCannotBeMadeFallsBackToTheDefaultAndIsReportedOnce) {
  // Face2 cannot be made, so slot 2 is made with the default face instead, its name is rewritten,
  // and one two-line report is shown.
  recorder().failing = {"Face2"};
  const int32_t font = getFontHandle(2, 24, 5, 0, -1);
  ASSERT_GT(font, 0);
  EXPECT_EQ(recorder().fontOf(font).face, "Meiryo");
  EXPECT_EQ(fontCache.slotFontNames[2], "Meiryo");
  ASSERT_EQ(textReports().size(), 1u);
  EXPECT_EQ(textReports()[0].line1, "Face2");
  EXPECT_EQ(textReports()[0].line2, "This font was not generable.");

  // Asked for again (say after a load), the same face is not reported again.
  fontCache.slotFontNames[2] = "Face2";
  getFontHandle(2, 30, 5, 0, -1);
  EXPECT_EQ(textReports().size(), 1u);

  // When the default fails too, the failure stays until the next flush.
  recorder().failing = {"Face2", "Meiryo"};
  fontCache.slotFontNames[2] = "Face2";
  const size_t made = recorder().created.size();
  EXPECT_LE(getFontHandle(2, 40, 5, 0, -1), 0);
  EXPECT_LE(getFontHandle(2, 40, 5, 0, -1), 0);
  EXPECT_EQ(recorder().created.size(), made);
  EXPECT_EQ(fontCache.creationCount, 1);
}

// A large size whose face fails flushes the cache before the fallback is
// made; the fallback must still be kept for that size.
TEST_F(FontCacheTest, ALargeSizeKeepsItsFallbackAfterTheFlush) {
  recorder().failing = {"Face2"};
  // At size 510 the failure flushes the cache before the fallback is made; the second call must
  // still find that fallback without a new creation.
  const int32_t font = getFontHandle(2, 510, 5, 0, -1);
  ASSERT_GT(font, 0);
  const size_t made = recorder().created.size();
  EXPECT_EQ(getFontHandle(2, 510, 5, 0, -1), font);
  EXPECT_EQ(recorder().created.size(), made);
}

TEST_F(FontCacheTest, SizesBeyondWhatFontsCanBeAreClamped) {
  // Oversized requests are clamped to kMaxFontPixels. One pixel over shares its cache key and so
  // its handle, a negative size becomes 1, and an edge of 40 becomes kMaxEdgeSize.
  const int32_t big = getFontHandle(0, 2000000000, 5, 0, -1);
  EXPECT_EQ(recorder().fontOf(big).size, kMaxFontPixels);
  EXPECT_EQ(getFontHandle(0, kMaxFontPixels + 1, 5, 0, -1), big);
  EXPECT_EQ(recorder().fontOf(getFontHandle(0, -5, 5, 0, -1)).size, 1);
  EXPECT_EQ(recorder().fontOf(getFontHandle(9, 20, 5, 40, -1)).face, "Face3");
  EXPECT_EQ(recorder().fontOf(getFontHandle(9, 20, 5, 40, -1)).edge, kMaxEdgeSize);
}

TEST_F(FontCacheTest, FontSlotsRecordRequestsAndFallBack) {
  // A face that can be made gives state 1; an unknown one keeps the requested name in systemState,
  // sets state -1 and leaves the cache on the game's face for the slot.
  EXPECT_TRUE(setFontSlot(1, "Other"));
  EXPECT_EQ(fontCache.slotFontNames[1], "Other");
  EXPECT_EQ(systemState.fontSlotNames[1], "Other");
  EXPECT_EQ(systemState.fontSlotStates[1], 1);

  setFontSlot(1, "Nowhere");
  EXPECT_EQ(fontCache.slotFontNames[1], "Face1");
  EXPECT_EQ(systemState.fontSlotNames[1], "Nowhere");
  EXPECT_EQ(systemState.fontSlotStates[1], -1);

  // The empty name gives the game's own face back, or the default.
  setFontSlot(2, "Other");
  setFontSlot(2, "");
  EXPECT_EQ(fontCache.slotFontNames[2], "Face2");
  EXPECT_EQ(systemState.fontSlotStates[2], 0);
  // With stringSettings[6] emptied, slot 3 has no game face and takes the default.
  gameBasicData.stringSettings[6] = "";
  setFontSlot(3, "");
  EXPECT_EQ(fontCache.slotFontNames[3], "Meiryo");

  // Slot 4 is the string-input box's face.
  setFontSlot(4, "Other");
  // Slot 4 also writes systemState.defaultFontName, which goes back to the default face when the
  // request fails.
  EXPECT_EQ(systemState.defaultFontName, "Other");
  setFontSlot(4, "Nowhere");
  EXPECT_EQ(systemState.defaultFontName, "Meiryo");
  EXPECT_EQ(systemState.fontSlotStates[4], -1);

  // A change of slot flushes the cache.
  getFontHandle(0, 20, 5, 0, -1);
  setFontSlot(0, "Other");
  EXPECT_EQ(fontCache.creationCount, 0);
  // Slot 7 is accepted too.
  EXPECT_TRUE(setFontSlot(7, "Other"));
}

TEST_F(FontCacheTest, TheSizeRuleByScaleAndVersion) {
  struct Case {
    int scale, version, size, expected;
    // Cases that give a fifth value run on platform 1; the rest run on platform 2.
    uint32_t platform = 2;
  };
  // The upper bound is 128 divided by the scale (64 at 2, 42 at 3). The lower bound is 4 at scale
  // 1 from version 230, 7 before it, and 2 at scale 2. Platform 1 takes one off some sizes: 8
  // becomes 7, 26 becomes 25, and 4 at scale 2 becomes 3.
  const Case cases[] = {
      {1, 230, 3, 4},          {1, 230, 8, 7, 1},     {1, 230, 8, 8},          {1, 230, 200, 128},
      {1, 230, 26, 25, 1},     {1, 210, 5, 7},        {1, 210, 300, 128},      {2, 230, 1, 2},
      {2, 230, 4, 3, 1},       {2, 230, 100, 64},     {2, 210, 100, 64},       {3, 230, 100, 42},
      {1, 230, -2000000000, 4}, {2, 230, 2000000000, 64},
  };
  for (const Case& c : cases) {
    screenScale = c.scale;
    setVersion(c.version);
    screenState.osVersion.platformId = c.platform;
    EXPECT_EQ(clampFontSize(c.size), c.expected) << c.scale << " " << c.version << " " << c.size;
  }
}

TEST_F(FontCacheTest, LoadsAndTheThicknessVariableReachTheCacheThroughTheStateLinks) {
  // Loads reach the cache only through this link, so it must be set.
  ASSERT_NE(gameStateLinks.clearFontCache, nullptr);
  getFontHandle(0, 20, 5, 0, -1);
  gameStateLinks.setFontSlot(1, "Other");
  EXPECT_EQ(fontCache.slotFontNames[1], "Other");
  EXPECT_EQ(fontCache.creationCount, 0);

  getFontHandle(0, 20, 5, 0, -1);
  // Writing the value it already holds keeps the cache; 11 is stored as 10 and flushes it.
  writeSystemVariable(variableStore, 125, systemState.systemValue125);
  EXPECT_EQ(fontCache.creationCount, 1);  // the same thickness keeps the fonts
  writeSystemVariable(variableStore, 125, 11);
  EXPECT_EQ(systemState.systemValue125, 10);
  EXPECT_EQ(fontCache.creationCount, 0);
}

// With the kit itself: a flush leaves fonts made outside the cache alive.
TEST(FontCacheKitTest, AFlushKeepsFontsMadeElsewhere) {
  // This font is made by the kit directly, outside the cache.
  const int32_t outside = kitCreateFont("", 16, 5, 34);
  ASSERT_GT(outside, 0);
  // This test has no fixture, so it saves the global cache, works on a fresh one and puts it back
  // afterwards.
  const FontCache kept = fontCache;
  fontCache = FontCache();
  selectDefaultFont();
  const int32_t cached = getFontHandle(0, 18, 5, 0, -1);
  ASSERT_GT(cached, 0);
  clearFontCache();
  EXPECT_EQ(kitIsFontValid(outside), 1);
  EXPECT_EQ(kitIsFontValid(cached), 0);
  fontCache = kept;
  kitReleaseHandle(outside);
}

}  // namespace
