/*
 * Implements the autonomous moves and facing changes of a character, using numeric-keypad
 * directions (2 down, 8 up, 4 left, 6 right, diagonals 1, 3, 7, 9). Each move takes the difference
 * of this position minus the target's, corrects it for looping maps and picks a direction for
 * stepToward. updateMovingFlag tells whether a first choice actually started a step. Face
 * operations change only the direction, through one helper that respects the direction fix. They
 * use the hero's cell pushed by its pixel offset.
 */
#include <cmath>

#include "core/random.h"
#include "core/screen_geometry.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

// Only the lowest bit of the random value is used.
bool randomBit() { return (nextRandom(0) & 1) != 0; }

// The hero's cell as seen by others: pushed a quarter tile or more into
// the next half cell counts as standing there.
int64_t pushedCell(int32_t cell, int32_t offset) { return int64_t{cell} + (offset >= tileSize / 4 ? 1 : 0); }

// Facing for the diagonal sector of the face operations.
int16_t diagonalFacing(const Game_Character& c, int32_t diagonal, int32_t horizontal, int32_t vertical) {
  // Without eight-direction graphics, a character facing opposite the horizontal choice turns to
  // it; any other facing takes the vertical choice.
  if (c.eightDirectionGraphics) return static_cast<int16_t>(diagonal);
  return static_cast<int16_t>(c.direction == 10 - horizontal ? horizontal : vertical);
}

void face(Game_Character& c, int16_t facing) {
  // A fixed direction is left alone and the stop counter is kept; otherwise the stop counter
  // restarts at 0.
  if (c.directionFix) return;
  c.direction = facing;
  c.stopCounter = 0;
}

// Toward a difference (this position minus the target's) on four
// directions: the larger axis first, the other when that step failed; a tie
// is broken by the random bit.
void stepFourWaysToward(Game_Character& c, int64_t dx, int64_t dy) {
  int64_t ax = absolute(dx);
  int64_t ay = absolute(dy);
  // A tie adds one to a random axis so that axis leads: a true bit makes the vertical axis win.
  if (ax == ay) (randomBit() ? ay : ax) += 1;
  if (ax > ay) {
    // ax > ay means dx is nonzero here, so dx <= 0 means the target lies to the right.
    c.stepToward(dx <= 0 ? 6 : 4, true);
    // The second axis is tried only when the first step did not start and there is a difference on
    // that axis.
    if (!c.updateMovingFlag() && dy != 0) c.stepToward(dy > 0 ? 8 : 2, true);
  } else {
    c.stepToward(dy <= 0 ? 2 : 8, true);
    if (!c.updateMovingFlag() && dx != 0) c.stepToward(dx > 0 ? 4 : 6, true);
  }
}

// Both offsets must be nonzero and neither more than three times the other: (3, 1) is diagonal,
// (4, 1) is not.
bool inDiagonalSector(int64_t ax, int64_t ay) { return ax >= 1 && ay >= 1 && ax <= 3 * ay && ay <= 3 * ax; }

// Ids of 0 and above name map events and -2 names the hero. -3 names follower 0 and -4 follower 1.
// -1 and out-of-range followers give null.
Game_Character* targetCharacter(int32_t id) {
  if (id >= 0) return mapState.findEvent(id);
  if (id == -2) return &player;
  const int64_t follower = -3 - int64_t{id};
  if (follower >= 0 && follower < static_cast<int64_t>(player.followers.size()))
    return &player.followers[static_cast<size_t>(follower)];
  return nullptr;
}

}  // namespace

void Game_Character::moveRandom() {
  // Any mode other than 8 or 4 leaves the character still.
  const int32_t mode = movementDirections();
  if (mode == 8) {
    static constexpr int32_t kEight[] = {2, 4, 6, 8, 1, 3, 7, 9};
    stepToward(kEight[nextRandom(0) & 7], false);
  } else if (mode == 4) {
    static constexpr int32_t kFour[] = {2, 4, 6, 8};
    stepToward(kFour[nextRandom(0) & 3], false);
  }
}

void Game_Character::stepTowardDifference(int64_t dx, int64_t dy) {
  const int32_t mode = movementDirections();
  if (mode == 8) {
    // slideOnce is set before every eight-way step; slideTowardCell clears it again.
    slideOnce = 1;
    // Any difference on both axes goes diagonally. For example, dx = 5 and dy = -1 (target left
    // and below) steps 1.
    if (dx == 0) {
      stepToward(dy > 0 ? 8 : 2, true);
    } else if (dy != 0) {
      if (dx <= 0) {
        stepToward(dy > 0 ? 9 : 3, true);
      } else {
        stepToward(dy > 0 ? 7 : 1, true);
      }
    } else {
      stepToward(dx > 0 ? 4 : 6, true);
    }
  } else if (mode == 4) {
    stepFourWaysToward(*this, dx, dy);
  }
}

void Game_Character::moveTowardHero() {
  // Unlike the face operations, this compares the hero's plain cell, not the one pushed by its
  // pixel offset.
  const int64_t dx = int64_t{x} - player.x;
  const int64_t dy = int64_t{y} - player.y;
  if (dx == 0 && dy == 0) return;
  stepTowardDifference(loopAwareX(dx), loopAwareY(dy));
}

