/*
 * Checks the start-up helpers without running the player. It covers splitting a command line into
 * tokens and picking the data folder and the test-play and debug-window switches out of those
 * tokens. It also covers deriving screen size, scale, frame unit and tile size from the game's
 * settings.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/screen_setup.h"

TEST(CommandLine, TokensAndOptions) {
  // Runs of spaces and the spaces at both ends are dropped, and the folder name after -f gains a
  // trailing slash.
  CommandLineOptions o = parseCommandLine(splitCommandLine("  -f MyGame   Test_Of_Main "));
  EXPECT_EQ(o.dataFolderName, "MyGame/");
  EXPECT_TRUE(o.testPlay);
  EXPECT_FALSE(o.useDebugWindow);

  // A trailing "-f" keeps the default folder.
  EXPECT_EQ(parseCommandLine(splitCommandLine("-f")).dataFolderName, "Data/");
  EXPECT_TRUE(parseCommandLine(splitCommandLine("Use_Debug_Window")).useDebugWindow);
  // Option names match only with their exact case.
  EXPECT_FALSE(parseCommandLine(splitCommandLine("test_of_main")).testPlay);
}

TEST(CommandLine, OnlyFortyPositionsAreExamined) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "x ";
  // Forty "x" tokens put Test_Of_Main at index 40, past the examined ones; dropping one puts it at
  // index 39.
  EXPECT_FALSE(parseCommandLine(splitCommandLine(forty + "Test_Of_Main")).testPlay);
  EXPECT_TRUE(parseCommandLine(splitCommandLine(forty.substr(2) + "Test_Of_Main")).testPlay);
}

TEST(CommandLine, TokensAreKeptWholeHoweverLongOrMany) {
  std::vector<std::string> tokens = splitCommandLine(std::string(300, 'a') + " b");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].size(), 300u);
  std::string many;
  for (int i = 0; i < 60; ++i) many += "t ";
  EXPECT_EQ(splitCommandLine(many).size(), 60u);
  // A folder name past 255 bytes reaches the data folder whole.
  const std::string longFolder(300, 'f');
  EXPECT_EQ(parseCommandLine({"-f", longFolder}).dataFolderName, longFolder + "/");
}

TEST(ScreenSetup, SnapsToTheNearestStandardSize) {
  struct Case {
    int16_t w, h;
    int32_t custom;
    int32_t width, height, scale;
  } cases[] = {
      {1000, 700, 1, 960, 720, 1},
      {1024, 672, 1, 1024, 768, 1},  // a tie: the earlier entry wins
      {330, 250, 1, 640, 480, 2},    // 320 x 240 drawn doubled
      {320, 240, 0, 640, 480, 2},
      {800, 600, 0, 800, 600, 1},
      {1000, 700, 0, 1000, 700, 1},  // no snapping without the setting
  };
  for (const Case& c : cases) {
    ScreenSettingsFromGame g;
    g.screenWidthSetting = c.w;
    g.screenHeightSetting = c.h;
    g.customScreenSize = c.custom;
    // The 32 is the current tile size, which is kept when the game's tile setting is not a
    // supported one.
    ScreenSetup s = deriveScreenSetup(g, 32);
    EXPECT_EQ(s.screenWidth, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.screenHeight, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(s.screenScale, c.scale) << c.w << "x" << c.h;
  }
}

TEST(ScreenSetup, FrameUnitAndTileSize) {
  struct Case {
    int32_t frameRate, frameUnit;
  } cases[] = {{60, 1}, {30, 2}, {20, 3}, {45, 1}, {0, 60}, {-5, 60}, {120, 1}};
  for (const Case& c : cases) {
    ScreenSettingsFromGame g;
    g.frameRate = c.frameRate;
    EXPECT_EQ(deriveScreenSetup(g, 32).frameUnit, c.frameUnit) << c.frameRate;
  }
  ScreenSettingsFromGame g;
  g.tileSizeSetting = 16;
  EXPECT_EQ(deriveScreenSetup(g, 32).tileSize, 16);
  g.tileSizeSetting = 24;  // not supported: the current size stays
  EXPECT_EQ(deriveScreenSetup(g, 40).tileSize, 40);
}
