// The extended command run by an interpreter in a game folder of its own:
// the whole-chip setting texts, folders, screenshots and file copies, and
// the refusal of every name that would leave the game folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "interpreter/script_codes.h"
#include "interpreter/script_harness.h"
#include "interpreter/temporary_game_folder.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"
#include "platform/primitives.h"
#include "platform/draw_state.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/whole_chip_tables.h"

namespace {

using script::kExtended;

namespace fs = std::filesystem;

// The sub-codes that the command handles in these tests. OtherSubCodesDoNothing checks that codes
// around them are ignored.
constexpr int32_t kCreateFolder = 16, kScreenshot = 17, kCopyFile = 18, kChipImages = 20;
std::string folderMessage() {
  // The expected first report line for any name that would leave the game folder.
  return translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
}
std::string chipLimitMessage(int32_t chip) {
  // The expected first report line for a chip out of range. The upper bound 65534 is fixed, and
  // the chip shown is the parsed value, which can be clamped.
  return formatMessage(translateUtf8(u"[マップ設定] チップ番号 %d は設定できません（1～%d まで）"), chip, 65534);
}

class ExtendedCommandTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    // The chip tables outlive a single test, so each test starts with them empty and leaves them
    // empty.
    clearWholeChipImages();
  }
  void TearDown() override {
    clearWholeChipImages();
    InterpreterTest::TearDown();
  }

  // One command 10001 with `subCode` and `text`, run to its end.
  void extended(int32_t subCode, const std::string& text) {
    // Builds a script of one extended command, with the sub-code as its number parameter and the
    // text as its string parameter.
    runScript(ScriptBuilder().add(kExtended, {subCode}, {text}));
  }

  // The five tables a script sets, at one index.
  struct Entry {
    std::string name;
    int32_t x, y, frames, interval;
    bool operator==(const Entry&) const = default;
  };
  // at() throws on an index past the end, so a slot that was never made fails the test instead of
  // reading out of bounds.
  static Entry entryAt(size_t k) {
    return {wholeChipImageNames().at(k), wholeChipOffsetsX().at(k), wholeChipOffsetsY().at(k),
            wholeChipFrameCounts().at(k), wholeChipFrameIntervals().at(k)};
  }
  // Returns all five lengths together, so a check also shows that the tables stay the same length.
  static std::vector<size_t> tableSizes() {
    return {wholeChipImageNames().size(), wholeChipOffsetsX().size(), wholeChipOffsetsY().size(),
            wholeChipFrameCounts().size(), wholeChipFrameIntervals().size()};
  }

  // Gives the test a game folder and an outside folder next to it. It is rebuilt for every test.
  TemporaryGameFolder folder_;
};

