// A save made on one map and loaded while another runs brings back the
// saved map from its file, with the saved events' places and looks.

#include <gtest/gtest.h>

#include "../state/save_bytes.h"
#include "builder/database_writer.h"
#include "builder/map_writer.h"
#include "data/data_test_support.h"
#include "data/database_model.h"
#include "state/save_buffer.h"
#include "state/screen_state.h"
#include "world/map_state.h"
#include "world/map_with_events.h"
#include "world/world_save_records.h"

namespace {

// Swaps the global system database for one whose type 0 lists two map files: A is 6 by 5 with
// events 1, 2 and 3, and B is 4 by 4 with event 7. TearDown puts the saved database back and
// clears mapState, so later tests see neither the files' maps nor this database.
class SavedMapFileTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    savedSystemDatabase_ = systemDatabase;
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    // Type 0 lists the maps; field 0 names each map's file.
    addDatabaseType(systemDatabase, "maps", {"file"}, {2000}, {{"", {}, {"MapData/A.mps"}}, {"", {}, {"MapData/B.mps"}}});
    putDataFile("MapData/A.mps", buildMapFile(mapWithEvents(6, 5, {1, 2, 3})));
    putDataFile("MapData/B.mps", buildMapFile(mapWithEvents(4, 4, {7})));
    // Each test starts with no map loaded, so savedMapLoader must do all the loading.
    mapState = MapState();
  }
  void TearDown() override {
    systemDatabase = savedSystemDatabase_;
    mapState = MapState();
    DataFileTest::TearDown();
  }

 private:
  Database savedSystemDatabase_;
};

// Saves map A after changing event 3 and the display offset, then loads map B and reads the save
// as a live load (second argument true). The reader has to load A again from its file, which is
// why the width is 6 and there are three events, and then lay the saved fields over it.
TEST_F(SavedMapFileTest, ASaveOfMapALoadedOnMapBBringsBackMapA) {
  ASSERT_TRUE(savedMapLoader(0));
  ASSERT_EQ(mapState.events.size(), 3u);
  mapState.events[2].x = 8;
  mapState.events[2].y = 6;
  mapState.events[2].graphicName = "moved.png";
  mapState.displayX = 128;
  const std::vector<uint8_t> saved = writeSection([] { writeMapState(mapState); });

  ASSERT_TRUE(savedMapLoader(1));
  ASSERT_EQ(mapState.mapId, 1);
  beginSaveRead(saved, saveFormatVersion);
  ASSERT_TRUE(readMapState(mapState, true));
  EXPECT_EQ(mapState.mapId, 0);
  EXPECT_EQ(mapState.mapData.header.width, 6);
  EXPECT_EQ(mapState.displayX, 128);
  ASSERT_EQ(mapState.events.size(), 3u);
  EXPECT_EQ(mapState.events[2].id, 3);
  EXPECT_EQ(mapState.events[2].x, 8);
  EXPECT_EQ(mapState.events[2].graphicName, "moved.png");
  // The event's map id follows the reloaded map 0, not map 1, which was running when the read
  // began.
  EXPECT_EQ(mapState.events[2].eventMapId, 0);
}

TEST_F(SavedMapFileTest, AMapThatCannotBeLoadedStopsTheRead) {
  ASSERT_TRUE(savedMapLoader(0));
  std::vector<uint8_t> saved = writeSection([] { writeMapState(mapState); });
  // Byte 0 is the low byte of the map id that opens the record, which was 0; setting it to 5 names
  // a map the two-entry list lacks, so the loader fails and readMapState returns false.
  saved[0] = 5;  // no map 5 in the list
  beginSaveRead(saved, saveFormatVersion);
  EXPECT_FALSE(readMapState(mapState, true));
}

}  // namespace
