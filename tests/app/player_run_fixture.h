#pragma once
// Runs the real player inside the test process, on game folders written by
// the game builder in a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "builder/common_event_writer.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "builder/game_dat_writer.h"
#include "i18n/language.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/map_state.h"

class PlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh process's language, whatever an earlier test of this process
    // left: the texts a test expects from a started player are its own.
    currentLanguage = 1;
    char name[] = "/tmp/kova_player_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = std::string(name) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The demo game with its databases; `frameRate` replaces the demo's 60.
  void writeGame(int frameRate = 60, const std::string& dataFolder = "Data") {
    std::string error;
    ASSERT_TRUE(writeDemoGame(folder_, false, &error)) << error;
    ASSERT_TRUE(addDemoDatabases(folder_, false, &error)) << error;
    if (frameRate != 60) {
      GameBasicData basic = makeDemoGame().basicData;
      basic.byteSettings[gameSetting::frameRate] = static_cast<int8_t>(frameRate);
      ASSERT_TRUE(writeGameFile(folder_ + "Data/BasicData/Game.dat", buildGameDat(basic)));
    }
    if (dataFolder != "Data") std::filesystem::rename(folder_ + "Data", folder_ + dataFolder);
  }

  // The demo's common events followed by `extra`, without the greeting,
  // which waits for the player and would hold the main interpreter before
  // the others could start.
  void writeCommonEvents(const std::vector<CommonEvent>& extra) {
    std::vector<CommonEvent> events = makeDemoGame().commonEvents;
    std::erase_if(events, [](const CommonEvent& e) { return e.name == "Greeting"; });
    events.insert(events.end(), extra.begin(), extra.end());
    resizeCommonEvents(static_cast<int>(events.size()), events);
    ASSERT_TRUE(writeGameFile(folder_ + "Data/BasicData/CommonEvent.dat", buildCommonEventFile(events)));
  }

  void writeIni(const std::string& text) { std::ofstream(folder_ + "Game.ini", std::ios::binary) << text; }
  std::string readIni() const {
    std::ifstream in(folder_ + "Game.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the player for `frames` frames; stderr is kept in `messages_`.
  // Time runs on `clock_` (a manual clock unless a test installs another),
  // so waits cost nothing and pacing is exact.
  int run(const std::vector<std::string>& arguments, int64_t frames = 3, int desktopDepth = 0) {
    KitScopedClock scoped(clock_ ? *clock_ : manualClock_);
    PlayerOptions options;
    options.gameFolder = folder_;
    options.frameLimit = frames;
    options.desktopDepth = desktopDepth;
    ::testing::internal::CaptureStderr();
    const int code = runPlayer(arguments, options);
    messages_ = ::testing::internal::GetCapturedStderr();
    return code;
  }

  // Starts the player in this process without running its frames: the
  // program's ending is caught (ProgramEnded) and stderr is captured.
  void startInProcess(MapScene& scene, const std::vector<std::string>& arguments = {}) {
    resetProgramGlobals();
    setProgramEndCatcher(true);
    PlayerOptions options;
    options.gameFolder = folder_;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(startUp(arguments, options, scene), 0);
  }

  // Ends a player started in this process: releases what start-up took
  // (its ending caught), stops catching the ending, ends the capture of
  // stderr and forgets the map, so the next test starts clean.
  static void endInProcess() {
    try {
      releaseForShutdown();
    } catch (const ProgramEnded&) {
    }
    setProgramEndCatcher(false);
    ::testing::internal::GetCapturedStderr();
    mapState = MapState();
  }

  std::string folder_;
  std::string messages_;
  KitManualClock manualClock_{1'000'000};
  KitClockSource* clock_ = nullptr;
};
