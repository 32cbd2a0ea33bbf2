#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/subsystem_links.h"
#include "data/database_access.h"
#include "platform/draw_batch.h"
#include "platform/graph.h"
#include "platform/sanitizer.h"
#include "world/map_state.h"
#include "world/world_save_records.h"

#if KIT_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#define KOVA_LEAK_CHECK 1
#endif

namespace {

// Tests run headless, with no display or sound card: the test command says
// so, and a run of the test program by hand does the same unless the
// person running it chose drivers of their own. Set before any test (and
// before anything opens the windowing library); the programs the tests
// start inherit it.
[[maybe_unused]] const bool headlessDrivers = [] {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

// The system fontconfig loses 288 bytes while it first loads its
// configuration. The library has no frame pointers, so the leak check's fast
// stacks end inside it and a suppression could only name the whole library,
// which would hide our own font sets and patterns left undestroyed too.
// Loading it once here with the check looking away excuses exactly that
// load; the player's own FcInit call then finds it loaded.
void loadFontConfigurationOnce() {
#ifdef KOVA_LEAK_CHECK
  __lsan::ScopedDisabler notThisLoad;
#endif
  FcInit();
}

// Every test runs with the subsystems joined as the player joins them at
// start-up, so a test of the game state sees the world, the pictures and
// the error report it would see in a running game.
class TestProgramSetUp : public ::testing::Environment {
 public:
  void SetUp() override {
    loadFontConfigurationOnce();
    installSubsystemLinks();
    // The tests' frames are small: shared with the drawing threads all the
    // same, so the replaying workers are tested wherever several threads
    // draw. The drawing batch tests try the player's own threshold too.
    kitSetPoolWork(1);
  }
};

[[maybe_unused]] const ::testing::Environment* const programSetUp =
    ::testing::AddGlobalTestEnvironment(new TestProgramSetUp);

// Many tests share one process (the sanitizer shards run that way). A
// database miss that one test provoked on purpose stays pending in the
// database layer until an interpreter reports it; each test starts
// without one, as a fresh player does. Likewise no map is running: a map
// id left by a world test would make a later save name a map whose file
// that test's folder no longer holds. And images are read as plain files:
// a player run leaves the game's file layer as the kit's reader, which
// refuses names that a later test of the kit reads on purpose.
class FreshDatabaseMiss : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    databaseAccessFailed = 0;
    resetMapStateForSave(mapState);
    kitSetFileReader({});
  }
};

[[maybe_unused]] const bool freshDatabaseMiss = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDatabaseMiss);
  return true;
}();

}  // namespace
