/*
 * Tests the Game.dat reader against a file built by hand from its layout and against files
 * produced by buildGameDat, plain, scrambled and in a code page. The cases cover the settings read
 * back, the limits and derived screen sizes that only a whole file receives, locale choice from
 * the code-page setting, the editor-version warning, the end marker, and broken offsets that must
 * leave the record untouched. Each load goes through put and then checks the caught reports and
 * message boxes.
 */
#include <gtest/gtest.h>

#include "builder/game_dat_writer.h"
#include "data/game_basic_data.h"
#include "data_test_support.h"

namespace {

class GameBasicDataTest : public DataFileTest {
 protected:
  // Stores the bytes at the data folder's BasicData/Game.dat and returns the path that
  // loadGameBasicData then takes.
  std::string put(const std::vector<uint8_t>& file) { return putDataFile("BasicData/Game.dat", file); }
};

// Game.dat made by hand from its layout, plain and UTF-8.
std::vector<uint8_t> handMadeGameDat(uint8_t endMarker = 0xC3) {
  std::vector<uint8_t> f;
  bytes(f, {0x00, 'K', 0x00, 0x00, 'O', 'V', 0x00, 'A', 'M', 'U'});  // seeds 0, letters, 'U' at 9
  le32(f, 22);                                                        // 22 byte settings
  bytes(f, {16, 8, 4, 0, 30, 1, 0, 5, 0, 0, 0, 6, 6, 0, 0, 2, 3, 1, 0, 1, 0, 1});  // tile 16, fps 30, custom 1
  le32(f, 2);                                                         // 2 strings
  str(f, "Hand Title");
  str(f, "unused");
  // Fields A, B and C hold absolute offsets within the file, so their places are remembered and
  // patched once the positions they point to are known.
  size_t endMarkerField = f.size();
  le32(f, 0);                                                         // A, patched below
  le32(f, 2);                                                         // L: two spread characters
  le32(f, 19);                                                        // 19 shorts
  // 15 speeds plus data version, width, height and editor version make the 19 shorts that the
  // count declares.
  for (int i = 0; i < 15; ++i) le16(f, static_cast<int16_t>(i == 3 ? 0 : 5));  // speeds, short 3 = 0
  le16(f, 250);                                                       // data version
  le16(f, 800);                                                       // width
  le16(f, 600);                                                       // height
  le16(f, 314);                                                       // editor version
  size_t tableField = f.size();
  le32(f, 0);                                                         // B
  le32(f, 0);                                                         // C
  size_t text = f.size();
  bytes(f, {'h', 'i'});
  size_t first = f.size();
  le16(f, static_cast<int16_t>(text - 1));                            // 'h' = (text - 1) + 1
  le16(f, static_cast<int16_t>(text));                                // 'i' = text + 1
  size_t second = f.size();
  le16(f, 1);
  le16(f, 1);
  // The marker's own offset goes into field A, so its byte has to be the last one written; the
  // damage cases rely on that.
  size_t marker = f.size();
  f.push_back(endMarker);
  // Writes value as four little-endian bytes over space already reserved; for example, 0x1234
  // gives f[at] = 0x34 and f[at + 1] = 0x12, with the other two bytes 0.
  auto patch = [&](size_t at, size_t value) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  patch(endMarkerField, marker);
  patch(tableField, first);
  patch(tableField + 4, second);
  return f;
}

TEST_F(GameBasicDataTest, HandMadeFileReadsToItsSettings) {
  GameBasicData data;
  // The loader returns 1 for a whole file and 0 otherwise; true allows it to show message boxes.
  ASSERT_EQ(loadGameBasicData(put(handMadeGameDat()), true, data), 1);
  EXPECT_TRUE(quiet());
  EXPECT_EQ(data.tileSizeSetting(), 16);
  EXPECT_EQ(data.frameRate(), 30);
  EXPECT_EQ(data.customScreenSize(), 1);
  // The load sets fileIsUtf8 to 1 for this file, while a new record holds -1.
  EXPECT_EQ(data.fileIsUtf8, 1);
  EXPECT_EQ(data.gameTitle(), "Hand Title");
  EXPECT_EQ(data.stringAt(gameSetting::spreadText), "hi");
  // The file lists only two strings, but the record keeps all 13 slots, and spreadText is filled
  // from the spread characters instead of the string list.
  EXPECT_EQ(data.stringSettings.size(), 13u);
  EXPECT_EQ(data.shortAt(3), 1);  // a speed below 1 becomes 1
  EXPECT_EQ(data.moveSpeedA(0), 5);
  EXPECT_EQ(data.dataVersion(), 250);
  EXPECT_EQ(data.screenWidthSetting(), 800);
  EXPECT_EQ(data.screenHeightSetting(), 600);
  EXPECT_EQ(data.shortAt(19), 0);  // beyond the file's 19 shorts: the default
  // Byte settings 22 to 34 keep their defaults.
  EXPECT_EQ(data.byteSettings.size(), 35u);
  EXPECT_EQ(data.byteAt(22), 1);
  EXPECT_EQ(data.byteAt(34), 0);
}

GameBasicData richData() {
  GameBasicData data;
  // Each byte setting gets its own value i + 2, so a setting read into the wrong slot shows up.
  for (size_t i = 0; i < data.byteSettings.size(); ++i) data.byteSettings[i] = static_cast<int8_t>(i + 2);
  data.byteSettings.push_back(-7);  // a file may hold more than 35
  // The locale and screen settings get values the loader keeps: custom size 1 with 1024 × 768 lies
  // inside the clamp seen in the screen-size cases, so the round trip compares equal.
  data.byteSettings[gameSetting::codePageSetting] = 1;
  data.byteSettings[gameSetting::languageSetting] = 0;
  data.byteSettings[gameSetting::customScreenSize] = 1;
  for (size_t i = 0; i < data.shortSettings.size(); ++i) data.shortSettings[i] = static_cast<int16_t>(100 + i);
  data.shortSettings[gameSetting::screenWidthSetting] = 1024;
  data.shortSettings[gameSetting::screenHeightSetting] = 768;
  // 12345 survives because the file is UTF-8; a code-page file reads with data version 229.
  data.shortSettings[gameSetting::dataVersion] = 12345;
  data.shortSettings[gameSetting::editorVersion] = 300;
  for (size_t i = 0; i < data.stringSettings.size(); ++i) data.stringSettings[i] = "setting " + std::to_string(i) + " 日本語";
  data.stringSettings[gameSetting::spreadText] = "spread over the file";
  data.stringSettings.push_back("extra");
  return data;
}

TEST_F(GameBasicDataTest, RichRecordRoundTripsPlainAndScrambled) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    GameBasicData written = richData();
    GameDatOptions options;
    options.scrambled = scrambled;
    GameBasicData read;
    ASSERT_EQ(loadGameBasicData(put(buildGameDat(written, options)), true, read), 1);
    EXPECT_TRUE(quiet());
    written.fileIsUtf8 = 1;
    EXPECT_EQ(read.byteSettings, written.byteSettings);
    EXPECT_EQ(read.shortSettings, written.shortSettings);
    EXPECT_EQ(read.stringSettings, written.stringSettings);
    EXPECT_EQ(read.fileIsUtf8, 1);
  }
}

