// The map shake command and the map-event reservation.

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

using script::var;

constexpr int32_t kShake = 280;

class MapSettingCommandTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeMap(std::vector<std::string>(6, std::string(6, '.')));
    placeHero(0, 0);
  }
};

// The duration is taken by reference so that each updateMapShake call's change is seen. The cap of
// 1000 frames turns a shake that never ends into a failure instead of a hang.
int framesWhileShaking(const int32_t& duration) {
  int frames = 0;
  while (duration > 0 && frames < 1000) {
    mapState.updateMapShake();
    ++frames;
  }
  return frames;
}

TEST_F(MapSettingCommandTest, ShakesByGroup) {
  variable(1) = 30;
  runScript(ScriptBuilder().add(kShake, {0x0123, var(1)}));
  EXPECT_EQ(mapState.shakeStrengthX, 8);
  EXPECT_EQ(mapState.shakeSpeedX, 4);
  EXPECT_EQ(mapState.shakeSignX, 1);
  EXPECT_EQ(mapState.shakeDurationY, 0) << "group 1 is horizontal only";
  // A length of 30 read from variable 1 lasts 31 updates. In the same way, a length of 4 below
  // gives a duration of 5.
  EXPECT_EQ(framesWhileShaking(mapState.shakeDurationX), 31);

  runScript(ScriptBuilder().add(kShake, {0x0010, 4}));
  EXPECT_EQ(mapState.shakeStrengthY, 1);
  EXPECT_EQ(mapState.shakeSpeedY, 2);
  EXPECT_EQ(mapState.shakeDurationY, 5);

  // The group 2 command with length 0 ends both axes at once but leaves the strength as it was.
  runScript(ScriptBuilder().add(kShake, {0x0123, 50}).add(kShake, {0x0200, 0}));
  EXPECT_EQ(mapState.shakeDurationX, 0);
  EXPECT_EQ(mapState.shakeDurationY, 0);
  EXPECT_EQ(mapState.shakeStrengthX, 8) << "the shake dies out";

  runScript(ScriptBuilder().add(kShake, {0x0312, 9}));
  EXPECT_EQ(mapState.shakeDurationX, 0) << "group 3 does nothing";
}

TEST_F(MapSettingCommandTest, AMapEventReservationNeedsAPageAndNoFade) {
  struct Case {
    int32_t id, page, eraseDuration;
    bool requested;
  };
  // A request is made only for event 3, page 0, with eraseDuration -1. A wrong id, a wrong page or
  // a running erase each leave startRequested at 0.
  for (const Case& c : {Case{3, 0, -1, true}, Case{3, 1, -1, false}, Case{4, 0, -1, false}, Case{3, 0, 5, false}}) {
    // The list is cleared for every case, so events[0] is always the event added just below.
    mapState.events.clear();
    Game_Event& event = addEvent({.id = 3, .x = 2, .y = 2, .commands = ScriptBuilder().set(var(1), 1).build()});
    event.eraseDuration = c.eraseDuration;
    runScript(ScriptBuilder().add(script::kReserve, {c.id, c.page}));
    EXPECT_EQ(mapState.events[0].startRequested, c.requested ? 1 : 0) << c.id << " " << c.page;
  }
}

}  // namespace
