// Values from scripts and save files that no editor writes: empty maps,
// coordinates near the ends of 32 bits, speeds beyond the tables, route
// indexes outside the route. Frames run through them in bounded time and
// leave sane values behind.

#include <gtest/gtest.h>

#include <functional>

#include "world/world_units.h"
#include "world_fixture.h"

namespace {

// Close to the int32_t limit of 2'147'483'647, so that doubling it, or adding it to another
// coordinate, leaves the 32-bit range.
constexpr int32_t kFar = 2'000'000'000;

// At rest on its cell, wherever that is.
void restAt(Game_Character& c, int32_t x, int32_t y) {
  c.x = x;
  c.y = y;
  // The product is formed in 64 bits so that the multiplication itself cannot overflow, and wrap32
  // brings it back into 32 bits. Already 2 * kFar is 4'000'000'000, past INT32_MAX for any tile
  // size.
  c.pixelX = wrap32(int64_t{2} * x * tileSize);
  c.pixelY = wrap32(int64_t{2} * y * tileSize);
}

// One hostile setup. Empty rows give a map of width 0, and loop is passed to makeMap for both
// axes.
struct HostileCase {
  const char* what;
  std::vector<std::string> rows;
  bool loop;
  // Runs after the map and event 1 exist, so it can overwrite mapState.events[0] as well as the
  // hero.
  std::function<void()> arrange;
};

class HostileValuesTest : public WorldTest {};

TEST_F(HostileValuesTest, FramesRunCleanly) {
  const std::vector<std::string> map(6, std::string(8, '.'));
  // Every case runs on the same 8 x 6 map or on an empty one, with the same event, so only what
  // arrange changes differs between them.
  const HostileCase cases[] = {
      {"map of width 0", {}, false, [] {}},
      {"looping map of width 0", {}, true, [] { player.moveByPixels(kFar, -kFar); }},
      {"hero far right on a looping map", map, true, [] { restAt(player, kFar, 2); }},
      {"hero far left on a looping map", map, true, [] { restAt(player, -kFar, -kFar); }},
      {"hero far away on a plain map", map, false, [] { player.x = kFar; player.y = -kFar; }},
      {"event far away on a looping map", map, true,
       [] { mapState.events[0].x = -kFar; mapState.events[0].y = kFar; }},
      {"speeds beyond the tables", map, false,
       [] {
         player.moveSpeed = 300;
         player.animSpeed = 300;
         player.moveFrequency = 300;
         mapState.events[0].moveSpeed = -300;
         mapState.events[0].moveFrequency = 32767;
       }},
      {"route index -5", map, false,
       [] {
         // A negative index both on the event's repeating route and on a one-command forced route
         // of the hero.
         mapState.events[0].routeIndex = -5;
         player.currentRoute.commands = {move(0)};
         player.forcedRouteActive = 1;
         player.routeIndex = -5;
       }},
      {"display origin and scroll at the ends", map, true,
       [] {
         // The display origin sits at both ends of int32_t, with a horizontal scroll that has
         // distance left but zero speed, and a vertical scroll with an unknown direction.
         mapState.displayX = INT32_MIN;
         mapState.displayY = INT32_MAX;
         mapState.scrollLeftX = INT32_MAX;
         mapState.scrollSpeedX = 0;
         mapState.scrollDirY = 77;
         mapState.scrollLeftY = 5;
       }},
      {"pixel moves across a looping map", map, true, [] { player.moveByPixels(kFar, kFar); }},
      {"shakes and fades without a length", map, false,
       [] {
         // Each length or period is 0 while its counter or timer still has a value.
         Game_Event& e = mapState.events[0];
         e.shakeCount = 5;
         e.shakeHalfPeriod = 0;
         e.shakeAmplitudeX = INT32_MAX;
         e.eraseDuration = 0;
         e.eraseTimer = 0;
         e.eraseStartOpacity = 255;
         e.tintPeriod = INT32_MAX;
         mapState.shakeDurationX = 3;
         mapState.shakeStrengthX = INT32_MAX;
         mapState.shakeSpeedX = INT32_MAX;
         mapState.shakeSignX = 1;
         mapState.zoomTimer = 5;
         mapState.zoomDuration = 0;
       }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset first, so a case never starts from the extreme values the previous one left behind.
    mapState = MapState();
    player = Game_Player();
    makeMap(c.rows, {}, c.loop, c.loop);
    // Event 1 moves by a repeating route whose last command carries kFar arguments. Its move
    // frequency is set to 0 on the following lines.
    EventSpec spec{.id = 1, .x = 1, .y = 1, .moveType = 1};
    spec.route = {move(16), move(17), move(21, {kFar, kFar})};
    spec.routeFlags = kRouteRepeat;
    addEvent(spec).moveFrequency = 0;
    // Arranged after the event is added, so the case's values replace the defaults that addEvent
    // wrote.
    c.arrange();
    // The hero holds direction 6 through all 30 frames, so he keeps trying to move.
    inputState.direction8 = 6;
    // The test only passes if these frames return, which bounds their time.
    for (int i = 0; i < 30; ++i) frame();
    const Game_Event& e = mapState.events[0];
    EXPECT_GE(e.opacity, 0);
    EXPECT_LE(e.opacity, 255);
    // Only a looping map with columns is checked: whatever the start, the hero's cell must end
    // within -1 to 16 on this 8-column map, not far out at kFar.
    if (c.loop && !c.rows.empty()) {
      EXPECT_GE(player.x, -1);
      EXPECT_LE(player.x, 16);
    }
  }
}

}  // namespace
