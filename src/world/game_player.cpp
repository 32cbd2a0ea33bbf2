/*
 * Drives the hero each frame. It turns input into a step, advances motion, records steps for the
 * followers, scrolls the camera, wraps on looping maps and fires event triggers, with updatePlayer
 * fixing the order of these stages. The followers replay the hero's recorded direction and pixel
 * histories at distances set by followerSpacing. The trigger scans walk mapState.events and set
 * startRequested on events whose area covers the hero's cell, the faced cell or a step target, and
 * only while the main interpreter is idle.
 */
#include "world/game_player.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "interpreter/event_interpreter.h"
#include "state/input_state.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/map_state.h"
#include "world/move_route.h"
#include "world/world_settings.h"
#include "world/world_units.h"

// The single hero; the free updatePlayer forwards to it.
Game_Player player;

namespace {

// Low byte of the system's hero attached graphic value.
uint8_t heroShadow() { return static_cast<uint8_t>(systemState.heroAttachedGraphic & 0xFF); }

bool mainInterpreterBusy() { return mainInterpreter.commandList != nullptr; }

// Rows of an event that a hero trigger reaches from `heroY`.
bool rowsMatch(const Game_Event& e, int64_t fromY, int64_t below, int64_t above) {
  // Matches rows fromY-ry-below to fromY+ry+above, and one row further down for a two-rows-tall
  // event. Example: fromY 8, no extension, below 1, above 0, one-row event: e.y 7 or 8.
  const int64_t ry = e.touchExtensionY();
  return fromY - ry - below <= e.y && e.y <= fromY + ry + above + (e.twoRowsTall ? 1 : 0);
}

bool startIfRunnable(Game_Event& e) {
  // Returns true even when the event has no script or is fading, so a caller's found flag means a
  // matching event was seen.
  if (!e.commands.empty() && e.eraseDuration == -1) e.startRequested = 1;
  return true;
}

// The camera moves along one axis as the hero moved from p0 to p.
void followAxis(int32_t& display, int64_t p0, int64_t p, int64_t screenPos, int64_t offset, int64_t view,
                bool loops, int64_t mapCells) {
  // Scrolls only when the hero moved along this axis and sits past offset + (view - tileSize) / 2
  // pixels on the screen. Example: view 320, tileSize 16, offset 0 scrolls forward once the screen
  // position exceeds 152.
  const int64_t ts = tileSize;
  // Map length in quarter pixels, the unit of display.
  const int64_t mapQuarter = mapCells * ts * 4;
  if (p > p0 && 4 * screenPos > 2 * (2 * offset - ts + view)) {
    int64_t moved = int64_t{display} + (p - p0);
    // Non-looping maps keep display between 0 and the map length minus the view.
    if (!loops) moved = std::clamp<int64_t>(moved, 0, std::max<int64_t>(0, (mapCells * ts - view) * 4));
    display = wrap32(moved);
  } else if (p < p0 && 4 * screenPos < 2 * (view + 2 * offset - ts)) {
    if (!loops) {
      display = wrap32(std::max<int64_t>(0, int64_t{display} - (p0 - p)));
    } else {
      // Looping maps wrap display into one map length instead of stopping at 0.
      display = wrap32(wrapInto(mapQuarter - (p0 - p) + display, mapQuarter));
    }
  }
}

int64_t screenOffset(int32_t pixel, int32_t display, bool loops, int64_t mapPixels) {
  // Hero's screen position in pixels. On a looping map, a negative value is wrapped by the map's
  // pixel size, so a hero across the seam still counts as on screen.
  int64_t s = int64_t{pixel} / 4 - int64_t{display} / 4;
  if (loops && mapPixels > 0 && s < 0) s = wrapInto(s, mapPixels);
  return s;
}

}  // namespace

// systemValue37 sets how far apart, in recorded steps, followers walk; it is never below 1.
int32_t followerSpacing() { return std::max<int32_t>(1, systemState.systemValue37); }

