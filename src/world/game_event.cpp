/*
 * Builds live map events from their definitions and keeps them in step with their pages. refresh
 * picks the highest page whose conditions hold, then either applies that page or clears the event.
 * Applying a page copies its look, move settings, trigger and script, and arms an interpreter for
 * a parallel page. The touch checks decide when an event-touch or auto-start page asks to start,
 * and the event step wrappers run those checks before the character step code moves the event.
 * Event lists destroyed while a parallel script runs are parked by a depth counter until
 * releaseRetiredEvents is called with no script running.
 */
#include "world/game_event.h"

#include <algorithm>

#include "core/screen_geometry.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_settings.h"
#include "world/world_units.h"

// While set, applyPage skips the graphic, animation flags, opacity, blending and move type, speed
// and frequency, so the values read back from the save stay.
uint8_t restoringSavedMap = 0;

namespace {

// Bits of byte 4 of a page's move settings, as the constructor and applyPage read them.
constexpr uint8_t kOptionStepAnimation = 0x01;
constexpr uint8_t kOptionWalkAnimation = 0x02;
constexpr uint8_t kOptionDirectionFix = 0x04;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionAboveAll = 0x10;
constexpr uint8_t kOptionTwoRows = 0x20;
constexpr uint8_t kOptionHalfTileHigher = 0x40;
constexpr uint8_t kOptionHalfTileLeft = 0x80;

// Scans pages from last to first, so the highest-numbered page whose conditions hold wins.
// Example: three pages where pages 0 and 2 hold gives 2. Returns -1 when none holds or the event
// has no pages.
int32_t highestHoldingPage(const MapEventData& definition, int32_t eventId) {
  // Page conditions read location integers through the variable store.
  const LocationReader read = [](int32_t code) { return variableStore.readLocationInt(code); };
  for (size_t i = definition.pages.size(); i-- > 0;)
    if (checkPageConditions(definition.pages[i], eventId, read)) return static_cast<int32_t>(i);
  return -1;
}

// The main interpreter counts as idle exactly when it has no command list loaded.
bool mainInterpreterIdle() { return mainInterpreter.commandList == nullptr; }

}  // namespace

// A bare event starts with pass-through set and id -1; the definition constructor overwrites the
// id.
Game_Event::Game_Event() {
  erased = 0;
  passThrough = 1;
  id = -1;
}

Game_Event::Game_Event(int32_t mapId, const MapEventData& eventDefinition) : Game_Event() {
  eventMapId = mapId;
  definition = eventDefinition;
  id = definition.id;
  setCharacterPosition(definition.x, definition.y, 0);
  // The half-tile offsets come from the page that would be active now, or from page 0 when none
  // holds.
  int32_t placement = highestHoldingPage(definition, id);
  if (placement < 0) placement = 0;
  // Guards an event whose definition has no pages.
  if (static_cast<size_t>(placement) < definition.pages.size()) {
    const uint8_t options = definition.pages[static_cast<size_t>(placement)].moveSettings.bytes[4];
    // Moves the event up one half tile. Example: definition y 5 gives y = 2*5-1 = 9 half tiles,
    // and pixelY follows as y * tileSize * 2 quarter pixels.
    if (options & kOptionHalfTileHigher) {
      y = wrap32(2 * int64_t{definition.y} - 1);
      pixelY = wrap32(int64_t{y} * tileSize * 2);
    }
    if (options & kOptionHalfTileLeft) {
      x = wrap32(2 * int64_t{definition.x} - 1);
      pixelX = wrap32(int64_t{x} * tileSize * 2);
    }
  }
  // activePage is still -1 here. If no page holds, choosePage also gives -1, so refresh returns
  // early and the event stays without a page.
  refresh();
}

namespace {

// Parallel event scripts running now, and event lists destroyed meanwhile
// (a save loaded by such a script replaces every event, the one whose
// interpreter is still running too). Moving a list keeps its events where
// they are until the running scripts have returned.
int32_t parallelRunDepth = 0;
// Each parked list keeps its Game_Event storage alive, so an interpreter inside a destroyed event
// can still return.
std::vector<std::vector<Game_Event>> retiredEventLists;

}  // namespace

void destroyGameEvents(std::vector<Game_Event>& events) {
  if (parallelRunDepth > 0) {
    // Moving the list parks its events where they are rather than freeing them.
    retiredEventLists.push_back(std::move(events));
    // A moved-from vector is only valid but unspecified, so clear leaves the caller's list
    // definitely empty.
    events.clear();
    return;
  }
  events.clear();
}

