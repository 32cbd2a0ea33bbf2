/*
 * Moves map characters by whole steps and by pixels, and answers whether a step is open. canPass
 * checks the map edges, tile passability when leaving and entering, other map events and the hero.
 * The straight and diagonal steps call canPass, then finishStep moves the cell through moveToCell,
 * which refiles the event cell index, and applies offset rules that drop a pixel offset whose next
 * step is blocked. moveByPixels walks the sub-cell offset and crosses cells as it fills, holding
 * stepUnit at 1 for its tests. All of this reads the shared mapState and player.
 */
#include <algorithm>

#include "core/screen_geometry.h"
#include "world/character_steps.h"
#include "world/event_cell_index.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_units.h"

namespace {

// Pixel offset rules after a step: the offset inside the cell is dropped
// when the next step that way is blocked.
enum OffsetRule : int32_t {
  // The values are bits, combined in the diagonal table.
  kNoRule = 0,
  kDownRule = 1,        // offset y > 0 and the way down blocked: drop it
  kRightRule = 2,       // the same for x and the way right
  kClearOffsetX = 4,    // drop the x offset
  kClearOffsetY = 8,    // drop the y offset
};

// success applies after a full diagonal step; horizontalSlide and verticalSlide apply after a
// slide along just that axis.
struct DiagonalStep {
  int32_t code;
  int32_t vertical;    // 2 or 8
  int32_t horizontal;  // 4 or 6
  int32_t success;
  int32_t horizontalSlide;
  int32_t verticalSlide;
};

// For example, down-right (3) succeeds with both the right and down rules, so each offset survives
// only where its next step is open.
constexpr DiagonalStep kDiagonals[] = {
    {1, 2, 4, kDownRule, kClearOffsetY, kClearOffsetX | kDownRule},
    {3, 2, 6, kRightRule | kDownRule, kRightRule, kDownRule},
    {7, 8, 4, kNoRule, kClearOffsetY, kClearOffsetX},
    {9, 8, 6, kRightRule, kClearOffsetY, kClearOffsetX},
};

// Returns null for any code other than 1, 3, 7 and 9.
const DiagonalStep* diagonalOf(int32_t code) {
  for (const DiagonalStep& step : kDiagonals)
    if (step.code == code) return &step;
  return nullptr;
}

// Codes are laid out as on a numeric keypad: 6 is right and 2 is down.
int32_t offsetX(int32_t direction) {
  if (direction == 3 || direction == 6 || direction == 9) return 1;
  if (direction == 1 || direction == 4 || direction == 7) return -1;
  return 0;
}

int32_t offsetY(int32_t direction) {
  if (direction >= 1 && direction <= 3) return 1;
  if (direction >= 7 && direction <= 9) return -1;
  return 0;
}

bool isPartyMember(const Game_Character& c) { return c.isHero || c.isFollower; }

// Does an event at (ex, ey) stand in row ty / columns around tx?
bool eventCovers(const Game_Event& e, int64_t tx, int64_t ty, int64_t halfW, int64_t halfH) {
  // A row matches on the event's own row, or, for a two-row event, one row below the target, since
  // it covers the row above itself. Columns match within one of tx on either side, wrapped, so
  // with halfW 20 and tx 0 the columns 19, 0 and 1 count.
  const int64_t row = wrapInto(e.y, halfH);
  const bool rowMatches = row == ty || (e.twoRowsTall && row == wrapInto(ty + 1, halfH));
  if (!rowMatches) return false;
  const int64_t column = wrapInto(e.x, halfW);
  return column == wrapInto(tx - 1, halfW) || column == wrapInto(tx, halfW) || column == wrapInto(tx + 1, halfW);
}

bool eventBlocks(const Game_Character& c, const Game_Event& e, int64_t tx, int64_t ty, int64_t halfW, int64_t halfH) {
  if (e.id == c.id || e.passThrough || !eventCovers(e, tx, ty, halfW, halfH)) return false;
  // The character itself and pass-through events never block. Hero and followers are blocked only
  // by events with a graphic; others are blocked by any covering event.
  return !isPartyMember(c) || hasGraphic(e);
}

// Does another map event stand in the way of a step into (tx, ty)?
bool anyEventBlocks(const Game_Character& c, int64_t tx, int64_t ty, int64_t halfW, int64_t halfH) {
  const std::vector<Game_Event>& events = mapState.events;
  // The cell index is skipped when the flag asks for full scans or no index exists; both paths
  // test the same rows and columns.
  const EventCellIndex* index = stepTestScansAllEvents ? nullptr : currentEventCells();
  if (index == nullptr) {
    for (const Game_Event& e : events)
      if (eventBlocks(c, e, tx, ty, halfW, halfH)) return true;
    return false;
  }
  auto blocks = [&](size_t i) { return eventBlocks(c, events[i], tx, ty, halfW, halfH); };
  // The rows an event can cover ty from: its own, and for a two-row event
  // the one below (it covers the row above itself too).
  const int64_t rows[2] = {ty, wrapInto(ty + 1, halfH)};
  for (const int64_t row : rows) {
    // On a non-looping map a two-row character can pass an unwrapped ty of -1; no bucket row
    // matches it.
    if (row < 0 || row >= halfH) continue;
    for (int64_t dx = -1; dx <= 1; ++dx)
      if (anyEventInBucket(*index, wrapInto(tx + dx, halfW), row, blocks)) return true;
  }
  return false;
}

}  // namespace