void followHeroWithCamera(const Game_Character& hero, int32_t p0x, int32_t p0y) {
  // A scroll setting of 1 leaves the camera still.
  if (systemState.scrollSetting == 1) return;
  const bool lx = mapState.loopX != 0;
  const bool ly = mapState.loopY != 0;
  const int64_t sy = screenOffset(hero.pixelY, mapState.displayY, ly, mapPixelHeight());
  const int64_t sx = screenOffset(hero.pixelX, mapState.displayX, lx, mapPixelWidth());
  const int64_t w = std::max(0, mapState.getMapWidth());
  const int64_t h = std::max(0, mapState.getMapHeight());
  // Down before the sideways moves and up after them, as the hero's own
  // step order leaves the origin.
  if (hero.pixelY > p0y) followAxis(mapState.displayY, p0y, hero.pixelY, sy, systemState.systemValue132, viewHeight(), ly, h);
  followAxis(mapState.displayX, p0x, hero.pixelX, sx, systemState.systemValue131, viewWidth(), lx, w);
  if (hero.pixelY < p0y) followAxis(mapState.displayY, p0y, hero.pixelY, sy, systemState.systemValue132, viewHeight(), ly, h);
}

Game_Player::Game_Player() {
  applyCharacterSettings();
  graphicName.clear();
  isHero = 1;
  slideOnDiagonal = 1;
  shadowNumber.assign(1, heroShadow());
  loadedShadowNumber = -1;
  stepRecorded = 0;
  routeHistory.clear();
  currentRoute.commands.clear();
  // Followers pass through everything and get ids -3, -4 and so on, apart from the -2 default and
  // a bare event's -1.
  followers.resize(kFollowerCount);
  for (int i = 0; i < kFollowerCount; ++i) {
    Game_Character& follower = followers[static_cast<size_t>(i)];
    follower.passThrough = 1;
    follower.isFollower = 1;
    follower.id = -3 - i;
  }
  pixelHistoryX.clear();
  pixelHistoryY.clear();
}

void Game_Player::refresh() {
  // The hero's look is not page-driven, so refresh only resets opacity and blending.
  opacity = 255;
  blendMode = 0;
}

bool Game_Player::idleForInput() const {
  const bool transitionWait = screenState.transitionActive && screenState.transitionFlag;
  // Input moves the hero only while it stands still, no script or forced route runs, no window is
  // open and no flagged transition is active.
  return !moving && !mainInterpreterBusy() && !forcedRouteActive && !screenState.windowOpen && !transitionWait;
}

void Game_Player::inputStep() {
  int32_t d = 0;
  // With neither 8 nor 4 movement directions, input is ignored.
  if (movementDirections() == 8) {
    d = inputState.direction8;
  } else if (movementDirections() == 4) {
    d = inputState.direction4;
  } else {
    return;
  }
  auto usable = [](int32_t dir) {
    switch (dir) {
      case 2: return inputState.downEnabled != 0;
      case 4: return inputState.leftEnabled != 0;
      case 6: return inputState.rightEnabled != 0;
      case 8: return inputState.upEnabled != 0;
      default: return false;
    }
  };
  // A diagonal with one axis disabled becomes the other axis; with both disabled the input is
  // dropped. Example: d 7 with up disabled gives vertical 8 and horizontal 4, so d becomes 4.
  if (d == 1 || d == 3 || d == 7 || d == 9) {
    const int32_t vertical = d <= 3 ? 2 : 8;
    const int32_t horizontal = d % 3 == 1 ? 4 : 6;
    if (!usable(vertical) && !usable(horizontal)) return;
    if (!usable(vertical)) d = horizontal;
    if (!usable(horizontal)) d = vertical;
  } else if (!usable(d)) {
    return;
  }
  static constexpr int32_t kDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr int32_t kDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  const auto i = static_cast<size_t>(d);
  // Touch at the target cell is checked before the step, so an event in the way can start even
  // when the step is blocked; direction 0 widens nothing.
  checkTouchAtCell(wrap32(int64_t{x} + int64_t{stepUnit} * kDx[i]), wrap32(int64_t{y} + int64_t{stepUnit} * kDy[i]), 0);
  stepToward(d, !directionFix);
}