// Each case runs one setting on empty tables and then checks the whole result: how many slots
// there are, the entry at the chip's slot, the zero-filled slot just below it, and whether the
// tileset graphics were reloaded.
TEST_F(ExtendedCommandTest, SettingTextsFillTheChipImageTables) {
  struct Case {
    const char* text;
    size_t index;  // 0: nothing is stored
    Entry entry;
  };
  // The slot is the chip number plus one, so 40 lands at 41. Frames and interval default to 1 when
  // they are missing, zero or negative. Spaces and trailing junk such as "+4x" are read past, and
  // a third number after "/" is ignored. An empty name is stored. Chip 0, a negative chip or a
  // non-number stores nothing and reports nothing.
  const Case cases[] = {
      // Chip 40 is chip image 41: drawn 16 pixels higher, 4 frames of 8 counts.
      {"img=>40,0,-16/4,8", 41, {"img", 0, -16, 4, 8}},
      {"img=>40,3,5", 41, {"img", 3, 5, 1, 1}},
      {"img=>40,3,5/0,0", 41, {"img", 3, 5, 1, 1}},
      {"img=>40,3,5/-2,-9", 41, {"img", 3, 5, 1, 1}},
      {"img=>40,3,5/6", 41, {"img", 3, 5, 6, 1}},
      // Only a chip number: it is the x and the y offset too.
      {"img=>7", 8, {"img", 7, 7, 1, 1}},
      // Without a "," between x and y the pieces shift: x reads up to the
      // next ",", y takes the rest, the frames are left empty.
      {"img=>7,9/2,3", 8, {"img", 9, 3, 1, 1}},
      {"Chips\\wall.png=> 12 ,+4x,-3/ 2,5,99", 13, {"Chips\\wall.png", 4, -3, 2, 5}},
      {"=>1,2,3/4,5", 2, {"", 2, 3, 4, 5}},
      {"img=>0,1,2/3,4", 0, {}},
      {"img=>-5,1,2", 0, {}},
      {"img=>abc", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clearing before each case makes the expected length, index + 1, depend on this case alone.
    clearWholeChipImages();
    // Reset so the check below shows whether this case, and not an earlier one, asked for a
    // reload.
    screenState.graphicsRestored = 0;
    extended(kChipImages, c.text);
    EXPECT_TRUE(reports().empty());
    if (c.index == 0) {
      EXPECT_EQ(tableSizes(), std::vector<size_t>(5, 0));
      EXPECT_EQ(screenState.graphicsRestored, 0);
      continue;
    }
    EXPECT_EQ(tableSizes(), std::vector<size_t>(5, c.index + 1));
    EXPECT_EQ(entryAt(c.index), c.entry);
    EXPECT_EQ(entryAt(c.index - 1), (Entry{"", 0, 0, 0, 0}));
    EXPECT_EQ(screenState.graphicsRestored, 1) << "the tileset graphics are reloaded";
  }
}

// Variable 1 is 5, so "\v[1]" expands to chip 5 and slot 6. In a setting text a value code is
// expanded, unlike in a folder name.
TEST_F(ExtendedCommandTest, SettingsAddUpAndResetEmptiesThemAll) {
  variable(1) = 5;
  extended(kChipImages, "a=>\\v[1],1,1/2,2");
  extended(kChipImages, "b=>2,4,4");
  EXPECT_EQ(entryAt(6).name, "a");
  EXPECT_EQ(entryAt(3), (Entry{"b", 4, 4, 1, 1}));
  EXPECT_EQ(tableSizes(), std::vector<size_t>(5, 7)) << "a lower index keeps the length";
  // Filled by the test rather than by a setting, to show that RESET empties this sixth table as
  // well.
  wholeChipFrameSizes().assign(7, 320032);

  // Only this exact uppercase word resets the tables. "reset" and "RESET " are refused as texts
  // without "=>".
  extended(kChipImages, "RESET");
  EXPECT_EQ(tableSizes(), std::vector<size_t>(5, 0));
  EXPECT_TRUE(wholeChipFrameSizes().empty());
  EXPECT_TRUE(reports().empty());
}

// For a chip error the second report line is the whole setting text. For a folder error it is only
// the name before "=>".
TEST_F(ExtendedCommandTest, RefusedSettingsAreReportedAndChangeNothing) {
  struct Case {
    const char* text;
    std::string line1;
    const char* line2;  // null: the processing location
  };
  const Case cases[] = {
      {"reset", "[MapSetting Error] Not found \"=>\"", nullptr},
      {"img->4,1,1", "[MapSetting Error] Not found \"=>\"", nullptr},
      {"img=>65535", chipLimitMessage(65535), "img=>65535"},
      {"img=>2147483647,0,0", chipLimitMessage(2147483647),
       "img=>2147483647,0,0"},
      {"img=>99999999999999", chipLimitMessage(2147483647),
       "img=>99999999999999"},
      {"../img.png=>4", folderMessage(), "../img.png"},
      {"/etc/img.png=>4", folderMessage(), "/etc/img.png"},
  };
  // Makes three slots with "kept" at slot 2. This is the state every refused case must leave
  // untouched.
  extended(kChipImages, "kept=>1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reports().clear();
    screenState.graphicsRestored = 0;
    extended(kChipImages, c.text);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].line1, c.line1);
    if (c.line2) {
      EXPECT_EQ(reports()[0].line2, c.line2);
    }
    EXPECT_EQ(tableSizes(), std::vector<size_t>(5, 3));
    EXPECT_EQ(entryAt(2).name, "kept");
    EXPECT_EQ(screenState.graphicsRestored, 0);
  }
  // The highest index there is.
  reports().clear();
  // 65534 is the highest chip accepted, so the tables grow to 65536 slots.
  extended(kChipImages, "top=>65534");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(entryAt(65535).name, "top");
}