void releaseRetiredEvents() {
  // While any ParallelRunScope is alive this does nothing, and the parked lists wait for a later
  // call.
  if (parallelRunDepth == 0) retiredEventLists.clear();
}

// Depth is counted, so nested scopes keep it above zero until the outermost one ends.
ParallelRunScope::ParallelRunScope() { ++parallelRunDepth; }
ParallelRunScope::~ParallelRunScope() { --parallelRunDepth; }

int32_t Game_Event::touchExtensionX() const {
  // The extension is read only when the page's list has at least three elements; a shorter list
  // means no extension.
  return page.rangeExtension.size() >= 3 ? page.rangeExtension[1] : 0;
}
int32_t Game_Event::touchExtensionY() const {
  return page.rangeExtension.size() >= 3 ? page.rangeExtension[2] : 0;
}

// An erased event never chooses a page, so refresh clears it.
int32_t Game_Event::choosePage() const { return erased ? -1 : highestHoldingPage(definition, id); }

// Resets the event to the no-page state with activePage -1. The next refresh then sees a match
// with choosePage's -1 and does nothing.
void Game_Event::clearPage() {
  activePage = -1;
  startRequested = 0;
  tileGraphic = -1;
  setCharacterGraphic(*this, "");
  setOverlayGraphic(*this, "", 1);
  passThrough = 1;
  moveType = 0;
  trigger = 0;
  commands = SharedCommandList(CommandList{});
  interpreters.clear();
}

void Game_Event::applyPage(int32_t index) {
  // index must name an existing page; refresh only passes a non-negative result of
  // highestHoldingPage.
  page = definition.pages[static_cast<size_t>(index)];
  activePage = index;
  startRequested = 0;
  tileGraphic = page.graphicTile;
  const MoveRoute& route = page.moveSettings;
  const uint8_t options = route.bytes[4];
  if (!restoringSavedMap) {
    setCharacterGraphic(*this, page.graphicName);
    walkAnimation = (options & kOptionWalkAnimation) ? 1 : 0;
    stepAnimation = (options & kOptionStepAnimation) ? 1 : 0;
    opacity = page.opacity;
    blendMode = page.blendMode;
    // The move settings bytes hold the move type at 0, animation speed at 1, move speed at 2,
    // frequency at 3 and option bits at 4.
    moveType = route.bytes[0];
    moveSpeed = route.bytes[2];
    moveFrequency = route.bytes[3];
    animSpeed = route.bytes[1];
  }
  // Direction and rest pattern are set only when the page's values differ from those last applied.
  // A switch to a page with the same facing therefore keeps the direction the event has turned to.
  if (page.direction != pageDirection) {
    direction = pageDirection = page.direction;
    savedDirection = 0;
  }
  if (page.pattern != restPattern) pattern = restPattern = page.pattern;
  // During a forced route the page's route goes into the saved slot, and the forced route keeps
  // running.
  if (forcedRouteActive) {
    savedRoute = route;
    savedRouteIndex = 0;
  } else {
    currentRoute = route;
    routeIndex = 0;
  }
  // Cancels any erase fade in progress.
  eraseTimer = eraseDuration = -1;
  twoRowsTall = (options & kOptionTwoRows) ? 1 : 0;
  directionFix = (options & kOptionDirectionFix) ? 1 : 0;
  passThrough = (options & kOptionPassThrough) ? 1 : 0;
  aboveAll = (options & kOptionAboveAll) ? 1 : 0;
  trigger = page.trigger;
  commands = page.commands;
  shadowNumber = page.rangeExtension;
  // A half-step setting of 1 gives steps of two half tiles; any other value gives one.
  stepUnit = halfStepSetting() == 1 ? 2 : 1;
  // Dropping the old interpreters means a page change stops a running parallel script before a new
  // one is armed.
  interpreters.clear();
  if (trigger == kTriggerParallel) {
    EventInterpreter& interpreter = interpreters.emplace_back();
    setUpInterpreter(interpreter, 0);
    interpreter.isParallel = 1;
  }
  // Checks at once whether the new page should start by itself.
  checkEventSelfTriggers();
}

void Game_Event::refresh() {
  const int32_t chosen = choosePage();
  // Only a change of chosen page reapplies anything, so staying on the same page keeps the route
  // position and the interpreter running.
  if (chosen == activePage) return;
  if (chosen < 0) {
    clearPage();
  } else {
    applyPage(chosen);
  }
}

