// The title releases the window skins start-up loaded and loads the same
// files again: the second loads take the pixels of the first instead of
// decoding again.

#include <gtest/gtest.h>

#include "app/frame_body.h"
#include "app/startup.h"
#include "app/title_pass.h"
#include "platform/kept_images.h"
#include "player_run_fixture.h"
#include "world/map_scene.h"

namespace {

class StartupKeptImagesTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    endInProcess();
    kitDropKeptImages();
    PlayerRunTest::TearDown();
  }
  KitScopedClock clock{manualClock_};
  MapScene scene_;
};

TEST_F(StartupKeptImagesTest, TheTitleTakesTheSkinsStartUpDecoded) {
  writeGame();
  kitDropKeptImages();
  const int64_t before = kitKeptImageCounts().taken;
  startInProcess(scene_);
  titleResetPass(scene_);
  scene_.timing.drawFlag = 1;
  updateAndDrawFrame(scene_);
  // The message skin and the two choice skins.
  EXPECT_GE(kitKeptImageCounts().taken - before, 3);
}

}  // namespace