// When true, every event test scans the whole event vector instead of the cell index.
bool stepTestScansAllEvents = false;

void Game_Character::moveToCell(int32_t cellX, int32_t cellY) {
  // Every cell change in this file comes through here, so the event cell index follows the
  // character.
  x.setFiled(cellX);
  y.setFiled(cellY);
  refileEventCell(*this);
}

bool Game_Character::canPass(int32_t fromX, int32_t fromY, int32_t stepDirection) const {
  // The target is stepUnit cells away; from (4,10) stepping 6 with unit 2, the test is at (6,10).
  const int64_t u = stepUnit;
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  const int64_t g = (u == 1 && twoRowsTall) ? 1 : 0;
  int64_t y0 = fromY;
  for (int pass = 0; pass < 2; ++pass) {
    int64_t tx = int64_t{fromX} + u * offsetX(stepDirection);
    int64_t ty = y0 + u * offsetY(stepDirection);
    // On a map that does not loop, x must stay below halfW-1, since the character also fills
    // column x+1, and y plus the extra row g must stay inside the map.
    if (!mapState.loopX && (tx < 0 || tx >= halfW - 1)) return false;
    if (!mapState.loopY && (ty + g < 0 || ty + g >= halfH)) return false;
    if (mapState.loopX) tx = wrapInto(tx, halfW);
    if (mapState.loopY) ty = wrapInto(ty, halfH);
    // Pass-through characters still stop at the map edge.
    if (passThrough) return true;
    // Passability is tested both leaving the source and entering the target from the opposite side
    // (10 - direction), so a step 6 is checked as 4 at the target.
    if (!mapState.isTilePassableToward(fromX, wrap32(y0), stepDirection, stepUnit) ||
        !mapState.isTilePassableToward(wrap32(tx), wrap32(ty), 10 - stepDirection, stepUnit))
      return false;
    if (anyEventBlocks(*this, tx, ty, halfW, halfH)) return false;
    // Other characters are also stopped by the hero when the hero's row, or the row above for a
    // two-row hero, is the target row and its column lies within one of tx. This does not apply
    // when the hero passes through or this character has no graphic.
    if (!isHero) {
      const int64_t row = wrapInto(player.y, halfH);
      const bool rowMatches = row == ty || (player.twoRowsTall && wrapInto(int64_t{player.y} - 1, halfH) == ty);
      const int64_t column = wrapInto(player.x, halfW);
      const bool columnMatches = column == wrapInto(tx + 1, halfW) || column == wrapInto(tx, halfW) ||
                                 column == wrapInto(tx - 1, halfW);
      if (rowMatches && columnMatches && !player.passThrough && hasGraphic(*this)) return false;
    }
    // A two-row character stepping by half tiles is tested in the row
    // above as well.
    if (!(u == 1 && twoRowsTall)) return true;
    y0 -= 1;
  }
  return true;
}

void Game_Character::finishStep(int32_t code, int32_t dx, int32_t dy, int32_t offsetRule) {
  // The move comes first because the offset rules test canPass from the new cell; the clearing
  // rules apply before the conditional ones.
  moveToCell(wrap32(int64_t{x} + int64_t{stepUnit} * dx), wrap32(int64_t{y} + int64_t{stepUnit} * dy));
  stopCounter = 0;
  noteStepTaken(*this, code);
  lastStepDirection = code;
  if (offsetRule & kClearOffsetX) pixelOffsetX = 0;
  if (offsetRule & kClearOffsetY) pixelOffsetY = 0;
  if ((offsetRule & kRightRule) && pixelOffsetX > 0 && !canPass(x, y, 6)) pixelOffsetX = 0;
  if ((offsetRule & kDownRule) && pixelOffsetY > 0 && !canPass(x, y, 2)) pixelOffsetY = 0;
}

void Game_Character::stepStraight(int32_t code, bool turn) { stepStraightKnowing(code, turn, canPass(x, y, code)); }

