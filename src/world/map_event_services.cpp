/*
 * Installs the interpreter's map services and string-query answers, all working on the global
 * mapState and player. takeMapEventStart finds a requested start; for events that are not
 * auto-start, it turns the event toward the hero and saves the old direction. endEventTurn later
 * restores that direction. The remaining services read pages, forced routes and scrolling, and the
 * queries turn names, ids and graphics into strings.
 */
#include "world/map_event_services.h"

#include <string>

#include "interpreter/character_lookup.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/string_queries.h"
#include "media/control_codes.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

// Takes the first event, in mapState.events order, with a pending start whose eraseDuration is -1.
bool takeMapEventStart(int32_t& eventId, std::shared_ptr<const CommandList>& commands) {
  for (Game_Event& event : mapState.events) {
    if (!event.startRequested || event.eraseDuration != -1) continue;
    // Auto-start events keep their request, so later calls find them again, and they do not turn.
    if (event.trigger != kTriggerAutoStart) {
      event.startRequested = 0;
      // The turnedToHero guard keeps the direction saved at the first start when the event starts
      // again before endEventTurn.
      if (!event.turnedToHero) {
        event.savedDirection = event.direction;
        event.faceTowardPlayer();
        event.turnedToHero = 1;
      }
    }
    eventId = event.id;
    commands = event.commands.share();
    return true;
  }
  return false;
}

int32_t mapEventPageCount(int32_t eventId) {
  const Game_Event* event = mapState.findEvent(eventId);
  // An unknown id gives -1, which a caller can tell apart from an event with zero pages.
  return event ? static_cast<int32_t>(event->definition.pages.size()) : -1;
}

std::shared_ptr<const CommandList> mapEventPage(int32_t eventId, int32_t page) {
  const Game_Event* event = mapState.findEvent(eventId);
  if (!event) return nullptr;
  // A negative page gives the event's current commands rather than a numbered page.
  if (page < 0) return event->commands.share();
  if (static_cast<size_t>(page) >= event->definition.pages.size()) return nullptr;
  return event->definition.pages[static_cast<size_t>(page)].commands.share();
}

void requestMapEventStart(int32_t eventId, int32_t page) {
  Game_Event* event = mapState.findEvent(eventId);
  // Nothing is requested for an unknown id, for an event with no current commands, or for one
  // whose eraseDuration is not -1.
  if (!event || event->commands.empty() || event->eraseDuration != -1) return;
  if (page < 0 || static_cast<size_t>(page) >= event->definition.pages.size()) return;
  event->startRequested = 1;
}

void endEventTurn(int32_t mapEventId) {
  Game_Event* event = mapState.findEvent(mapEventId);
  if (!event || !event->turnedToHero) return;
  event->turnedToHero = 0;
  // turnedToHero is cleared in every case. A saved direction of 0, or a fixed direction, leaves
  // the facing unchanged.
  if (!event->directionFix && event->savedDirection != 0) event->direction = static_cast<int16_t>(event->savedDirection);
}

bool characterRunsForcedRoute(EventInterpreter& interpreter, int32_t argument) {
  const Game_Character* character = findCharacterById(interpreter, argument);
  return character && character->forcedRouteActive;
}

bool anyForcedRouteRunning() {
  // Checks the hero first, then each follower, then each map event.
  if (player.forcedRouteActive) return true;
  for (const Game_Character& follower : player.followers)
    if (follower.forcedRouteActive) return true;
  for (const Game_Event& event : mapState.events)
    if (event.forcedRouteActive) return true;
  return false;
}

// True while either axis still has scroll distance left.
bool mapScrolling() { return mapState.scrollLeftX > 0 || mapState.scrollLeftY > 0; }

std::string eventIdFromName(const std::string& name) {
  const auto found = mapState.eventIdByName.find(name);
  // The answer is the string "-1" when no event has that name.
  return found == mapState.eventIdByName.end() ? "-1" : std::to_string(found->second);
}

// The last definition with the id names the event.
std::string eventNameFromId(const std::string& parameter) {
  const int32_t id = leadingNumberAt(parameter, 0);
  const std::string* name = nullptr;
  for (const MapEventData& definition : mapState.mapData.events)
    if (definition.id == id) name = &definition.name;
  // "<<NotFound>>" is returned when no definition has the id.
  return name ? *name : "<<NotFound>>";
}

std::string tileFileName(const std::string& parameter) {
  const int32_t slot = leadingNumberAt(parameter, 0);
  // Slot 0 names the base image, and slots 1 to 31 name the autotile images at slot-1; for
  // example, slot 5 reads autotileImageNames[4].
  if (slot == 0) return mapState.baseImageName;
  if (slot >= 1 && slot <= 31) return mapState.autotileImageNames[static_cast<size_t>(slot - 1)];
  return "<<NotFound>>";
}

std::string eventFileName(const std::string& parameter) {
  const Game_Event* event = mapState.findEvent(leadingNumberAt(parameter, 0));
  if (!event) return "<<NotFound>>";
  // The 64-bit sum cannot overflow; for example, tileGraphic 10 gives "<TILE>42".
  if (event->tileGraphic != -1) return "<TILE>" + std::to_string(int64_t{event->tileGraphic} + 32);
  std::string names = event->graphicName;
  // Each overlay name follows the graphic name after an LF.
  for (const std::string& overlay : event->overlayNames) names += "\n" + overlay;
  return names;
}

}  // namespace

void installMapEventServices() {
  interpreterServices.takeMapEventStart = takeMapEventStart;
  interpreterServices.mapEventPageCount = mapEventPageCount;
  interpreterServices.mapEventPage = mapEventPage;
  interpreterServices.requestMapEventStart = requestMapEventStart;
  interpreterServices.endEventTurn = endEventTurn;
  interpreterServices.characterRunsForcedRoute = characterRunsForcedRoute;
  interpreterServices.anyForcedRouteRunning = anyForcedRouteRunning;
  interpreterServices.mapScrolling = mapScrolling;
  setGameQueryAnswer(GameQuery::mapEventIdFromName, eventIdFromName);
  setGameQueryAnswer(GameQuery::mapEventNameFromId, eventNameFromId);
  setGameQueryAnswer(GameQuery::tileFileName, tileFileName);
  setGameQueryAnswer(GameQuery::mapEventFileName, eventFileName);
}