TEST_F(ExtendedCommandTest, TheTwoFixedReportsAreEnglishInEveryLanguage) {
  // The language is a global, so it is saved here and put back after the loop.
  const int savedLanguage = currentLanguage;
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    currentLanguage = language;
    reports().clear();
    // The copy text has no ">>" and the RESET text has a trailing space. Each of these yields one
    // fixed English report whatever the language.
    extended(kCopyFile, "a.txt to b.txt");
    extended(kChipImages, "RESET ");
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].line1, "[Copy Error] Not found \">>\"");
    EXPECT_EQ(reports()[1].line1, "[MapSetting Error] Not found \"=>\"");
    EXPECT_EQ(reports()[0].line3, "");
  }
  currentLanguage = savedLanguage;
}

TEST_F(ExtendedCommandTest, OtherSubCodesDoNothing) {
  folder_.put(folder_.game() / "a.txt", "a");
  // Codes next to the handled ones, a negative code and the command's own number are all tried,
  // with both a copy text and a setting text.
  for (int32_t subCode : {0, 13, 15, 19, 21, -18, 10001}) {
    extended(subCode, "a.txt>>b.txt");
    extended(subCode, "img=>4");
  }
  EXPECT_TRUE(reports().empty());
  EXPECT_FALSE(fs::exists(folder_.game() / "b.txt"));
  EXPECT_TRUE(wholeChipImageNames().empty());
}

// The backslash in a name is a folder separator, so the second call makes a child folder of the
// first.
TEST_F(ExtendedCommandTest, FoldersAreMadeInTheGameFolder) {
  extended(kCreateFolder, "Shots");
  extended(kCreateFolder, "Shots\\2024");
  EXPECT_TRUE(fs::is_directory(folder_.game() / "Shots" / "2024"));
  // Written as it stands: a value code is part of the name.
  extended(kCreateFolder, "v\\v[1]");
  EXPECT_TRUE(fs::is_directory(folder_.game() / "v" / "v[1]"));
  // Creating a folder that already exists must not produce a report.
  extended(kCreateFolder, "Shots");
  EXPECT_TRUE(reports().empty()) << "an existing folder is no failure";
}

TEST_F(ExtendedCommandTest, TheScreenshotIsAJpegOfTheWholeScreen) {
  const int32_t savedWidth = screenWidth, savedHeight = screenHeight;
  // A small screen keeps the image little. The saved sizes are put back at the end.
  screenWidth = 40;
  screenHeight = 24;
  kitSetScreenMode(screenWidth, screenHeight, 32, 60);
  kitSetDrawTarget(-2);
  kitDrawBox(0, 0, 40, 24, kitMakeColor(200, 40, 40), 1);
  // The screenshot name is expanded, unlike a folder name, so "shot\v[1]" becomes shot3.jpg.
  variable(1) = 3;
  // The target folder is made first, because the screenshot call is only given a file name.
  fs::create_directories(folder_.game() / "Shots");
  extended(kScreenshot, "Shots\\shot\\v[1].jpg");
  EXPECT_TRUE(reports().empty());

  const int32_t graph = kitLoadGraph((folder_.game() / "Shots" / "shot3.jpg").string());
  ASSERT_GT(graph, 0);
  int width = 0, height = 0;
  kitGetGraphSize(graph, &width, &height);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 24);
  const uint32_t centre = kitGetGraphPixel(graph, 20, 12);
  // JPEG is lossy, so the centre pixel only has to be within 8 of the drawn colour in the checked
  // bytes.
  EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 200, 8);
  EXPECT_NEAR(static_cast<int>(centre & 0xFF), 40, 8);
  kitReleaseHandle(graph);
  screenWidth = savedWidth;
  screenHeight = savedHeight;
}