void Game_Character::stepStraightKnowing(int32_t code, bool turn, bool passable) {
  // Turning faces the step even when the step is blocked.
  if (turn && !directionFix) {
    direction = static_cast<int16_t>(code);
    stopCounter = 0;
  }
  if (!passable) {
    // A blocked step left or up drops that axis's offset; down and right keep it.
    if (code == 4) pixelOffsetX = 0;
    if (code == 8) pixelOffsetY = 0;
    return;
  }
  if (!directionFix) direction = static_cast<int16_t>(code);
  // After a straight step down or right, the offset that way is kept only if the next step is
  // open.
  const int32_t rule = code == 2 ? kDownRule : code == 6 ? kRightRule : kNoRule;
  finishStep(code, offsetX(code), offsetY(code), rule);
}

void Game_Character::stepDiagonal(int32_t code, bool turn) {
  const DiagonalStep& step = *diagonalOf(code);
  const int32_t v = step.vertical;
  const int32_t h = step.horizontal;
  const int32_t u = stepUnit;
  const int32_t away = 10 - h;  // the horizontal direction facing away from the step
  // Without eight-direction graphics, a character facing away from the horizontal part turns to
  // it; otherwise it faces the vertical part. Stepping 1 while facing 6 gives 4, while facing 8
  // gives 2.
  auto facing = [&] { return static_cast<int16_t>(eightDirectionGraphics ? code : (direction == away ? h : v)); };
  if (turn && !directionFix) {
    direction = facing();
    stopCounter = 0;
  }
  const int32_t sx = offsetX(code);
  const int32_t sy = offsetY(code);
  // The diagonal is open only if both L-shaped routes are: vertical then horizontal, and
  // horizontal then vertical.
  const bool free = canPass(x, y, v) && canPass(x, wrap32(int64_t{y} + int64_t{u} * sy), h) && canPass(x, y, h) &&
                    canPass(wrap32(int64_t{x} + int64_t{u} * sx), y, v);
  if (free) {
    if (!directionFix) direction = facing();
    finishStep(code, sx, sy, step.success);
    return;
  }
  const bool slide = slideOnDiagonal || slideOnce;
  auto slideAlong = [&](int32_t along, int32_t dx, int32_t dy, int32_t rule) {
    if (!directionFix) direction = facing();
    finishStep(along, dx, dy, rule);
  };
  // A blocked diagonal slides. After a vertical step, or with vertical closed, it tries horizontal
  // first and then vertical; otherwise it goes vertical. A slide records its own direction as the
  // last step, so repeated blocked diagonals with both ways open alternate vertical and
  // horizontal.
  if (lastStepDirection == v || !slide || !canPass(x, y, v)) {
    if (slide && canPass(x, y, h)) {
      slideAlong(h, sx, 0, step.horizontalSlide);
    } else if (slide && canPass(x, y, v)) {
      slideAlong(v, 0, sy, step.verticalSlide);
    }
    return;
  }
  slideAlong(v, 0, sy, step.verticalSlide);
}

void Game_Character::stepDown(bool turn) { stepStraight(2, turn); }
void Game_Character::stepLeft(bool turn) { stepStraight(4, turn); }
void Game_Character::stepRight(bool turn) { stepStraight(6, turn); }
void Game_Character::stepUp(bool turn) { stepStraight(8, turn); }
void Game_Character::stepDownLeft(bool turn) { stepDiagonal(1, turn); }
void Game_Character::stepDownRight(bool turn) { stepDiagonal(3, turn); }
void Game_Character::stepUpLeft(bool turn) { stepDiagonal(7, turn); }
void Game_Character::stepUpRight(bool turn) { stepDiagonal(9, turn); }

void Game_Character::stepToward(int32_t stepDirection, bool turn) {
  // Other codes, such as 5, do nothing.
  if (stepDirection == 2 || stepDirection == 4 || stepDirection == 6 || stepDirection == 8) {
    stepStraight(stepDirection, turn);
  } else if (diagonalOf(stepDirection)) {
    stepDiagonal(stepDirection, turn);
  }
}