void Game_Character::moveTowardTarget(bool byCharacter, int32_t a, int32_t b) {
  int64_t dx = 0;
  int64_t dy = 0;
  if (!byCharacter) {
    // a and b are whole tiles here, doubled to half tiles, so a = 3 targets cell 6.
    dx = int64_t{x} - 2 * int64_t{a};
    dy = int64_t{y} - 2 * int64_t{b};
  } else {
    // With no map events the move is dropped even when the target is the hero or a follower.
    if (mapState.events.empty()) return;
    const Game_Character* target = targetCharacter(a);
    if (!target) return;  // an id that names nobody leaves the character where it is
    dx = int64_t{x} - pushedCell(target->x, target->pixelOffsetX);
    dy = int64_t{y} - pushedCell(target->y, target->pixelOffsetY);
  }
  dx = loopAwareX(dx);
  dy = loopAwareY(dy);
  if (dx == 0 && dy == 0) return;
  stepTowardDifference(dx, dy);
}

void Game_Character::moveAwayFromHero() {
  const int64_t rawX = int64_t{x} - player.x;
  const int64_t rawY = int64_t{y} - player.y;
  const int64_t dx = loopAwareX(rawX);
  const int64_t dy = loopAwareY(rawY);
  if (dx == 0 && dy == 0) return;
  const int64_t ax = absolute(dx);
  const int64_t ay = absolute(dy);
  // The eight-way escape needs world data version 220 or later; otherwise the move falls back to
  // four directions.
  if (movementDirections() == 8 && worldDataVersion() >= 220) {
    slideOnce = 1;
    if (ax != 0 && ay == 0) {
      stepToward(dx > 0 ? 6 : 4, true);
    } else if (ax != 0 && ay <= 3 * ax && ax <= 3 * ay) {
      if (dx <= 0) {
        stepToward(dy > 0 ? 1 : 7, true);
      } else {
        stepToward(dy > 0 ? 3 : 9, true);
      }
    } else if (ax == 0 || ax <= ay) {
      stepToward(dy > 0 ? 2 : 8, true);
    } else {
      stepToward(dx > 0 ? 6 : 4, true);
    }
    return;
  }
  // Away on four directions is toward the mirrored difference.
  stepFourWaysToward(*this, -dx, -dy);
}

void Game_Character::stepBackward() {
  const uint8_t fixed = directionFix;
  // The direction fix is forced on so the character keeps facing forward while it steps the
  // opposite way. The saved value is restored after the step, and a facing outside the eight
  // directions gives no step.
  directionFix = 1;
  switch (direction) {
    case 2: stepUp(false); break;
    case 8: stepDown(false); break;
    case 4: stepRight(false); break;
    case 6: stepLeft(false); break;
    case 1: stepUpRight(false); break;
    case 3: stepUpLeft(false); break;
    case 7: stepDownRight(false); break;
    case 9: stepDownLeft(false); break;
    default: break;
  }
  directionFix = fixed;
}

void Game_Character::jumpBy(int32_t dx, int32_t dy) {
  // The jump distance in half cells is scaled by stepUnit, and the product is kept in 64 bits.
  const int64_t ux = int64_t{stepUnit} * dx;
  const int64_t uy = int64_t{stepUnit} * dy;
  if (ux != 0 || uy != 0) {
    // The character faces along the larger axis, and a tie faces vertically. A zero jump keeps its
    // facing and skips the pass test.
    if (absolute(ux) <= absolute(uy)) {
      face(*this, uy >= 0 ? 2 : 8);
    } else {
      face(*this, ux >= 0 ? 6 : 4);
    }
    // A blocked landing cell leaves the character turned but in place.
    if (!canPass(wrap32(x + ux), wrap32(y + uy), 0)) return;
  }
  if (walkAnimation || stepAnimation) pattern = restPattern;
  animTimer = 0.0;
  savedDirection = 0;
  // moveToCell refiles the event at its landing cell at once.
  moveToCell(wrap32(x + ux), wrap32(y + uy));
  stopCounter = 0;
  // The truncated straight-line length sets the arc. For a 2-cell jump at moveSpeed 3: jumpHalf =
  // (2 - 3 + 15) / 2 = 7 and jumpCounter = 14.
  const auto d = static_cast<int64_t>(std::sqrt(static_cast<double>(ux) * ux + static_cast<double>(uy) * uy));
  jumpHalf = wrap32((d - moveSpeed + 15) / 2);
  jumpCounter = wrap32(2 * int64_t{jumpHalf});
}

