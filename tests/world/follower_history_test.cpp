// The hero's pixel history that followers read their pixel moves from:
// in unison they copy the newest move, and the history stays as short as
// any follower's reading needs, whatever saves brought in.

#include <gtest/gtest.h>

#include "../state/save_bytes.h"
#include "state/save_buffer.h"
#include "world/world_fixture.h"
#include "world/world_save_records.h"

namespace {

class FollowerHistoryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(8, std::string(10, '.')));
    systemState.systemValue37 = 1;
    placeHero(8, 6);
    player.followersInUnison = 1;
  }
  // One frame in which the hero moves by one pixel, right on even frames
  // and left on odd ones, so it never leaves the map.
  static void nudge(int frame) {
    player.moveByPixels(frame % 2 == 0 ? 1 : -1, 0);
    player.updatePlayer(0, 1);
  }
  // Followers 1..5 read as far back as 5 x 3 x spacing.
  static constexpr size_t kReach = 5 * 3 * 1 + 1;
};

TEST_F(FollowerHistoryTest, UnisonPixelMovesKeepTheHistoryShort) {
  for (int frame = 0; frame < 3000; ++frame) nudge(frame);
  EXPECT_LE(player.pixelHistoryX.size(), kReach);
  EXPECT_EQ(player.pixelHistoryY.size(), player.pixelHistoryX.size());

  std::vector<int32_t> before;
  for (const Game_Character& f : player.followers) before.push_back(f.pixelX);
  const int32_t heroBefore = player.pixelX;
  nudge(0);
  for (size_t k = 0; k < player.followers.size(); ++k)
    EXPECT_EQ(player.followers[k].pixelX - before[k], player.pixelX - heroBefore) << "follower " << k + 1;
}

TEST_F(FollowerHistoryTest, ALongSavedHistoryLoadsAndIsCutAtTheNextMove) {
  player.pixelHistoryX.assign(3000, 1);
  player.pixelHistoryY.assign(3000, 0);
  const std::vector<uint8_t> bytes = writeSection([] { writePlayer(player); });
  beginSaveRead(bytes, saveFormatVersion);
  Game_Player read;
  ASSERT_TRUE(readPlayer(read));
  EXPECT_EQ(read.pixelHistoryX.size(), 3000u);

  player = read;
  const int32_t follower = player.followers[0].pixelX, hero = player.pixelX;
  nudge(1);
  EXPECT_LE(player.pixelHistoryX.size(), kReach);
  EXPECT_EQ(player.followers[0].pixelX - follower, player.pixelX - hero) << "the newest move, not a saved one";
}

}  // namespace
