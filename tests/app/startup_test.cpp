/*
 * Runs the player on a temporary game folder and checks what start-up decides. That covers failure
 * on a missing data folder or database, the -f and Test_Of_Main options, and how Game.ini is read,
 * created, clamped and written back. It also covers the Start=1 crash marker and the desktop
 * colour depth. Whole runs go through the fixture's run helper, while the later fixture calls
 * startInProcess on its own scene and waits for queued writes before reading Game.ini. Comparing
 * inodes tells a replaced Game.ini from one left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "app/frame_loop.h"
#include "app/game_ini.h"
#include "app/run_game.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "platform/queued_writes.h"
#include "player_run_fixture.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_scene.h"
#include "world/map_state.h"

namespace {

// A complete settings file with CRLF line ends; the tests check that start-up keeps it unchanged
// or writes its values back.
const char kPlayerSettings[] =
    "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=2\r\nFrameSkip=1\r\nProxy=proxy.example\r\n"
    "ProxyPort=8080\r\nScreenShotFlag=0\r\nF12_Reset=0\r\nDisplay_Number=0\r\nOld_DirectX_Use=0\r\n"
    "ClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=1\r\n";

TEST_F(PlayerRunTest, MissingDataFolderStopsWithItsMessageAndLeavesTheSettings) {
  writeIni(kPlayerSettings);
  EXPECT_NE(run({}), 0);
  EXPECT_NE(messages_.find(folder_ + "Data/"), std::string::npos) << messages_;
  // A start that finds no game leaves an existing Game.ini byte for byte as it was.
  EXPECT_EQ(readIni(), kPlayerSettings);
}

TEST_F(PlayerRunTest, MissingDataFolderWithoutSettingsCreatesNone) {
  EXPECT_NE(run({}), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "Game.ini"));
}

// The map scene's buffers are not made for a start that finds no game.
TEST_F(PlayerRunTest, TheMapSceneIsMadeOnlyOnceAGameIsFound) {
  PlayerOptions options;
  options.gameFolder = folder_;
  std::optional<MapScene> scene;
  // Program globals are reset before each startUp so the second start sees nothing of the first.
  resetProgramGlobals();
  ::testing::internal::CaptureStderr();
  // startUp returns -1 when no game is found and leaves the optional scene empty.
  EXPECT_EQ(startUp({}, options, scene), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(scene.has_value());

  writeGame();
  resetProgramGlobals();
  setProgramEndCatcher(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(startUp({}, options, scene), 0);
  ASSERT_TRUE(scene.has_value());
  // Start-up points the active windows into the scene it made, so the scene has to stay alive
  // while they are used.
  EXPECT_EQ(activeMessageWindow, &scene->messageWindow);
  EXPECT_EQ(activeChoiceWindow, &scene->choiceWindow);
  endInProcess();
}

TEST_F(PlayerRunTest, DemoGameRunsItsFramesAndEndsWithStartZero) {
  writeGame();
  EXPECT_EQ(run({}, 5), 0) << messages_;
  EXPECT_EQ(framesRun(), 5);
  EXPECT_EQ(exeFolder, folder_);
  EXPECT_EQ(dataPath, folder_ + "Data/");
  EXPECT_EQ(testPlay, 0);
  EXPECT_EQ(mapState.mapId, 0);  // the first frame moved to the start position
  const std::string ini = readIni();
  // rfind from position 0 tests a prefix: the file must begin with Start=0.
  EXPECT_EQ(ini.rfind("Start=0\r\n", 0), 0u) << ini;
  EXPECT_NE(ini.find("WindowModeFlag=1\r\n"), std::string::npos);
}

TEST_F(PlayerRunTest, DashFReadsAnotherDataFolder) {
  writeGame(60, "Other");
  EXPECT_EQ(run({"-f", "Other"}), 0) << messages_;
  // The folder name from -f gains a trailing slash, and the data path joins it to the game folder.
  EXPECT_EQ(dataFolderName, "Other/");
  EXPECT_EQ(dataPath, folder_ + "Other/");
  EXPECT_EQ(framesRun(), 3);
}

TEST_F(PlayerRunTest, DashFNamingAMissingFolderStops) {
  writeGame();
  EXPECT_NE(run({"-f", "Missing"}), 0);
  EXPECT_NE(messages_.find(folder_ + "Missing/"), std::string::npos) << messages_;
}

TEST_F(PlayerRunTest, TestOfMainSwitchesOnTestPlay) {
  writeGame();
  EXPECT_EQ(run({"Test_Of_Main"}), 0) << messages_;
  EXPECT_EQ(testPlay, 1);
  EXPECT_EQ(screenState.titleBarMode, 1);
}

TEST_F(PlayerRunTest, MissingGameIniIsWrittenWithDefaults) {
  writeGame();
  EXPECT_EQ(run({}), 0);
  const std::string ini = readIni();
  int start = -1;
  GameIniSettings read = parseGameIni(ini, &start);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(read.windowModeFlag, 1);
  // These are the defaults written for a missing file: window mode on, sound setting 3 and no
  // frame skip.
  EXPECT_EQ(read.seAndBgm, 3);
  EXPECT_EQ(read.frameSkip, 0);
  EXPECT_EQ(ini.find("\n\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\n"), std::string::npos);
}

TEST_F(PlayerRunTest, CompleteGameIniIsKeptAndItsFrameSkipApplies) {
  writeGame();
  writeIni(kPlayerSettings);
  EXPECT_EQ(run({}), 0) << messages_;
  EXPECT_EQ(systemState.frameSkipLevel, 1);
  // The draw rate halves with each frame-skip level: level 1 gives 0.5.
  EXPECT_FLOAT_EQ(systemState.drawRateFactor, 0.5f);
  // Shutdown writes the settings back with the frame skip in effect.
  int start = -1;
  GameIniSettings read = parseGameIni(readIni(), &start);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(read.softModeFlag, 1);
  EXPECT_EQ(read.seAndBgm, 2);
  EXPECT_EQ(read.frameSkip, 1);
  EXPECT_EQ(read.proxy, "proxy.example");
  EXPECT_EQ(read.proxyPort, "8080");
  EXPECT_EQ(read.screenShotFlag, 0);
  EXPECT_EQ(read.selectedTextToClipBoardF2, 1);
}

TEST_F(PlayerRunTest, FrameSkipOutOfRangeIsClamped) {
  writeGame();
  writeIni("FrameSkip=7\r\n");
  EXPECT_EQ(run({}), 0);
  // FrameSkip=7 is clamped to the top level, 2, so the draw rate is 0.25.
  EXPECT_EQ(systemState.frameSkipLevel, 2);
  EXPECT_FLOAT_EQ(systemState.drawRateFactor, 0.25f);
}

TEST_F(PlayerRunTest, UnwritableGameIniShowsTheWriteMessageAndTheGameStillRuns) {
  writeGame();
  // A folder in the file's place cannot be replaced by a file, whoever runs
  // the test.
  std::filesystem::create_directory(folder_ + "Game.ini");
  // A Game.ini that cannot be written costs a message but not the run: all four frames still
  // happen.
  EXPECT_EQ(run({}, 4), 0);
  EXPECT_EQ(framesRun(), 4);
  EXPECT_NE(messages_.find("Game.ini"), std::string::npos) << messages_;
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "Game.ini"));
}

TEST_F(PlayerRunTest, StartOneLeftByACrashedStartForcesWindowModeWithItsMessage) {
  writeGame();
  // Start=1 marks a start that never finished; window mode is forced on and saved, and the marker
  // goes back to 0.
  writeIni("Start=1\r\nWindowModeFlag=0\r\nSoftModeFlag=0\r\n");
  EXPECT_EQ(run({}), 0);
  EXPECT_NE(messages_.find(translateUtf8("起動中です、初期化処理を行っています")), std::string::npos) << messages_;
  EXPECT_EQ(gameIniSettings.windowModeFlag, 1);
  int start = -1;
  GameIniSettings read = parseGameIni(readIni(), &start);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(read.windowModeFlag, 1);
}

TEST_F(PlayerRunTest, ATwentyFourBitDesktopKeepsWindowMode) {
  writeGame();
  EXPECT_EQ(run({}, 2, 24), 0);
  EXPECT_EQ(gameIniSettings.windowModeFlag, 1);
  EXPECT_EQ(messages_.find(translateUtf8("画面モード調整")), std::string::npos) << messages_;
  // A 24-bit desktop is drawn at 32 bits, so it needs no screen mode change and shows no message.
  EXPECT_EQ(kitColourDepthForDesktop(24), 32);
  EXPECT_EQ(kitColourDepthForDesktop(32), 32);
  EXPECT_EQ(kitColourDepthForDesktop(16), 16);
}

TEST_F(PlayerRunTest, MissingDatabaseEndsTheRunAsAFailure) {
  std::string error;
  // The demo is written with false as its second argument, leaving the database out, so the run
  // fails before any frame.
  ASSERT_TRUE(writeDemoGame(folder_, false, &error)) << error;
  EXPECT_NE(run({}), 0);
  EXPECT_EQ(framesRun(), 0);
}

TEST_F(PlayerRunTest, FrameRateAboveSixtyRunsAtOneTickAFrame) {
  writeGame(120);
  EXPECT_EQ(run({}, 2), 0);
  // A rate above 60 still gives a frame unit of 1, not 0.
  EXPECT_EQ(frameUnit, 1);
}

}  // namespace

namespace {

// Game.ini's identity on disk: a safe write puts a new file in its place.
ino_t iniFileNumber(const std::string& path) {
  struct stat info {};
  // Gives 0 when stat fails, as it does for a missing file.
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class StartupIniTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    // The in-process start is ended before the settings are restored.
    endInProcess();
    // The files these starts read set software rendering, which later
    // tests of the window title must not inherit.
    gameIniSettings = savedSettings_;
    PlayerRunTest::TearDown();
  }
  // The file as start-up writes it for the demo, in the demo's language.
  static std::string demoIni(const GameIniSettings& settings) {
    const int language = currentLanguage;
    // The language is switched to 1 only while formatting and then restored, so the expected text
    // follows the demo without changing the test's language.
    currentLanguage = 1;
    std::string text = formatGameIni(settings, 0, 0, translateUtf8(gameIniFormat));
    currentLanguage = language;
    return text;
  }
  std::string normalIni(int softMode) {
    GameIniSettings settings;
    settings.softModeFlag = softMode;
    settings.seAndBgm = 2;
    return demoIni(settings);
  }
  MapScene scene_;
  // This is captured when the fixture is built, before any start in the test changes the global.
  GameIniSettings savedSettings_ = gameIniSettings;
};

// In software rendering start-up writes no crash marker, so a file that
// already says what start-up would write is left as it is.
TEST_F(StartupIniTest, SoftModeStartLeavesAnUnchangedFileAlone) {
  writeGame();
  const std::string text = normalIni(1);
  writeIni(text);
  // An unchanged inode after the start shows that the file was not replaced.
  const ino_t before = iniFileNumber(folder_ + "Game.ini");
  startInProcess(scene_);
  // Start-up queues its writes, so they are awaited before the file is read.
  kitAwaitAllQueuedWrites();
  EXPECT_EQ(iniFileNumber(folder_ + "Game.ini"), before);
  EXPECT_EQ(readIni(), text);
}

// A changed file, and each start with its crash marker, still ends with the
// player's settings and Start=0 on disk.
struct IniStartCase {
  const char* name;
  const char* before;  // null: no file
  int softMode;        // of the file start-up leaves
};

class StartupIniCaseTest : public StartupIniTest, public ::testing::WithParamInterface<IniStartCase> {};

TEST_P(StartupIniCaseTest, StartEndsWithTheSettingsAndStartZeroOnDisk) {
  const IniStartCase& c = GetParam();
  if (c.before) writeIni(c.before);
  writeGame();
  startInProcess(scene_);
  kitAwaitAllQueuedWrites();
  std::string expected;
  if (c.before) {
    // Any existing file ends up as the normal file for its case's soft mode, whatever its key
    // order or crash marker.
    expected = normalIni(c.softMode);
  } else {
    // Without a file, start-up writes the default settings.
    expected = demoIni(GameIniSettings());
  }
  EXPECT_EQ(readIni(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupIniCaseTest,
    ::testing::Values(IniStartCase{"HardwareNormalFile", "Start=0\r\nSoftModeFlag=0\r\nSEandBGM=2\r\n", 0},
                      IniStartCase{"HardwareNoFile", nullptr, 0},
                      IniStartCase{"SoftKeysOutOfOrder", "SEandBGM=2\r\nSoftModeFlag=1\r\nStart=0\r\n", 1},
                      IniStartCase{"HardwareCrashLeftBehind", "Start=1\r\nSEandBGM=2\r\n", 0}),
    [](const ::testing::TestParamInfo<IniStartCase>& info) { return std::string(info.param.name); });

}  // namespace
