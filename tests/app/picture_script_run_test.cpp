// A script of the demo game shows a picture file, moves it, tints it through
// the picture command and then through the effect command, and erases it; frame by frame through the player's frame body, the drawn
// frames hold the picture's pixels where the commands put them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/frame_body.h"
#include "app/started_player_fixture.h"
#include "app/title_pass.h"
#include "core/globals.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/script_harness.h"
#include "pictures/picture_argument_support.h"
#include "platform/capture.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"
#include "world/map_state.h"

namespace {

using script::kEffect;
using script::kPicture;
using script::kWait;

constexpr int32_t kPictureTarget = 0;
constexpr int32_t kColorTone = 1;

class PictureScriptRun : public StartedPlayerTest {
 protected:
  // An 8 x 8 opaque white image in the game's picture folder.
  static void writeWhitePicture() {
    std::filesystem::create_directories(dataPath + "Picture");
    const std::vector<uint32_t> pixels(64, 0xFFFFFFFFu);
    const int32_t graph = kitCreateGraphFromPixels(pixels.data(), 8, 8, true);
    kitSaveGraphPng(graph, 0, 0, 8, 8, dataPath + "Picture/white.png");
    kitReleaseHandle(graph);
  }
  void frame() {
    scene_.timing.drawFlag = 1;
    updateAndDrawFrame(scene_);
  }
  static uint32_t pixelAt(int x, int y) { return kitGetGraphPixel(kKitBackBuffer, x, y) & 0xFFFFFFu; }
};

TEST_F(PictureScriptRun, AShownPictureMovesTakesItsTintAndGoes) {
  writeGame();
  startGame();
  writeWhitePicture();
  titleResetPass(scene_);

  // Show at (10, 10); move to (40, 10); tint it where it stands through the
  // colour word of a move (red 0, green and blue unchanged: cyan); tint it
  // again, at once, through the effect command's colour tone, which adds to
  // the colour word (green -50 halves the channel: 255 - 127); erase it.
  // Each step holds for ten frames.
  const int32_t show = 0, move = 1, erase = 2;
  const int32_t relative = 1 << 16, keepZooms = 4 << 20;
  ScriptBuilder script;
  script.add(kPicture, {show, 1, 0, 1, 1, 1, 255, 10, 10, 100, 0, 0, kNeutral}, {"Picture/white.png"})
      .add(kWait, {10})
      .add(kPicture, {move | (15 << 8) | keepZooms, 1, 0, 0, 0, kKeep, kKeep, 40, 10, 0, kKeep, 0, kNeutral})
      .add(kWait, {10})
      .add(kPicture, {move | (15 << 8) | relative | keepZooms, 1, 0, 0, 0, kKeep, kKeep, 0, 0, 0, kKeep, 0,
                      0 * 65536 + 100 * 256 + 100})
      .add(kWait, {10})
      .add(kEffect, {kPictureTarget | (kColorTone << 4), 0, 1, 1, 0, -50, 0})
      .add(kWait, {10})
      .add(kPicture, {erase, 1, 0})
      .add(kWait, {10});

  frame();  // the first frame carries out the transfer to the start map
  startScript(mainInterpreter, script.shared(), mapState.mapId, -1, -1);

  std::vector<uint32_t> atStart, atMove;  // (12, 12) and (42, 12)
  for (int f = 1; f <= 50; ++f) {
    frame();
    atStart.push_back(pixelAt(12, 12));
    atMove.push_back(pixelAt(42, 12));
  }
  const uint32_t under = atMove[5];  // nothing of the picture there yet
  const uint32_t white = 0xFFFFFFu, cyan = 0x00FFFFu, toned = 0x0080FFu;
  EXPECT_EQ(atStart[5], white) << "shown";
  EXPECT_NE(under, white);
  EXPECT_NE(atStart[16], white) << "moved away";
  EXPECT_EQ(atMove[16], white) << "moved here";
  EXPECT_EQ(atMove[27], cyan) << "tinted";
  EXPECT_EQ(atMove[38], toned) << "toned by the effect on top of the colour word";
  EXPECT_EQ(atMove[49], under) << "erased";
  EXPECT_EQ(atStart[49], atStart[16]);
}

}  // namespace
