// A map change to a map whose file claims a size it does not hold ends the
// game cleanly: the damaged-map message, no map taken over, the scene -1.
// The first map set up gives the parallel common events their entries.

#include <gtest/gtest.h>

#include "builder/database_writer.h"
#include "data/common_events.h"
#include "builder/map_writer.h"
#include "data/data_test_support.h"
#include "data/database_model.h"
#include "memory_growth.h"
#include "state/screen_state.h"
#include "world/map_scene.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

class MapTransferTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    savedSystemDatabase_ = systemDatabase;
    savedScreenState_ = screenState;
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    // Type 0 lists the maps; field 0 names each map's file.
    addDatabaseType(systemDatabase, "maps", {"file"}, {2000},
                    {{"", {}, {"MapData/Good.mps"}}, {"", {}, {"MapData/Claim.mps"}}});
    mapState.mapId = -1;
    screenState.sceneState = 1;
  }
  void TearDown() override {
    systemDatabase = savedSystemDatabase_;
    screenState = savedScreenState_;
    mapState.mapId = -1;
    mapState.mapData = MapData();
    DataFileTest::TearDown();
  }

 private:
  Database savedSystemDatabase_;
  ScreenState savedScreenState_;
};

TEST_F(MapTransferTest, AMapClaimingMoreThanItHoldsEndsTheGameCleanly) {
  putDataFile("MapData/Good.mps", buildMapFile(MapData()));
  // A plain map file whose header claims 4,194,304 x 1 cells and then
  // holds the first of them only.
  std::vector<uint8_t> claim(10, 0);
  bytes(claim, {'K', 'O', 'V', 'A', 'M', 0, 'U', 0, 0, 0});
  le32(claim, 0);
  claim.push_back('f');
  str(claim, "claim");
  for (int32_t v : {0, 4'194'304, 1, 0, 5}) le32(claim, v);
  putDataFile("MapData/Claim.mps", claim);
  MapScene scene;

  screenState.transferMapId = 0;
  transferMap(scene);
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(screenState.sceneState, 1);

  currentLanguage = 0;
  screenState.transferMapId = 1;
  transferMap(scene);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("マップ移動エラー"), std::string::npos) << boxes()[0];
  EXPECT_EQ(screenState.sceneState, -1);
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.mapData.header.width, 20);
  EXPECT_LT(peakMemoryGrowth([&] { transferMap(scene); }), kRefusalMemoryLimit);
}

TEST_F(MapTransferTest, TheFirstMapSetUpGivesTheParallelCommonEventsTheirEntries) {
  putDataFile("MapData/Good.mps", buildMapFile(MapData()));
  const std::vector<CommonEvent> savedCommonEvents = commonEvents;
  commonEvents.assign(4, CommonEvent{});
  resizeCommonEvents(4);
  commonEvents[1].startCondition = 0x22;  // while the condition holds
  commonEvents[1].conditionCode = 9'999'999;  // reads 0
  commonEvents[1].conditionValue = 1;
  commonEvents[3].startCondition = 0x03;  // always
  mapState.parallelCommons.clear();
  MapScene scene;
  screenState.transferMapId = 0;
  transferMap(scene);
  ASSERT_EQ(mapState.parallelCommons.size(), 2u);
  EXPECT_EQ(mapState.parallelCommons[0].commonEvent, 1);
  EXPECT_TRUE(mapState.parallelCommons[0].interpreters.empty());
  EXPECT_EQ(mapState.parallelCommons[1].interpreters.size(), 1u);

  // A refresh at the map update keeps or drops them again.
  commonEvents[3].startCondition = 0x01;
  mapState.pageRefreshPending = 1;
  updateMap();
  EXPECT_TRUE(mapState.parallelCommons[1].interpreters.empty());
  EXPECT_EQ(mapState.pageRefreshPending, 0);
  mapState.parallelCommons.clear();
  commonEvents = savedCommonEvents;
}

}  // namespace