void Game_Player::wrapOnLoopingMap() {
  const bool locked = systemState.scrollSetting == 1;
  auto wrapAxis = [&](CellCoordinate& cell, int32_t& pixel, int32_t& display, int64_t halfSpan, int64_t mapQuarter) {
    // Acts only when the hero is outside the map span and exactly on a cell, with pixel equal to
    // 2*cell*tileSize, so a hero mid-step is wrapped on a later frame.
    if (halfSpan <= 0 || (cell >= 0 && cell < halfSpan) || pixel != wrap32(int64_t{2} * cell * tileSize)) return;
    const int64_t inside = wrapInto(cell, halfSpan);
    // laps is the number of whole spans between the cell and its wrapped value.
    const int64_t laps = (int64_t{cell} - inside) / halfSpan;
    cell.setFiled(static_cast<int32_t>(inside));  // the hero is no map event
    // With a locked camera the pixel snaps to the new cell. Otherwise pixel and display shift by
    // the same number of map lengths, so the hero's screen position does not jump.
    if (locked) {
      pixel = wrap32(int64_t{2} * cell * tileSize);
    } else {
      pixel = wrap32(int64_t{pixel} - laps * mapQuarter);
      display = wrap32(int64_t{display} - laps * mapQuarter);
    }
  };
  if (mapState.loopX) wrapAxis(x, pixelX, mapState.displayX, mapHalfWidth(), mapPixelWidth() * 4);
  if (mapState.loopY) wrapAxis(y, pixelY, mapState.displayY, mapHalfHeight(), mapPixelHeight() * 4);
}

void Game_Player::updatePlayer(int32_t inputMode, int32_t motionMode) {
  // Whether the hero was moving at the start of the frame, used by the trigger check below.
  const bool m0 = updateMovingFlag();
  // The cell before input lets the motion block see whether the input step changed it.
  const int32_t x0 = x;
  const int32_t y0 = y;
  if (inputMode == 1 && idleForInput()) inputStep();
  if (motionMode == 1) {
    // The shadow is refreshed when the system's attached graphic differs from the loaded one,
    // compared as 16-bit values.
    if (static_cast<int16_t>(loadedShadowNumber) != static_cast<int16_t>(systemState.heroAttachedGraphic)) {
      if (shadowNumber.empty()) shadowNumber.resize(1);
      shadowNumber[0] = heroShadow();
    }
    const int32_t p0x = pixelX;
    const int32_t p0y = pixelY;
    // movedThisCall stays set until a trigger check consumes it.
    if (x != x0 || y != y0) movedThisCall = 1;
    updateCharacterMotion();
    pixelStepRecorded = 0;
    // This frame's pixel move goes to the front of the histories, newest at index 0, for followers
    // to replay.
    if (pixelMovedX != 0 || pixelMovedY != 0) {
      pixelHistoryX.insert(pixelHistoryX.begin(), pixelMovedX);
      pixelHistoryY.insert(pixelHistoryY.begin(), pixelMovedY);
      pixelStepRecorded = 1;
    }
    // Followers, camera and looping wrap run after the hero's motion; the camera compares against
    // p0x and p0y, taken before it.
    updateFollowers();
    followHeroWithCamera(*this, p0x, p0y);
    wrapOnLoopingMap();
    const int64_t f = moveFrequency;
    // A custom route runs only after the hero has stood still longer than 20 * frequency squared
    // frames; frequency 6 needs a stopCounter above 720.
    if ((systemState.moveDuringEvents || !mainInterpreterBusy()) && f * f * 20 < stopCounter && moveType == 1)
      runMoveRoute(*this);
    if (forcedRouteActive) runMoveRoute(*this);
    // A pixel-move request checks touch at the neighbouring cell in its direction and turns the
    // hero toward it.
    if (pixelRequestX != 0 || pixelRequestY != 0) {
      const int32_t fx = pixelOffsetX >= 1 ? 1 : 0;
      const int32_t fy = pixelOffsetY >= 1 ? 1 : 0;
      const int64_t cx = pixelRequestX > 0 ? int64_t{x} + 1 : pixelRequestX < 0 ? int64_t{x} - 1 + fx : int64_t{x};
      const int64_t cy = pixelRequestY > 0 ? int64_t{y} + 1 : pixelRequestY < 0 ? int64_t{y} - 1 + fy : int64_t{y};
      static constexpr int32_t kDirection[3][3] = {{7, 4, 1}, {8, 0, 2}, {9, 6, 3}};
      // Maps the signs of the request to a keypad code; x > 0 with y < 0 gives 9, and no request
      // at all gives 0.
      const int32_t d = kDirection[(pixelRequestX > 0) - (pixelRequestX < 0) + 1][(pixelRequestY > 0) - (pixelRequestY < 0) + 1];
      checkTouchAtCell(wrap32(cx), wrap32(cy), d);
      directionFromAngle(pixelRequestX, pixelRequestY);
    }
    // When the hero stops or crosses a cell, hero-touch and event-touch pages are checked if the
    // hero moved this frame or the last; otherwise only event-touch pages are checked.
    if (!updateMovingFlag() || cellCrossed) {
      if (m0 || movedThisCall || cellCrossed) {
        movedThisCall = 0;
        checkHeroCellTriggers({false, false, false, true, true});
      } else {
        checkHeroCellTriggers({false, false, false, false, true});
      }
    }
    // Per-frame pixel counters are reset for the next frame.
    pixelMoved = cellCrossed = 0;
    pixelRequestX = pixelRequestY = 0;
    pixelMovedX = pixelMovedY = 0;
  }
  // The decide key checks action-key pages at the hero's cell, then at the faced cell.
  if (inputMode == 1 && idleForInput() && inputState.decideEnabled && inputState.decidePushed) {
    checkHeroCellTriggers({true, false, false, false, false});
    checkFacingCellTriggers({true, false, false, false, false});
  }
}

