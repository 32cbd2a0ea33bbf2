/*
 * Runs one map event's frame through Game_Event::updateEvent. In order: the erase fade, motion, an
 * autonomous step chosen by move type, a touch check at the requested pixel corner, wrapping on
 * looping maps, self triggers and the parallel script. The per-frame movement flags are cleared
 * last, so every earlier step sees this frame's values. A save loaded by the script returns before
 * that clearing.
 */
#include <algorithm>

#include "core/random.h"
#include "core/screen_geometry.h"
#include "interpreter/interpreter_run_loop.h"
#include "state/save_snapshot.h"
#include "state/system_state.h"
#include "world/game_event.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/move_route.h"
#include "world/world_units.h"

namespace {

// The reach is a sum of cell distances (|dx| + |dy|) below 20.
constexpr int64_t kApproachReach = 20;

// Brings a coordinate that left a looping map back in, moving the drawn
// position by the map's size for each lap so that nothing jumps.
void wrapAxis(CellCoordinate& cell, int32_t& pixel, int64_t halfSpan, int64_t lapQuarterPixels) {
  if (halfSpan <= 0) return;
  const int64_t inside = wrapInto(cell, halfSpan);
  // The number of spans the cell moved, so the drawn position shifts by the same number of laps.
  const int64_t laps = (int64_t{cell} - inside) / halfSpan;
  // The same cell of the map, so the event stays filed where it is.
  cell.setFiled(static_cast<int32_t>(inside));
  pixel = wrap32(int64_t{pixel} - laps * lapQuarterPixels);
}

bool dueToMove(const Game_Character& c) {
  const int64_t f = c.moveFrequency;
  // Example: a move frequency of 3 needs a stop counter above 180. It is counted only while moving
  // during events is allowed or the main interpreter has no list.
  return (systemState.moveDuringEvents || mainInterpreter.commandList == nullptr) && f * f * 20 < c.stopCounter;
}

}  // namespace

void Game_Event::runParallelInterpreter() {
  EventInterpreter& interpreter = interpreters.front();
  // Armed with this event's own script each time it starts, so a copied
  // event never runs another's list.
  if (interpreter.commandList == nullptr)
    startScript(interpreter, commands.share(), mapState.mapId, definition.id, -1);
  const ParallelRunScope running;
  runInterpreter(interpreter);
}

void Game_Event::updateEvent() {
  const int32_t fu = frameUnit;
  if (eraseDuration != -1 && !erased) {
    // Once the timer drops below 1, the event is marked erased and refreshed. After that the block
    // no longer runs.
    if (eraseTimer < 1) {
      erased = 1;
      refresh();
    }
    eraseTimer = wrap32(int64_t{eraseTimer} - fu);
    // A duration of 0 counts as 1, so the division is defined.
    const int64_t duration = eraseDuration == 0 ? 1 : eraseDuration;
    // Example: start opacity 255, duration 60, timer 30 gives 127.
    const int64_t faded = int64_t{eraseStartOpacity} * eraseTimer / duration;
    opacity = static_cast<int16_t>(std::clamp<int64_t>(faded, 0, 255));
  }
  updateCharacterMotion();
  if (dueToMove(*this)) {
    if (moveType == 1) {
      runCustomMoveRoute(*this);
    } else if (moveType == 2) {
      // Out of six: four random steps, one forward step, and one rest that resets the stop
      // counter.
      const uint32_t r = nextRandom(0) % 6;
      if (r <= 3) {
        stepEventRandomly(*this);
      } else if (r == 4) {
        stepEventForward(*this);
      } else {
        stopCounter = 0;
      }
    } else if (moveType == 3) {
      const int64_t dx = loopAwareX(int64_t{x} - player.x);
      const int64_t dy = loopAwareY(int64_t{y} - player.y);
      if (absolute(dx) + absolute(dy) < kApproachReach) {
        const uint32_t r = nextRandom(0) % 6;
        if (r <= 3) {
          stepEventTowardPlayer(*this);
        } else if (r == 4) {
          stepEventRandomly(*this);
        } else {
          stepEventForward(*this);
        }
      } else {
        stepEventRandomly(*this);
      }
    }
  }
  // Runs only when both axes have a request. The touched cell is one cell past the event in each
  // requested direction; moving left or up adds 1 back while the pixel offset is 1 or more.
  // Example: x 10, request -1, offset 2 gives cell 10.
  if (pixelRequestX != 0 && pixelRequestY != 0) {
    const int32_t fx = pixelOffsetX >= 1 ? 1 : 0;
    const int32_t fy = pixelOffsetY >= 1 ? 1 : 0;
    const int64_t cx = pixelRequestX > 0 ? int64_t{x} + 1 : int64_t{x} - 1 + fx;
    const int64_t cy = pixelRequestY > 0 ? int64_t{y} + 1 : int64_t{y} - 1 + fy;
    checkEventTouchAt(wrap32(cx), wrap32(cy));
  }
  const int64_t halfW = mapHalfWidth();
  const int64_t halfH = mapHalfHeight();
  // Wraps only once the drawn position has reached the cell past the edge, so the sprite finishes
  // its step before it jumps.
  if (mapState.loopX && ((x < 0 && int64_t{2} * x * tileSize <= pixelX) || (x >= halfW && pixelX <= int64_t{2} * x * tileSize)))
    wrapAxis(x, pixelX, halfW, mapPixelWidth() * 4);
  if (mapState.loopY && ((y < 0 && int64_t{2} * y * tileSize <= pixelY) || (y >= halfH && pixelY <= int64_t{2} * y * tileSize)))
    wrapAxis(y, pixelY, halfH, mapPixelHeight() * 4);
  checkEventSelfTriggers();
  // Parallel scripts run only while no erase fade is set.
  if (!interpreters.empty() && eraseDuration == -1) {
    runParallelInterpreter();
    // A save loaded by the script replaced every event, this one too.
    if (saveJustLoaded) return;
  }
  pixelMoved = cellCrossed = 0;
  pixelRequestX = pixelRequestY = 0;
  pixelMovedX = pixelMovedY = 0;
}
