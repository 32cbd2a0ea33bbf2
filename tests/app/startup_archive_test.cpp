// The demo game packed into "Data.kova", with no data folder beside it,
// starts and loads what the plain folder gives.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/frame_loop.h"
#include "builder/archive_writer.h"
#include "core/globals.h"
#include "data/archive_reader.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "data/game_data_location.h"
#include "platform/graph.h"
#include "player_run_fixture.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

// What start-up and the first frames loaded.
struct LoadedGame {
  GameBasicData basic;
  std::vector<std::string> commonEventNames;
  std::vector<DatabaseType> userTypes, systemTypes, changeableTypes;
  std::vector<TypeDefinition> userDefinitions, systemDefinitions, changeableDefinitions;
  int32_t mapId = -1;
  MapData map;
};

LoadedGame loadedGame() {
  LoadedGame g;
  g.basic = gameBasicData;
  for (const CommonEvent& event : commonEvents) g.commonEventNames.push_back(event.name);
  g.userTypes = userDatabase.types;
  g.systemTypes = systemDatabase.types;
  g.changeableTypes = changeableDatabase.types;
  g.userDefinitions = userDatabase.definitions;
  g.systemDefinitions = systemDatabase.definitions;
  g.changeableDefinitions = changeableDatabase.definitions;
  g.mapId = mapState.mapId;
  g.map = mapState.mapData;
  return g;
}

class StartupArchiveTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    // Start-up leaves archives switched on, as the program keeps them to
    // its end; later tests read plain files.
    closeArchiveLayer();
    setUseArchives(0);
    setArchiveGameFolder("");
    setArchiveExtension("");
    setArchiveKeyString(nullptr);
    kitSetFileReader({});
    PlayerRunTest::TearDown();
  }

  // Packs Data/ into Data.kova with the key of variant 10 and removes the
  // folder, so every read of game data must come from the archive.
  void packDataFolder(ArchiveEncoding encoding) {
    ArchiveWriteOptions options;
    options.keyString = variantKeyString(10);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(packFolder(folder_ + "Data", options, encoding, archive));
    ASSERT_TRUE(writeBytesToFile(folder_ + "Data.kova", archive));
    std::filesystem::remove_all(folder_ + "Data");
  }
};

TEST_F(StartupArchiveTest, DemoGameFromDataKovaLoadsWhatThePlainFolderGives) {
  writeGame();
  ASSERT_EQ(run({}, 3), 0) << messages_;
  const LoadedGame plain = loadedGame();
  ASSERT_FALSE(plain.commonEventNames.empty());
  ASSERT_FALSE(plain.systemTypes.empty());
  ASSERT_EQ(plain.mapId, 0);
  std::vector<uint8_t> gameDat;
  ASSERT_TRUE(kitReadWholeFile(folder_ + "Data/BasicData/Game.dat", gameDat));

  for (ArchiveEncoding encoding : {ArchiveEncoding::Smallest, ArchiveEncoding::Stored}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    // Each run starts from the plain folder, as the builder writes it.
    if (!std::filesystem::exists(folder_ + "Data")) writeGame();
    std::filesystem::remove(folder_ + "Game.ini");
    packDataFolder(encoding);
    ASSERT_FALSE(std::filesystem::exists(folder_ + "Data"));

    gameBasicData = GameBasicData();
    commonEvents.clear();
    mapState = MapState();
    ASSERT_EQ(run({}, 3), 0) << messages_;
    EXPECT_EQ(framesRun(), 3);
    EXPECT_EQ(dataPath, folder_ + "Data/");

    const LoadedGame packed = loadedGame();
    EXPECT_EQ(packed.basic.byteSettings, plain.basic.byteSettings);
    EXPECT_EQ(packed.basic.shortSettings, plain.basic.shortSettings);
    EXPECT_EQ(packed.basic.stringSettings, plain.basic.stringSettings);
    EXPECT_EQ(packed.commonEventNames, plain.commonEventNames);
    EXPECT_TRUE(packed.userTypes == plain.userTypes);
    EXPECT_TRUE(packed.systemTypes == plain.systemTypes);
    EXPECT_TRUE(packed.changeableTypes == plain.changeableTypes);
    EXPECT_TRUE(packed.userDefinitions == plain.userDefinitions);
    EXPECT_TRUE(packed.systemDefinitions == plain.systemDefinitions);
    EXPECT_TRUE(packed.changeableDefinitions == plain.changeableDefinitions);
    EXPECT_EQ(packed.mapId, plain.mapId);
    EXPECT_TRUE(packed.map == plain.map);

    // The image loader reads through the same layer.
    std::vector<uint8_t> fromLoader;
    EXPECT_TRUE(kitReadGraphicsFile(folder_ + "data/basicdata/GAME.DAT", fromLoader));
    EXPECT_EQ(fromLoader, gameDat);
    closeArchiveLayer();
  }
}

TEST_F(StartupArchiveTest, KeyFileInsideTheDataFolderNamesTheArchivesKeptThere) {
  writeGame();
  ArchiveWriteOptions options;
  options.keyString = variantKeyString(10);
  std::vector<uint8_t> archive;
  ASSERT_TRUE(packFolder(folder_ + "Data/BasicData", options, ArchiveEncoding::Smallest, archive));
  ASSERT_TRUE(writeBytesToFile(folder_ + "Data/BasicData.pak", archive));
  std::filesystem::remove_all(folder_ + "Data/BasicData");
  // Extension index 2 is ".pak"; the key file's own key is not used here.
  ASSERT_TRUE(writeBytesToFile(folder_ + "Data/List.data", makeKeyFile("not the archive key", 2, 33)));

  gameBasicData = GameBasicData();
  ASSERT_EQ(run({}, 2), 0) << messages_;
  EXPECT_EQ(framesRun(), 2);
  EXPECT_EQ(archiveExtension, ".pak");
  EXPECT_FALSE(commonEvents.empty());
  EXPECT_FALSE(systemDatabase.types.empty());
}

TEST_F(StartupArchiveTest, ShutdownClosesEveryArchive) {
  writeGame();
  packDataFolder(ArchiveEncoding::Smallest);
  ASSERT_EQ(run({}, 2), 0) << messages_;
  EXPECT_EQ(countOpenArchives(), 0);
}

}  // namespace