TEST_F(ExtendedCommandTest, CopiesReplaceTheDestinationOrLeaveItAsItWas) {
  struct Case {
    const char* name;
    const char* text;
    const char* destination;
    const char* expected;
  };
  const Case cases[] = {
      {"new file", "a.txt>>b.txt", "b.txt", "source bytes"},
      {"over an old file", "a.txt>>old.txt", "old.txt", "source bytes"},
      {"into a folder, any case", "A.TXT>>sub\\c.txt", "sub/c.txt", "source bytes"},
      {"missing source", "missing.txt>>old.txt", "old.txt", "old bytes"},
      {"onto itself", "old.txt>>old.txt", "old.txt", "old bytes"},
      {"onto itself by another case", "OLD.txt>>old.txt", "old.txt", "old bytes"},
      {"a folder as the source", "sub>>old.txt", "old.txt", "old bytes"},
      {"nothing after the arrows", "old.txt>>", "old.txt", "old bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same files again, because earlier cases overwrite old.txt.
    folder_.put(folder_.game() / "a.txt", "source bytes");
    folder_.put(folder_.game() / "old.txt", "old bytes");
    fs::create_directories(folder_.game() / "sub");
    extended(kCopyFile, c.text);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(TemporaryGameFolder::read(folder_.game() / c.destination), c.expected);
    EXPECT_EQ(TemporaryGameFolder::read(folder_.game() / "a.txt"), "source bytes");
    // A name starting with "." in the game folder would be a leftover temporary file from the
    // copy.
    for (const auto& entry : fs::directory_iterator(folder_.game()))
      EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary file is left";
  }
}

// Every way out of the game folder, for each name the command takes.
TEST_F(ExtendedCommandTest, NamesOutsideTheGameFolderAreRefusedAndNothingOutsideChanges) {
  // The one file outside, which must still hold the same contents at the end.
  folder_.put(folder_.outside() / "secret.txt", "secret");
  folder_.put(folder_.game() / "a.txt", "source bytes");
  // A folder link inside the game folder that points outside, so a plain name can still leave the
  // game folder.
  fs::create_directory_symlink(folder_.outside(), folder_.game() / "link");
  const std::string outside = folder_.outside().string();
  const std::string escapes[] = {
      "..\\outside\\x",  // parent folder
      "../outside/x",
      outside + "/x",  // absolute
      "C:x",           // a drive on the original platform
      "link/x",        // a link to a folder outside
      "link\\secret.txt",
  };
  // Puts the same escaping name in each place the command takes a name: the folder, the
  // screenshot, and either end of a copy.
  struct Use {
    const char* name;
    int32_t subCode;
    std::string (*text)(const std::string& path);
  };
  const Use uses[] = {
      {"folder", kCreateFolder, [](const std::string& p) { return p; }},
      {"screenshot", kScreenshot, [](const std::string& p) { return p; }},
      {"copy source", kCopyFile, [](const std::string& p) { return p + ">>stolen.txt"; }},
      {"copy destination", kCopyFile, [](const std::string& p) { return "a.txt>>" + p; }},
  };
  // Gives the screenshot sub-code a screen to capture.
  kitSetScreenMode(16, 16, 32, 60);
  for (const Use& use : uses) {
    for (const std::string& escape : escapes) {
      SCOPED_TRACE(std::string(use.name) + " " + escape);
      reports().clear();
      extended(use.subCode, use.text(escape));
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_EQ(reports()[0].line1, folderMessage());
      // The second report line holds only the offending name, not the whole command text.
      EXPECT_EQ(reports()[0].line2, escape);
    }
  }
  // Only secret.txt is below the outside folder, so no call wrote anything there.
  EXPECT_EQ(TemporaryGameFolder::entriesBelow(folder_.outside()), 1u);
  EXPECT_EQ(TemporaryGameFolder::read(folder_.outside() / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(folder_.game() / "stolen.txt"));
}

}  // namespace