TEST_F(GameBasicDataTest, ScrambledFileWithZeroSeedsReadsTheSameBytes) {
  GameDatOptions options;
  options.scrambled = true;
  options.seeds = {0, 0, 0};
  GameBasicData read;
  ASSERT_EQ(loadGameBasicData(put(buildGameDat(richData(), options)), true, read), 1);
  EXPECT_EQ(read.stringAt(gameSetting::spreadText), "spread over the file");
}

TEST_F(GameBasicDataTest, CodePageFileConvertsItsStringsAndLowersTheDataVersion) {
  GameBasicData written;
  written.stringSettings[gameSetting::gameTitle] = "テストゲーム";
  GameDatOptions options;
  options.utf8 = false;
  GameBasicData read;
  ASSERT_EQ(loadGameBasicData(put(buildGameDat(written, options)), true, read), 1);
  EXPECT_EQ(read.gameTitle(), "テストゲーム");
  EXPECT_EQ(read.fileIsUtf8, 0);
  // A whole code-page file reads with data version 229, whatever was written.
  EXPECT_EQ(read.dataVersion(), 229);
}

TEST_F(GameBasicDataTest, ScreenSizeFollowsTileSizeOrIsClamped) {
  // With custom 0 the size follows the tile: 16 gives 320 × 240 and 48 gives 960 × 720, both 20 ×
  // 15 tiles. With custom 1 each side is clamped: width 50 rises to 100 and 5000 falls to 1920,
  // height 2000 falls to 1440 and 99 rises to 100.
  struct Case {
    int tile, custom, width, height, wantWidth, wantHeight;
  } const cases[] = {
      {16, 0, 999, 999, 320, 240},
      {48, 0, 50, 50, 960, 720},
      {32, 1, 50, 2000, 100, 1440},
      {32, 1, 5000, 99, 1920, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.tile << " custom " << c.custom);
    GameBasicData written;
    written.byteSettings[gameSetting::tileSizeSetting] = static_cast<int8_t>(c.tile);
    written.byteSettings[gameSetting::customScreenSize] = static_cast<int8_t>(c.custom);
    written.shortSettings[gameSetting::screenWidthSetting] = static_cast<int16_t>(c.width);
    written.shortSettings[gameSetting::screenHeightSetting] = static_cast<int16_t>(c.height);
    GameBasicData read;
    ASSERT_EQ(loadGameBasicData(put(buildGameDat(written)), true, read), 1);
    EXPECT_EQ(read.screenWidthSetting(), c.wantWidth);
    EXPECT_EQ(read.screenHeightSetting(), c.wantHeight);
  }
}

