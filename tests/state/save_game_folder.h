#pragma once
// A scratch game folder that saves are written into and read back from:
// the Changeable Database's files (a load reads their layout), a game
// title, an empty save cache, and a load that does not reload the other
// databases from files. Everything it changes is put back by restore().

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/globals.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_save.h"
#include "data/game_basic_data.h"
#include "platform/file_paths.h"
#include "state/save_file.h"
#include "state/save_snapshot.h"
#include "state/save_writes.h"
#include "state/saved_parts.h"
#include "state/system_state.h"
#include "state/variable_store.h"

// A whole file's bytes, empty when it cannot be read.
inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A snapshot of the running game, as the save command takes one.
inline SaveSnapshot snapshotOfLiveGame() {
  SaveSnapshot s;
  s.variables = variableStore;
  s.systemState = systemState;
  s.parts = copyLiveSavedParts();
  s.database = changeableDatabase;
  s.relink();
  return s;
}

class SaveGameFolder {
 public:
  // Writes the running changeableDatabase as the game's files; call it from
  // SetUp inside ASSERT_NO_FATAL_FAILURE.
  void prepare(const std::string& tag) {
    savedExe_ = exeFolder;
    savedData_ = dataPath;
    savedFormat_ = changeableFileFormat;
    folder = std::filesystem::temp_directory_path() /
             (tag + "_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    exeFolder = folder.string() + "/";
    dataPath = exeFolder + "Data/";
    changeableFileFormat = DatabaseFileFormat{true, 0xC2, DatabaseFileOptions{}.utf8};
    // The Changeable template of whatever game an earlier test loaded.
    changeableFieldClasses.clear();
    changeableFieldDefaults.clear();
    changeableEntryCounts.clear();
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kChangeableDatabaseStem, changeableDatabase, {}, nullptr));
    kitForgetPathCache();
    gameBasicData.stringSettings.assign(40, std::string());
    gameBasicData.stringSettings[gameSetting::gameTitle] = "Quest";
    setSaveLoadDatabaseReload([] {});
    saveManager = SaveManager();
  }

  void restore() {
    // A save still being written would land in the folder removed below.
    settleAllSaveWrites();
    setSaveLoadDatabaseReload(nullptr);
    saveManager = SaveManager();
    gameBasicData = GameBasicData();
    exeFolder = savedExe_;
    dataPath = savedData_;
    changeableFileFormat = savedFormat_;
    std::filesystem::remove_all(folder);
    kitForgetPathCache();
  }

  std::filesystem::path folder;

 private:
  std::string savedExe_, savedData_;
  DatabaseFileFormat savedFormat_;
};
