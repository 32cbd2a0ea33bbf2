// What one launch of the player takes from the world outside the game: its
// arguments, the system clock behind the random numbers, and the window
// title it leaves once it runs.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/frame_loop.h"
#include "core/globals.h"
#include "platform/window.h"
#include "player_run_fixture.h"
#include "state/replay_recorder.h"
#include "state/system_state.h"

namespace {

TEST_F(PlayerRunTest, ArgumentsAreKeptExactlyAsGiven) {
  writeGame();
  std::vector<std::string> arguments = {"-f", "Data", "two words", std::string(300, 'x'), ""};
  for (int i = 0; i < 60; ++i) arguments.push_back("t" + std::to_string(i));
  ASSERT_EQ(run(arguments), 0) << messages_;
  EXPECT_EQ(commandLine, arguments);
}

TEST_F(PlayerRunTest, TwoLaunchesSeedTheirRandomNumbersDifferently) {
  writeGame();
  // Both runs read the same manual pacing clock; only the system clock moves.
  ASSERT_EQ(run({}, 2), 0) << messages_;
  ASSERT_FALSE(replayRecorder.values.empty());
  const int32_t firstSeed = replayRecorder.values[0];
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  manualClock_ = KitManualClock(1'000'000);
  ASSERT_EQ(run({}, 2), 0) << messages_;
  ASSERT_FALSE(replayRecorder.values.empty());
  EXPECT_NE(replayRecorder.values[0], firstSeed);
}

TEST_F(PlayerRunTest, WindowTitleShowsTheGameOnceFramesRun) {
  writeGame();
  ASSERT_EQ(run({}, 3), 0) << messages_;
  // The demo game is in Japanese; the start-up gauge is gone.
  EXPECT_EQ(kitGetWindowTitle(), "Demo Game \u3000\u3000 F4:画面変更 / F8:情報変更");
}

TEST_F(PlayerRunTest, DrawnFramesPerSecondReachSystemVariable32) {
  writeGame();
  ASSERT_EQ(run({}, 130), 0) << messages_;
  EXPECT_EQ(framesRun(), 130);
  EXPECT_GE(systemState.systemValue32, 58);
  EXPECT_LE(systemState.systemValue32, 61);
}

}  // namespace