bool Game_Event::isWalkOnEvent() const {
  // A solid event with a graphic is never walk-on; otherwise the map's tile passability at its
  // cell decides.
  if (hasGraphic(*this) && !passThrough) return false;
  return mapState.isTilePassableToward(x, y, 0, 1 + halfStepSetting());
}

bool Game_Event::heroInTouchArea() const {
  const int64_t rx = touchExtensionX();
  const int64_t ry = touchExtensionY();
  const int64_t t = player.twoRowsTall;
  const int64_t s = twoRowsTall ? 0 : player.twoRowsTall;
  // The hero must be within the extension plus one half tile sideways. Vertically, the area grows
  // one row up for a two-rows-tall hero, and one row down as well when the event is not two rows
  // tall. Example: event at (10,6), no extension, one-row hero: x 9 to 11, y 6 only.
  return x - rx - 1 <= player.x && player.x <= x + rx + 1 && y - ry - t <= player.y && player.y <= y + ry + s;
}

void Game_Event::checkEventSelfTriggers() {
  // An event-touch page starts when the hero already stands in its area and the event is walk-on,
  // not jumping, has a script and is not fading out. An auto-start page needs only the script and
  // no erase fade.
  if (trigger == kTriggerEventTouch && mainInterpreterIdle() && heroInTouchArea() && jumpCounter < 1 &&
      isWalkOnEvent() && !commands.empty() && eraseDuration == -1)
    startRequested = 1;
  if (trigger == kTriggerAutoStart && !commands.empty() && eraseDuration == -1) startRequested = 1;
}

void Game_Event::checkEventTouchAt(int32_t cellX, int32_t cellY) {
  // Run before an event steps into a cell: a solid event-touch event starts when the hero is
  // around that target cell.
  if (!mainInterpreterIdle()) return;
  const int64_t rx = touchExtensionX();
  const int64_t ry = touchExtensionY();
  const int64_t t = player.twoRowsTall;
  const bool vertical = cellY - ry - t <= player.y && player.y <= cellY + ry + t;
  const bool horizontal = cellX - rx - 1 <= player.x && player.x <= cellX + rx + 1;
  if (trigger == kTriggerEventTouch && vertical && horizontal && jumpCounter < 1 && !isWalkOnEvent() &&
      !commands.empty() && eraseDuration == -1)
    startRequested = 1;
}

void Game_Event::eventStepToward(int32_t stepDirection, bool turn) {
  // Offsets for direction codes laid out like a keypad (1 down-left, 2 down, 9 up-right), with y
  // growing downward.
  static constexpr int32_t kDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr int32_t kDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  if (stepDirection < 1 || stepDirection > 9 || stepDirection == 5) return;
  const auto d = static_cast<size_t>(stepDirection);
  const bool straight = stepDirection % 2 == 0;
  // Only an event started by touching the hero can start here, so a
  // diagonal step of any other (which tests its own ways again as it
  // steps) skips this test: a fifth of a walking crowd's step tests.
  const bool touches = trigger == kTriggerEventTouch;
  if (!straight && !touches) return stepToward(stepDirection, turn);
  // Asked once and handed to stepStraightKnowing, so a straight step asks canPass only here.
  const bool passable = canPass(x, y, stepDirection);
  // Touch is checked at the target cell when the step is blocked, and on every step when the page
  // has an extension. Example: event at (4,4) with stepUnit 2 stepping right checks (6,4).
  if (touches && (!passable || touchExtensionX() != 0 || touchExtensionY() != 0))
    checkEventTouchAt(wrap32(int64_t{x} + int64_t{stepUnit} * kDx[d]), wrap32(int64_t{y} + int64_t{stepUnit} * kDy[d]));
  if (straight) {
    stepStraightKnowing(stepDirection, turn, passable);
  } else {
    stepToward(stepDirection, turn);
  }
}

// Fixed-direction wrappers that route each move through eventStepToward.
void Game_Event::eventStepDown(bool turn) { eventStepToward(2, turn); }
void Game_Event::eventStepLeft(bool turn) { eventStepToward(4, turn); }
void Game_Event::eventStepRight(bool turn) { eventStepToward(6, turn); }
void Game_Event::eventStepUp(bool turn) { eventStepToward(8, turn); }
void Game_Event::eventStepDownLeft(bool turn) { eventStepToward(1, turn); }
void Game_Event::eventStepDownRight(bool turn) { eventStepToward(3, turn); }
void Game_Event::eventStepUpLeft(bool turn) { eventStepToward(7, turn); }
void Game_Event::eventStepUpRight(bool turn) { eventStepToward(9, turn); }