void updatePlayer(int32_t inputMode, int32_t motionMode) { player.updatePlayer(inputMode, motionMode); }

bool Game_Player::checkHeroCellTriggers(const bool (&mask)[5]) {
  // mask is indexed by trigger code, and codes outside 0 to 4 are skipped. Event-touch pages reach
  // one half tile further sideways, and every matching event is flagged, not just the first.
  if (mainInterpreterBusy()) return false;
  bool found = false;
  for (Game_Event& e : mapState.events) {
    if (e.trigger < 0 || e.trigger > 4 || !mask[e.trigger]) continue;
    const int64_t rx = e.touchExtensionX();
    const int64_t reach = e.trigger == kTriggerEventTouch ? 1 : 0;
    const bool columns = int64_t{x} - rx - reach <= e.x && e.x <= int64_t{x} + rx + reach;
    if (columns && rowsMatch(e, y, twoRowsTall, 0) && e.jumpCounter < 1) found = startIfRunnable(e);
  }
  return found;
}

bool Game_Player::checkFacingCellTriggers(const bool (&mask)[5]) {
  if (mainInterpreterBusy()) return false;
  // The faced cell is one step away. A left or up step is shortened by one when the hero is
  // pixel-offset on that axis, and facing up from a two-rows-tall hero reaches two half tiles.
  const int32_t d = direction;
  const int64_t u = stepUnit;
  int64_t fx = x;
  int64_t fy = y;
  if (d == 3 || d == 6 || d == 9) fx += u;
  if (d == 1 || d == 4 || d == 7) fx -= u - (pixelOffsetX >= 1 ? 1 : 0);
  if (d >= 1 && d <= 3) fy += u;
  if (d >= 7 && d <= 9) fy -= (twoRowsTall ? 2 : u) - (pixelOffsetY > 0 ? 1 : 0);
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  // On looping maps, a faced cell at or past halfW-1 moves back by halfW-1, and one below 0 moves
  // forward by halfW.
  if (mapState.loopX && halfW > 0) {
    if (fx >= halfW - 1) fx = fx - halfW + 1;
    if (fx < 0) fx += halfW;
  }
  if (mapState.loopY && halfH > 0) {
    if (fy >= halfH - 1) fy = fy - halfH + 1;
    if (fy < 0) fy += halfH;
  }
  // Returns the first solid, non-jumping event with a masked trigger whose area covers the cell.
  auto findAt = [&](int64_t cx, int64_t cy, int64_t v, int64_t w, int64_t z) -> Game_Event* {
    for (Game_Event& e : mapState.events) {
      if (e.trigger < 0 || e.trigger > 4 || !mask[e.trigger]) continue;
      const int64_t rx = e.touchExtensionX();
      if (!rowsMatch(e, cy, v, w)) continue;
      if (!(cx - rx - 1 <= e.x && e.x <= cx + rx + 1 + z)) continue;
      if (e.jumpCounter > 0 || e.isWalkOnEvent()) continue;
      return &e;
    }
    return nullptr;
  };
  const int64_t v = (d >= 4 && d <= 6) ? twoRowsTall : 0;
  const int64_t w = ((d == 4 || d == 6) && pixelOffsetY > 0) ? 1 : 0;
  const int64_t z = ((d == 2 || d == 8) && pixelOffsetX > 0) ? 1 : 0;
  Game_Event* found = findAt(fx, fy, v, w, z);
  if (!found) {
    // With nothing at the faced cell, a counter tile there extends the search two half tiles
    // further in the facing direction.
    if (!mapState.isCounterAt(wrap32(fx), wrap32(fy))) return false;
    int64_t fx2 = fx;
    int64_t fy2 = fy;
    if (d == 3 || d == 6 || d == 9) fx2 += 2;
    if (d == 1 || d == 4 || d == 7) fx2 -= 2;
    if (d >= 1 && d <= 3) fy2 += 2;
    if (d >= 7 && d <= 9) fy2 -= 2;
    found = findAt(fx2, fy2, 0, 0, 0);
    if (!found) return false;
  }
  // Only the first match is started.
  return startIfRunnable(*found);
}