void Game_Character::moveByPixels(int32_t dx, int32_t dy) {
  // Requests accumulate whether or not the move goes through.
  pixelRequestX = wrap32(int64_t{pixelRequestX} + dx);
  pixelRequestY = wrap32(int64_t{pixelRequestY} + dy);
  const int32_t p0x = pixelX;
  const int32_t p0y = pixelY;
  const int32_t savedUnit = stepUnit;
  // Unit 1 makes every canPass below test a single cell; the saved unit is restored at the end.
  stepUnit = 1;
  // h is half a tile, the range of the offset inside one cell.
  const int64_t h = std::max(1, tileSize / 2);
  // A call moves at most once across the map: on a looping map further
  // rounds end in the same place, elsewhere the edge stops it anyway.
  auto bounded = [&](int64_t d, bool loops, int64_t mapPixels) {
    if (loops && mapPixels > 0) d %= mapPixels;
    // The limit, (2*20+2)*16 = 672 for a 640-pixel map of 32-pixel tiles, exceeds one full
    // crossing.
    const int64_t limit = (2 * (mapPixels / std::max<int64_t>(1, tileSize)) + 2) * h;
    return std::clamp(d, -limit, limit);
  };
  int64_t mx = bounded(dx, mapState.loopX != 0, mapPixelWidth());
  int64_t my = bounded(dy, mapState.loopY != 0, mapPixelHeight());
  auto step = [&](int64_t& d, int32_t& offset, int32_t& pixel, int32_t forward, int32_t backward, bool horizontal) {
    auto cross = [&](int64_t by) {
      if (horizontal) {
        moveToCell(wrap32(int64_t{x} + by), y);
      } else {
        moveToCell(x, wrap32(int64_t{y} + by));
      }
    };
    if (d != 0) pixelMoved = 1;
    while (d > 0) {
      // With an offset across the other axis, the character overlaps the next cell that way, which
      // must pass too.
      const bool sideBlocked = horizontal ? (pixelOffsetY > 0 && !canPass(wrap32(int64_t{x} + 1), y, 2))
                                          : (pixelOffsetX > 0 && !canPass(x, wrap32(int64_t{y} + 1), 6));
      if (!canPass(x, y, forward) || sideBlocked) {
        // Blocked forward: the character snaps back to the cell's start, removing 4 pixels per
        // offset unit.
        pixel = wrap32(int64_t{pixel} - 4 * int64_t{offset});
        offset = 0;
        return;
      }
      // For example, with h 16, offset 5 and d 20, 5+20 reaches 16, so one cell is crossed, pixel
      // gains 64 and d becomes 4. Then offset becomes 9 and pixel gains 16, 80 in all. The offset
      // itself is kept across a crossing.
      if (offset + d < h) {
        offset = wrap32(offset + d);
        pixel = wrap32(int64_t{pixel} + 4 * d);
        return;
      }
      cross(1);
      cellCrossed = 1;
      pixel = wrap32(int64_t{pixel} + 4 * h);
      d -= h;
    }
    while (d < 0) {
      const bool sideBlocked = horizontal ? (pixelOffsetY > 0 && !canPass(wrap32(int64_t{x} - 1), y, 2))
                                          : (pixelOffsetX > 0 && !canPass(x, wrap32(int64_t{y} - 1), 6));
      if (!canPass(x, y, backward) || sideBlocked) {
        // Blocked backward: the character moves back only as far as the offset reaches, to 0 at
        // most.
        const int64_t s = std::max<int64_t>(d, -int64_t{offset});
        pixel = wrap32(int64_t{pixel} + 4 * s);
        offset = wrap32(offset + s);
        return;
      }
      if (offset + d >= 0) {
        offset = wrap32(offset + d);
        pixel = wrap32(int64_t{pixel} + 4 * d);
        return;
      }
      cross(-1);
      cellCrossed = 1;
      pixel = wrap32(int64_t{pixel} - 4 * h);
      d += h;
    }
  };
  // x goes first, so the y pass tests from the cell that x reached.
  step(mx, pixelOffsetX, pixelX, 6, 4, true);
  step(my, pixelOffsetY, pixelY, 2, 8, false);
  // The moved totals add the real change in offset units, which is pixels divided by 4.
  pixelMovedX = wrap32(int64_t{pixelMovedX} + (int64_t{pixelX} - p0x) / 4);
  pixelMovedY = wrap32(int64_t{pixelMovedY} + (int64_t{pixelY} - p0y) / 4);
  stepUnit = savedUnit;
  // The camera gets the starting pixel position to follow from.
  if (isHero) followHeroWithCamera(*this, p0x, p0y);
}

bool isFreeOfEvents(int32_t cellX, int32_t cellY) {
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  const int64_t row = wrapInto(cellY, halfH);
  for (const Game_Event& e : mapState.events) {
    const int64_t column = wrapInto(e.x, halfW);
    // Only columns cellX-1 and cellX match, and events are scanned directly without the cell
    // index.
    if (column != wrapInto(int64_t{cellX} - 1, halfW) && column != wrapInto(cellX, halfW)) continue;
    // A two-row event stands in its own row and the one above, as the
    // step test reads it.
    const int64_t eventRow = wrapInto(e.y, halfH);
    const bool rowMatches = eventRow == row || (e.twoRowsTall && wrapInto(eventRow - 1, halfH) == row);
    // Only events that have a graphic and do not pass through count as occupying the cell.
    if (rowMatches && !e.passThrough && hasGraphic(e)) return false;
  }
  return true;
}