namespace {

// Turning by facing 1-9: right and left with eight-direction graphics,
// then right and left with four (0: no change).
constexpr int16_t kTurns[10][4] = {
    {0, 0, 0, 0}, {4, 2, 0, 0}, {1, 3, 4, 6}, {2, 6, 0, 0}, {7, 1, 8, 2},
    {0, 0, 0, 0}, {3, 9, 2, 8}, {8, 4, 0, 0}, {9, 7, 6, 4}, {6, 8, 0, 0},
};

void turnBy(Game_Character& c, bool right) {
  // A direction outside 0-9 is ignored. A zero entry (facing 0 or 5, or a diagonal under
  // four-direction graphics) keeps the current facing.
  if (c.direction < 0 || c.direction > 9) return;
  // Columns 0 and 1 serve eight-direction graphics and 2 and 3 four, with right before left.
  // Facing 2 turning right gives 1 with eight directions and 4 with four.
  const int16_t next = kTurns[c.direction][(c.eightDirectionGraphics ? 0 : 2) + (right ? 0 : 1)];
  face(c, next != 0 ? next : c.direction);
}

}  // namespace

void Game_Character::turnRight() { turnBy(*this, true); }
void Game_Character::turnLeft() { turnBy(*this, false); }

namespace {

// The difference to the hero used by the face operations.
void heroDifference(const Game_Character& c, int64_t& dx, int64_t& dy) {
  dx = int64_t{c.x} - pushedCell(player.x, player.pixelOffsetX);
  dy = int64_t{c.y} - pushedCell(player.y, player.pixelOffsetY);
  // Across a looping edge the shorter way counts, judged on the plain difference.
  const int64_t plainX = int64_t{c.x} - player.x;
  const int64_t plainY = int64_t{c.y} - player.y;
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  // When moving the plain difference by mapHalfWidth() shortens it, that moved value replaces the
  // pushed one, so the pixel push is dropped on that axis.
  if (mapState.loopX && halfW > 0) {
    if (absolute(plainX - halfW) < absolute(plainX)) {
      dx = plainX - halfW;
    } else if (absolute(plainX + halfW) < absolute(plainX)) {
      dx = plainX + halfW;
    }
  }
  if (mapState.loopY && halfH > 0) {
    if (absolute(plainY - halfH) < absolute(plainY)) {
      dy = plainY - halfH;
    } else if (absolute(plainY + halfH) < absolute(plainY)) {
      dy = plainY + halfH;
    }
  }
}

}  // namespace

void Game_Character::faceTowardPlayer() {
  int64_t dx = 0;
  int64_t dy = 0;
  heroDifference(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  const int64_t ax = absolute(dx);
  const int64_t ay = absolute(dy);
  // A diagonal hero is faced diagonally: dx <= 0 with dy <= 0 means the hero is right and below,
  // giving 3.
  if (inDiagonalSector(ax, ay)) {
    if (dx <= 0) {
      face(*this, dy <= 0 ? diagonalFacing(*this, 3, 6, 2) : diagonalFacing(*this, 9, 6, 8));
    } else {
      face(*this, dy <= 0 ? diagonalFacing(*this, 1, 4, 2) : diagonalFacing(*this, 7, 4, 8));
    }
  } else if (ay < ax) {
    face(*this, dx <= 0 ? 6 : 4);
  } else {
    face(*this, dy <= 0 ? 2 : 8);
  }
}

void Game_Character::faceAwayFromPlayer() {
  int64_t dx = 0;
  int64_t dy = 0;
  heroDifference(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  const int64_t ax = absolute(dx);
  const int64_t ay = absolute(dy);
  // Only eight-direction movement with world data version 220 or later turns away diagonally;
  // every case picks the facing opposite to faceTowardPlayer.
  if (movementDirections() == 8 && worldDataVersion() >= 220) {
    if (inDiagonalSector(ax, ay)) {
      if (dx <= 0) {
        face(*this, dy > 0 ? diagonalFacing(*this, 1, 4, 2) : diagonalFacing(*this, 7, 4, 8));
      } else {
        face(*this, dy > 0 ? diagonalFacing(*this, 3, 6, 2) : diagonalFacing(*this, 9, 6, 8));
      }
    } else if (ax <= ay) {
      face(*this, dy > 0 ? 2 : 8);
    } else {
      face(*this, dx > 0 ? 6 : 4);
    }
    return;
  }
  // ax <= ay with ay = 0 would mean no difference, which returned above, so dy >= 1 here means the
  // hero is above and the character faces down.
  if (ax <= ay) {
    face(*this, dy >= 1 ? 2 : 8);
  } else {
    face(*this, dx > 0 ? 6 : 4);
  }
}

// Only characters with eight-direction graphics take a facing from an angle.
void Game_Character::directionFromAngle(int32_t dx, int32_t dy) {
  if (!eightDirectionGraphics) return;
  static constexpr int16_t kSectors[] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
  // The angle is measured clockwise from up, where a negative dy points up.
  const double a = std::atan2(static_cast<double>(dx), static_cast<double>(-int64_t{dy}));
  // The angle becomes tenths of a degree in 0-3599: dx = 1, dy = 0 gives 900.
  const auto t = static_cast<int64_t>(std::trunc(a / 3.1415926535 * 1800 + 3600)) % 3600;
  // Sectors of 45 degrees are centred on each direction. For 900, (900 + 225) / 450 = 2 gives 6,
  // and values near 3600 reach index 8, which is up again.
  const auto sector = static_cast<size_t>((t + 225) / 450);
  direction = kSectors[sector < 9 ? sector : 8];
}
