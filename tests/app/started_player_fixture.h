#pragma once
// The player started in the test's game folder without its scene loop: the
// test drives the title/reset pass and the frames itself, on the manual
// clock. The end of the test ends the started player in order.

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/startup.h"
#include "player_run_fixture.h"
#include "world/map_scene.h"

class StartedPlayerTest : public PlayerRunTest {
 protected:
  void TearDown() override {
    shutDownGame();
    setProgramEndCatcher(false);
    PlayerRunTest::TearDown();
  }

  void startGame(const std::vector<std::string>& arguments = {}) {
    started_ = true;
    startInProcess(scene_, arguments);
  }

  // Releases what start-up took; a second call does nothing.
  void shutDownGame() {
    if (!started_) return;
    started_ = false;
    try {
      releaseForShutdown();
    } catch (const ProgramEnded&) {
    }
    ::testing::internal::GetCapturedStderr();
  }

  KitScopedClock clock_{manualClock_};
  MapScene scene_;
  bool started_ = false;
};