bool Game_Player::checkTouchAtCell(int32_t cellX, int32_t cellY, int32_t stepDirection) {
  // Ignores any mask and looks only at hero-touch and event-touch pages. A pixel-offset hero
  // widens the area by one across the offset axis.
  if (mainInterpreterBusy()) return false;
  const int64_t w = ((stepDirection == 4 || stepDirection == 6) && pixelOffsetY > 0) ? 1 : 0;
  const int64_t z = ((stepDirection == 2 || stepDirection == 8) && pixelOffsetX > 0) ? 1 : 0;
  bool found = false;
  for (Game_Event& e : mapState.events) {
    if (e.trigger != kTriggerHeroTouch && e.trigger != kTriggerEventTouch) continue;
    const int64_t rx = e.touchExtensionX();
    if (!rowsMatch(e, cellY, twoRowsTall, w)) continue;
    if (!(int64_t{cellX} - rx - 1 <= e.x && e.x <= int64_t{cellX} + rx + 1 + z)) continue;
    if (e.jumpCounter >= 1 || e.isWalkOnEvent()) continue;
    found = startIfRunnable(e);
  }
  return found;
}

void Game_Player::recordHeroStep(int32_t stepDirection) {
  // In unison the followers copy just the latest step; otherwise steps go to the front of
  // routeHistory, newest first.
  if (followersInUnison) {
    unisonStep = stepDirection;
  } else {
    routeHistory.insert(routeHistory.begin(), stepDirection);
  }
  stepRecorded = 1;
}

void Game_Player::gatherFollowers() {
  for (Game_Character& follower : followers) {
    // Every follower is placed on the hero's cell and pixels.
    follower.moveToCell(x, y);
    follower.pixelX = pixelX;
    follower.pixelY = pixelY;
    follower.pixelOffsetX = pixelOffsetX;
    follower.pixelOffsetY = pixelOffsetY;
  }
  // A hundred zeros mean followers read no-step codes until the hero has walked far enough.
  routeHistory.assign(100, 0);
  pixelHistoryX.clear();
  pixelHistoryY.clear();
}

