/*
 * Writes the demo game twice, plain and scrambled, and reads its basic data, common events, demo
 * map and tile sets back through the data readers. Each run checks a few values from every file
 * and then checks that no report or message box was caught.
 */
#include <gtest/gtest.h>

#include "builder/demo_game.h"
#include "data/common_events.h"
#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "data/tile_sets.h"
#include "data_test_support.h"

namespace {

class DemoGameTest : public DataFileTest {};

TEST_F(DemoGameTest, EveryFileOfTheDemoLoadsWithoutAReport) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    std::string error;
    ASSERT_TRUE(writeDemoGame(exeFolder, scrambled, &error)) << error;

    GameBasicData basic;
    EXPECT_EQ(loadGameBasicData(dataPath + "BasicData/Game.dat", true, basic), 1);
    EXPECT_EQ(basic.gameTitle(), "Demo Game");
    EXPECT_EQ(basic.screenWidthSetting(), 640);
    EXPECT_EQ(basic.screenHeightSetting(), 480);
    EXPECT_EQ(basic.frameRate(), 60);

    std::vector<CommonEvent> events;
    EXPECT_EQ(loadCommonEvents("BasicData/CommonEvent.dat", events), 1);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Hello");
    EXPECT_EQ(events[2].name, "Music");
    // The last command of a loaded common event must carry the end-of-list code.
    EXPECT_EQ(events[0].commands.back().commandCode(), kEndOfListCode);

    MapData map;
    EXPECT_TRUE(loadMap(map, kDemoMapFile));
    EXPECT_EQ(map.header.name, "Demo field");
    ASSERT_EQ(map.events.size(), 1u);
    EXPECT_EQ(map.events[0].name, "Sign");

    std::vector<TileSet> tileSets;
    EXPECT_EQ(loadTileSets(tileSets), 1);
    ASSERT_EQ(tileSets.size(), 1u);
    EXPECT_EQ(tileSets[0].imageNames[0], "MapChip/demo.png");

    // This covers all four loads of this run at once, so a report from any of the readers fails
    // the run.
    EXPECT_TRUE(quiet());
  }
}

}  // namespace