TEST_F(GameBasicDataTest, CodePageSettingChoosesTheLocaleAndLanguage) {
  // Settings 0 and 1 give index 1 and keep the written language; 5 gives index 5 with language 1;
  // 10 and 12 fall back to index 1 and language 1 and raise one report.
  struct Case {
    int setting, language, wantIndex, wantLanguage;
    bool reported;
  } const cases[] = {
      {0, 0, 1, 0, false}, {1, 0, 1, 0, false}, {1, 1, 1, 1, false},
      {5, 0, 5, 1, false}, {10, 0, 1, 1, true}, {12, 0, 1, 1, true},  // past the locale table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Cleared every round, so one case's reports are not counted in the next.
    CaughtMessages::get().clear();
    GameBasicData written;
    written.byteSettings[gameSetting::codePageSetting] = static_cast<int8_t>(c.setting);
    written.byteSettings[gameSetting::languageSetting] = static_cast<int8_t>(c.language);
    GameBasicData read;
    ASSERT_EQ(loadGameBasicData(put(buildGameDat(written)), true, read), 1);
    // The load writes the chosen locale into the globals codePageIndex and currentLanguage.
    EXPECT_EQ(codePageIndex, c.wantIndex);
    EXPECT_EQ(currentLanguage, c.wantLanguage);
    ASSERT_EQ(reports().size(), c.reported ? 1u : 0u);
    // A code page without an entry is its own report; the file is not damaged.
    if (c.reported) {
      EXPECT_NE(reports()[0].find("code page setting " + std::to_string(c.setting)), std::string::npos) << reports()[0];
      EXPECT_EQ(reports()[0].find("corrupted"), std::string::npos) << reports()[0];
    }
  }
}

TEST_F(GameBasicDataTest, NewerEditorVersionWarnsOnlyWithMessages) {
  struct Case {
    int version;
    bool messages;
    size_t boxes;
  } const cases[] = {{314, true, 0}, {315, true, 1}, {315, false, 0}};
  for (const Case& c : cases) {
    CaughtMessages::get().clear();
    GameBasicData written;
    written.shortSettings[gameSetting::editorVersion] = static_cast<int16_t>(c.version);
    GameBasicData read;
    ASSERT_EQ(loadGameBasicData(put(buildGameDat(written)), c.messages, read), 1);
    ASSERT_EQ(boxes().size(), c.boxes);
    if (c.boxes) {
      EXPECT_NE(boxes()[0].find("3.15"), std::string::npos) << boxes()[0];
      EXPECT_NE(boxes()[0].find("3.14"), std::string::npos) << boxes()[0];
    }
  }
}

TEST_F(GameBasicDataTest, EndMarkerMustBeC2OrC3) {
  // 0xC2 and 0xC3 are accepted; 0xC4 and 0x00 make the load return 0 with one report.
  for (uint8_t marker : {0xC2, 0xC3, 0xC4, 0x00}) {
    SCOPED_TRACE(static_cast<int>(marker));
    CaughtMessages::get().clear();
    GameBasicData read;
    bool good = marker == 0xC2 || marker == 0xC3;
    EXPECT_EQ(loadGameBasicData(put(handMadeGameDat(marker)), true, read), good ? 1 : 0);
    EXPECT_EQ(reports().size(), good ? 0u : 1u);
    // The settings read stay either way.
    EXPECT_EQ(read.gameTitle(), "Hand Title");
    EXPECT_EQ(read.screenWidthSetting(), 800);
    // Only a whole file gets the limits: the file's speed 0 is raised to 1
    // there, and kept as read after a wrong marker.
    EXPECT_EQ(read.shortAt(3), good ? 1 : 0);
  }
}