void Game_Player::updateFollowers() {
  const int64_t spacing = followerSpacing();
  const bool followersMove = systemState.followerFlag != 0;
  for (size_t k = 1; k <= followers.size(); ++k) {
    Game_Character& follower = followers[k - 1];
    if (followersMove) follower.moveSpeed = moveSpeed;
    const int32_t shadowSetting =
        k - 1 < systemState.followerAttachedGraphics.size() ? systemState.followerAttachedGraphics[k - 1] : -1;
    const uint8_t shadow = shadowSetting == -1 ? heroShadow() : shadowSetting < -1 ? 255 : static_cast<uint8_t>(shadowSetting & 0xFF);
    if (follower.shadowNumber.empty()) follower.shadowNumber.resize(1);
    follower.shadowNumber[0] = shadow;
    if (followersMove) {
      if (stepRecorded) {
        // Follower k replays the step k*spacing entries back. With spacing 1, follower 1 takes
        // routeHistory[1], the step before the newest.
        const auto at = static_cast<size_t>(static_cast<int64_t>(k) * spacing);
        const int32_t s = followersInUnison ? unisonStep : (at < routeHistory.size() ? routeHistory[at] : 0);
        follower.stepToward(s, true);
      }
      if (pixelStepRecorded) {
        int32_t px = 0;
        int32_t py = 0;
        // Pixel moves are read 3*spacing entries apart per follower. In unison all followers read
        // index 0, once at least two moves are recorded.
        const auto at = static_cast<size_t>(static_cast<int64_t>(k) * std::max<int64_t>(1, 3 * spacing));
        const size_t index = followersInUnison ? 0 : at;
        const bool enough = followersInUnison ? pixelHistoryX.size() >= 2 : true;
        if (enough && index < pixelHistoryX.size() && index < pixelHistoryY.size()) {
          px = pixelHistoryX[index];
          py = pixelHistoryY[index];
        }
        follower.moveByPixels(px, py);
        follower.directionFromAngle(px, py);
      }
    }
    follower.updateCharacterMotion();
    const int64_t halfW = mapHalfWidth();
    const int64_t halfH = mapHalfHeight();
    // A follower standing exactly on a cell outside a looping map is wrapped back inside it.
    if (mapState.loopX && halfW > 0 && follower.pixelX == wrap32(int64_t{2} * follower.x * tileSize)) {
      follower.moveToCell(static_cast<int32_t>(wrapInto(follower.x, halfW)), follower.y);
      follower.pixelX = wrap32(int64_t{2} * follower.x * tileSize);
    }
    if (mapState.loopY && halfH > 0 && follower.pixelY == wrap32(int64_t{2} * follower.y * tileSize)) {
      follower.moveToCell(follower.x, static_cast<int32_t>(wrapInto(follower.y, halfH)));
      follower.pixelY = wrap32(int64_t{2} * follower.y * tileSize);
    }
  }
  // One entry is dropped per recorded step, balancing recordHeroStep's insert, so routeHistory
  // keeps its length, such as 100 after gatherFollowers.
  if (stepRecorded && !followersInUnison && !routeHistory.empty()) routeHistory.pop_back();
  if (pixelStepRecorded && !followersInUnison) {
    stepRecorded = pixelStepRecorded = 0;
    // Non-unison histories are capped at 18 * systemValue37 entries, trimmed by one per moving
    // frame.
    const auto limit = static_cast<size_t>(std::max<int64_t>(0, 18 * int64_t{systemState.systemValue37}));
    if (pixelHistoryX.size() > limit) pixelHistoryX.pop_back();
    if (pixelHistoryY.size() > limit) pixelHistoryY.pop_back();
  } else {
    // In unison nothing else ever shortens the histories: without this cut
    // every moving frame would make them, each insert and each save longer.
    // What stays is all a follower can read now or once unison ends.
    if (pixelStepRecorded) {
      // Keeps the farthest follower's index plus one, and at least two entries for the unison
      // read.
      const auto reach = static_cast<size_t>(
          std::max<int64_t>(2, static_cast<int64_t>(followers.size()) * std::max<int64_t>(1, 3 * spacing) + 1));
      if (pixelHistoryX.size() > reach) pixelHistoryX.resize(reach);
      if (pixelHistoryY.size() > reach) pixelHistoryY.resize(reach);
    }
    stepRecorded = pixelStepRecorded = 0;
  }
}
