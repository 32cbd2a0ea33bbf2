/*
 * Joins the map world to the interpreter and the game state: installWorldLinks fills their hook
 * slots with functions over the global mapState and player, and registers the running map and the
 * hero as saved parts. All character links resolve a reference through one lookup; when it names
 * no one, reads return false and field writes do nothing. The same call then installs the map
 * event services and registers the world commands and command families.
 */
#include "world/world_links.h"

#include "interpreter/interpreter_services.h"
#include "state/game_state_links.h"
#include "state/saved_parts.h"
#include "world/character_info.h"
#include "world/game_player.h"
#include "world/map_event_services.h"
#include "world/map_state.h"
#include "world/move_route.h"
#include "world/scroll_layer.h"
#include "world/sprite_cell_query.h"
#include "world/variable_plus.h"
#include "world/world_commands.h"
#include "world/world_save_records.h"

namespace {

// Member 0 the hero, k the k-th follower; a map event by its id.
Game_Character* findCharacter(CharacterRef who) {
  if (!who.partyMember) return mapState.findEvent(who.id);
  if (who.id == 0) return &player;
  // Follower k sits at index k - 1, so only ids 1 to followers.size() are valid; e.g. with 2
  // followers, id 2 gives index 1 and id 3 gives null.
  if (who.id < 0 || static_cast<size_t>(who.id) > player.followers.size()) return nullptr;
  return &player.followers[static_cast<size_t>(who.id - 1)];
}

bool readField(CharacterRef who, int32_t field, int32_t& value) {
  const Game_Character* character = findCharacter(who);
  if (!character) return false;
  value = readCharacterInfo(*character, field);
  return true;
}

void writeField(CharacterRef who, int32_t field, int32_t value) {
  if (Game_Character* character = findCharacter(who)) {
    // Party members pass their id to the writer; map events pass -1.
    writeCharacterInfo(*character, field, value, who.partyMember ? who.id : -1);
  }
}

bool readGraphic(CharacterRef who, std::string& name) {
  const Game_Character* character = findCharacter(who);
  if (!character) return false;
  name = character->graphicName;
  return true;
}

bool writeGraphic(CharacterRef who, const std::string& name) {
  Game_Character* character = findCharacter(who);
  if (!character) return false;
  setCharacterGraphic(*character, name);
  return true;
}

bool heroBetweenCells() { return player.updateMovingFlag(); }

void setHeroAttachedGraphic(uint8_t value) {
  // An empty shadow list is given one slot, so the first entry can be written.
  if (player.shadowNumber.empty()) player.shadowNumber.resize(1);
  player.shadowNumber[0] = value;
}

MapState emptyMapState() {
  MapState map;
  resetMapStateForSave(map);
  return map;
}

// The map part's operations in order: an empty record, a snapshot of the running map, writing a
// record, reading into a record (not live), resetting the running map, reading straight into it
// (live), and checking the saved map.
const SavedPartOps kMapPart{
    [] { return std::any(emptyMapState()); },
    [] { return std::any(mapState); },
    [](const std::any& record) {
      writeMapState(std::any_cast<const MapState&>(record));
      return true;
    },
    [](std::any& record) { return readMapState(std::any_cast<MapState&>(record), false); },
    [] { resetMapStateForSave(mapState); },
    [] { return readMapState(mapState, true); },
    [](const std::any& record) {
      const auto* map = std::any_cast<MapState>(&record);
      // A record that holds no MapState passes; a map record passes only if savedMapCheck accepts
      // its map id.
      return !map || savedMapCheck(map->mapId);
    },
};

// Same shape as the map part but without a check; the reset puts a default-built hero in place.
const SavedPartOps kPlayerPart{
    [] { return std::any(Game_Player()); },
    [] { return std::any(player); },
    [](const std::any& record) {
      writePlayer(std::any_cast<const Game_Player&>(record));
      return true;
    },
    [](std::any& record) { return readPlayer(std::any_cast<Game_Player&>(record)); },
    [] { player = Game_Player(); },
    [] { return readPlayer(player); },
};

}  // namespace

void installWorldLinks() {
  interpreterServices.pageRefreshPending = &mapState.pageRefreshPending;
  interpreterServices.refreshAllEvents = [] { mapState.refreshAllEvents(); };
  interpreterServices.findCharacter = findCharacter;
  gameStateLinks.currentMapId = [] { return mapState.mapId; };
  gameStateLinks.readCharacterField = readField;
  gameStateLinks.writeCharacterField = writeField;
  gameStateLinks.readCharacterGraphic = readGraphic;
  gameStateLinks.writeCharacterGraphic = writeGraphic;
  gameStateLinks.heroMoving = heroBetweenCells;
  gameStateLinks.applyScrollLayerNumber = applyScrollLayerNumber;
  gameStateLinks.setHeroAttachedGraphic = setHeroAttachedGraphic;
  variablePlusSources.spriteCells = currentSpriteCells;
  gameStateLinks.clearParallelCommonEvents = [] { mapState.parallelCommons.clear(); };
  // A refresh request only sets the pending flag, the same one the interpreter reaches through
  // pageRefreshPending.
  gameStateLinks.requestMapRefresh = [] { mapState.pageRefreshPending = 1; };
  registerSavedPart(savedMapPart, kMapPart);
  registerSavedPart(savedPlayerPart, kPlayerPart);
  installMapEventServices();
  registerWorldCommands();
  registerWorldCommandFamilies();
}