TEST_F(GameBasicDataTest, WrongEndMarkerSkipsTheLimitsAndTheDerivedSizes) {
  GameBasicData written;
  written.byteSettings[gameSetting::customScreenSize] = 0;
  written.byteSettings[gameSetting::tileSizeSetting] = 16;
  written.shortSettings[gameSetting::screenWidthSetting] = 50;
  written.shortSettings[gameSetting::screenHeightSetting] = 2000;
  written.byteSettings[gameSetting::codePageSetting] = 1;
  written.shortSettings[gameSetting::dataVersion] = 12000;
  GameDatOptions options;
  options.endMarker = 0x00;
  options.utf8 = false;  // a whole code-page file would take data version 229
  GameBasicData read;
  // With tile 16 and custom 0, a whole file would come back as 320 × 240 with data version 229; a
  // wrong marker keeps width 50, height 2000 and 12000 exactly as written.
  EXPECT_EQ(loadGameBasicData(put(buildGameDat(written, options)), true, read), 0);
  EXPECT_EQ(read.screenWidthSetting(), 50);
  EXPECT_EQ(read.screenHeightSetting(), 2000);
  EXPECT_EQ(read.dataVersion(), 12000);
}

TEST_F(GameBasicDataTest, MissingFileShowsItsMessageOnlyWhenAllowed) {
  GameBasicData read;
  // With messages off a missing file returns 0 silently; with messages on it shows one box naming
  // the path, and the record keeps its defaults.
  EXPECT_EQ(loadGameBasicData(dataPath + "BasicData/Game.dat", false, read), 0);
  EXPECT_TRUE(quiet());
  EXPECT_EQ(loadGameBasicData(dataPath + "BasicData/Game.dat", true, read), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("BasicData/Game.dat"), std::string::npos);
  EXPECT_EQ(read.gameTitle(), GameBasicData().gameTitle());
}

TEST_F(GameBasicDataTest, OffsetsOutsideTheFileAreDamageAndChangeNothing) {
  // Each case breaks one offset or count of the hand-made file.
  struct Case {
    // Seeds and letters take bytes 0 to 9 and the byte-setting count bytes 10 to 13, so f[13] =
    // 0x7F makes that count huge; the 22 settings put the string count at bytes 36 to 39, and 0x80
    // in its top byte makes it negative.
    const char* name;
    void (*breakIt)(std::vector<uint8_t>&);
  } const cases[] = {
      {"byte count huge", [](std::vector<uint8_t>& f) { f[13] = 0x7F; }},
      {"string count negative", [](std::vector<uint8_t>& f) { f[36 + 3] = 0x80; }},
      // The marker is the last byte: without it its offset lies outside.
      {"end marker offset past the end", [](std::vector<uint8_t>& f) { f.pop_back(); }},
      {"spread table past the end", [](std::vector<uint8_t>& f) { f.resize(f.size() - 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaughtMessages::get().clear();
    std::vector<uint8_t> file = handMadeGameDat();
    c.breakIt(file);
    GameBasicData read;
    // The title is set before loading, so finding "before" afterwards proves the damaged file
    // changed no setting.
    read.stringSettings[gameSetting::gameTitle] = "before";
    EXPECT_EQ(loadGameBasicData(put(file), true, read), 0);
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_EQ(read.gameTitle(), "before");
  }
}

TEST_F(GameBasicDataTest, NewRecordHoldsTheDefaults) {
  GameBasicData data;
  EXPECT_EQ(data.tileSizeSetting(), 32);
  EXPECT_EQ(data.frameRate(), 60);
  EXPECT_EQ(data.screenWidthSetting(), 640);
  EXPECT_EQ(data.screenHeightSetting(), 480);
  EXPECT_EQ(data.dataVersion(), 10000);
  EXPECT_EQ(data.editorVersion(), 314);
  EXPECT_EQ(data.moveSpeedB(6), 64);
  EXPECT_EQ(data.codePageSetting(), 1);
  // -1 marks a record that no load has filled; a load sets 1 for UTF-8 and 0 for a code page.
  EXPECT_EQ(data.fileIsUtf8, -1);
  EXPECT_FALSE(data.gameTitle().empty());
}

}  // namespace
