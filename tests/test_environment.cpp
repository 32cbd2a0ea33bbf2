#include <gtest/gtest.h>

#include "app/subsystem_links.h"

namespace {

// Every test runs with the subsystems joined as the player joins them at
// start-up, so a test of the game state sees the world, the pictures and
// the error report it would see in a running game.
class SubsystemLinks : public ::testing::Environment {
 public:
  void SetUp() override { installSubsystemLinks(); }
};

[[maybe_unused]] const ::testing::Environment* const subsystemLinks =
    ::testing::AddGlobalTestEnvironment(new SubsystemLinks);

}  // namespace
