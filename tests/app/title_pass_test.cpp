/*
 * These tests check the title/reset pass, which loads the game files and sets the screen, system,
 * map, player, database and variable state for a new game. A second pass after play gives exactly
 * the state of the first, compared through a snapshot struct. Other cases check where temporary
 * sound slots start, how the hero takes the game's character settings, and that a broken
 * common-event file ends the program with a nonzero code. A save the disk refused stays readable
 * through the pass. The last test covers the startup gauge and the final window title in both
 * languages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/startup.h"
#include "app/title_pass.h"
#include "app/window_title.h"
#include "core/globals.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "i18n/language.h"
#include "started_player_fixture.h"
#include "core/error_report.h"
#include "platform/file_paths.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "state/save_variables.h"
#include "state/save_writes.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"
#include "world/map_scene.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

// What a title/reset pass sets up, in comparable form.
struct PassResult {
  // Scene, pending transfer, title-bar mode and current map; mapId -1 means no map is loaded yet.
  int32_t sceneState, transferMapId, transferX, transferY, titleBarMode, mapId;
  std::array<int32_t, 3> tempSoundSlotBase, tempSoundSlotsUsed;
  int32_t frameSkipLevel, frameCounter;
  float drawRateFactor;
  std::string heroGraphic;
  std::vector<CommonEvent> commonEvents;
  std::map<std::string, int32_t> commonEventIndexByName;
  std::vector<DatabaseType> systemTypes, userTypes, changeableTypes;
  std::vector<std::vector<int32_t>> variableSets;
  std::vector<std::string> stringVariables;
  size_t tileSets;
  int32_t mainInterpreterLine;

  // Defaulted equality compares every field, so a single check covers the whole snapshot.
  bool operator==(const PassResult&) const = default;
};

// Copies the pieces of global state the pass writes; fields are in declaration order for aggregate
// initialization.
PassResult capture() {
  return {screenState.sceneState,
          screenState.transferMapId,
          screenState.transferX,
          screenState.transferY,
          screenState.titleBarMode,
          mapState.mapId,
          screenState.tempSoundSlotBase,
          screenState.tempSoundSlotsUsed,
          systemState.frameSkipLevel,
          systemState.frameCounter,
          systemState.drawRateFactor,
          player.graphicName,
          commonEvents,
          commonEventIndexByName,
          systemDatabase.types,
          userDatabase.types,
          changeableDatabase.types,
          variableStore.variableSets,
          variableStore.stringVariables,
          mapState.tileSets.size(),
          mainInterpreter.line};
}

using TitlePassTest = StartedPlayerTest;

// The first pass is checked against the demo's values. The game is then disturbed in several
// places, and a second pass must reproduce the first snapshot exactly.
TEST_F(TitlePassTest, RunningThePassTwiceGivesTheStateOfOnePass) {
  writeGame();
  startGame();
  titleResetPass(scene_);
  const PassResult once = capture();
  EXPECT_EQ(once.sceneState, 1);
  EXPECT_EQ(once.mapId, -1);
  // The demo's start: map 0 at 3, 3, doubled to half tiles.
  EXPECT_EQ(once.transferMapId, 0);
  EXPECT_EQ(once.transferX, 6);
  EXPECT_EQ(once.transferY, 6);
  EXPECT_EQ(once.titleBarMode, -10);
  EXPECT_EQ(once.heroGraphic, "CharaChip/hero.png");
  EXPECT_EQ(once.commonEventIndexByName.at("Hello"), 0);
  EXPECT_EQ(once.tileSets, 1u);

  // A game that ran for a while, then back to the title.
  systemState.frameCounter = 1234;
  screenState.transferMapId = 99;
  // Guarded, because the store may hold no variable set to change.
  if (!variableStore.variableSets.empty() && !variableStore.variableSets[0].empty()) variableStore.variableSets[0][0] = 5;
  commonEvents.clear();
  titleResetPass(scene_);
  EXPECT_EQ(capture(), once);
}

// The base is 1 for each of the three kinds because the file lists one sound per kind.
TEST_F(TitlePassTest, TemporarySoundSlotsStartAfterTheFilesEntries) {
  writeGame();
  startGame();
  titleResetPass(scene_);
  // One entry in each sound list of the file, ten spare entries appended.
  for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(screenState.tempSoundSlotBase[static_cast<size_t>(kind)], 1);
}

// Three bytes are no valid common-event file. The pass must end the program by throwing
// ProgramEnded with a nonzero code rather than return.
TEST_F(TitlePassTest, ABrokenCommonEventFileEndsTheRunInOrder) {
  writeGame();
  writeGameFile(folder_ + "Data/BasicData/CommonEvent.dat", {1, 2, 3});
  startGame();
  try {
    titleResetPass(scene_);
    FAIL() << "the pass went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_NE(ended.exitCode, 0);
  }
  // The ini file written on the way out begins with Start=0.
  EXPECT_EQ(readIni().rfind("Start=0\r\n", 0), 0u);
}

// Each case rewrites Game.dat and reruns the pass, so every pass rereads the file. Patterns 5 or 3
// give pattern 2 or 1 for both animBase and restPattern. halfStep 1 or 2 selects stepUnit 2 or 1,
// and twoRows 1 sets twoRowsTall.
TEST_F(TitlePassTest, TheHeroTakesTheGamesCharacterSettings) {
  writeGame();
  startGame();
  struct Case {
    int8_t patterns, halfStep, twoRows;
    uint8_t twoRowsTall;
    int32_t stepUnit;
    int16_t pattern;  // animBase and restPattern
  };
  const Case cases[] = {
      {5, 1, 1, 1, 2, 2},
      {3, 0, 0, 0, 1, 1},
      {5, 2, 2, 0, 1, 2},
      {4, 1, 0, 0, 2, 1},  // neither 3 nor 5: the hero's own patterns
  };
  for (const Case& c : cases) {
    GameBasicData basic = makeDemoGame().basicData;
    basic.byteSettings[gameSetting::patternCount] = c.patterns;
    basic.byteSettings[gameSetting::halfStepSetting] = c.halfStep;
    basic.byteSettings[gameSetting::twoRowSetting] = c.twoRows;
    ASSERT_TRUE(writeGameFile(folder_ + "Data/BasicData/Game.dat", buildGameDat(basic)));
    titleResetPass(scene_);
    const std::string which = "patterns " + std::to_string(c.patterns) + " half step " + std::to_string(c.halfStep) +
                              " two rows " + std::to_string(c.twoRows);
    EXPECT_EQ(player.twoRowsTall, c.twoRowsTall) << which;
    EXPECT_EQ(player.stepUnit, c.stepUnit) << which;
    EXPECT_EQ(player.animBase, c.pattern) << which;
    EXPECT_EQ(player.restPattern, c.pattern) << which;
  }
}

// The return to the title (the reset key and a replay's end take the same
// pass) starts a new game, but a save only the cache holds is still its
// slot's: one the disk refuses while the pass runs, and one refused before.
TEST_F(TitlePassTest, ASaveTheDiskRefusedOutlastsThePass) {
  writeGame();
  startGame();
  titleResetPass(scene_);
  // Static, so the capture-free lambda handed to the hook can reach it.
  static std::vector<std::string> reported;
  reported.clear();
  setErrorReportHook([](const std::string& line1, const std::string& line2, const std::string&) {
    reported.push_back(line1 + " " + line2);
  });
  // Directories with the save files' names make those writes fail; the path cache is dropped so
  // the player sees them.
  std::filesystem::create_directories(folder_ + "Save/SaveData02.sav");
  std::filesystem::create_directories(folder_ + "Save/SaveData03.sav");
  kitForgetPathCache();
  variableStore.variableSets[0][5] = 53;
  // Slot 3 is saved and settled before the pass, so its refusal comes first. Slot 2 is left
  // pending, so its refusal lands while the pass runs.
  saveToSlot(3, kDefaultSavePrefix);
  settleAllSaveWrites();
  variableStore.variableSets[0][5] = 52;
  saveToSlot(2, kDefaultSavePrefix);
  titleResetPass(scene_);
  settleAllSaveWrites();
  // The pass reset the variables, yet each slot still reads back the value saved into it from the
  // cache.
  EXPECT_EQ(variableStore.variableSets[0][5], 0) << "the pass kept the game before it";
  EXPECT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 52);
  EXPECT_EQ(readSaveVariable(saveManager, 3, 2000005, kDefaultSavePrefix), 53);
  // One report per refused write.
  EXPECT_EQ(reported.size(), 2u);
  // Cleared so later tests report as usual.
  setErrorReportHook(nullptr);
}

// A number from 0 up gives the startup gauge with that many marks filled out of four, and -1 gives
// the final title. "<TITLE_PLUS>" inside the title is replaced by the suffix before the suffix is
// appended again, giving "Quest II II".
TEST(WindowTitle, GaugeAndFinalTitle) {
  const int language = currentLanguage;
  currentLanguage = 0;
  gameBasicData = GameBasicData();
  gameBasicData.stringSettings[gameSetting::gameTitle] = "Quest<TITLE_PLUS>";
  gameBasicData.stringSettings[gameSetting::titleSuffix] = " II";
  EXPECT_EQ(windowTitleText(2), "起動中です、初期化処理を行っています ■ ■ □ □   ");
  EXPECT_EQ(windowTitleText(-1), "Quest II II\u3000 \u3000 F4:画面変更 / F8:情報変更");
  currentLanguage = 1;
  EXPECT_EQ(windowTitleText(4), "Starting up, initializing system ////  ");
  EXPECT_EQ(windowTitleText(0), "Starting up, initializing system ||||  ");
  // Restores the language and game data for later tests.
  currentLanguage = language;
  gameBasicData = GameBasicData();
}

}  // namespace
