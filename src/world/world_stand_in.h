#pragma once
// STAND-IN until the map world exists: the least of the running map, its
// events, the hero and the followers that storage locations read and write.
// The map-world work replaces this file (and world_stand_in.cpp) with the
// real records; storage locations reach them only through the functions
// below, so only their bodies change then.

#include <cstdint>
#include <string>
#include <vector>

#include "data/map_data.h"

struct Game_Character {
  std::string graphicName;
  int32_t graphicKind = 0;  // 1 "T.png", 2 "TX.png", -1 "$.png", else 0
  int32_t preciseX = 0;     // half tiles
  int32_t preciseY = 0;
  int32_t heightValue = 0;
  std::vector<uint8_t> attachedGraphics = std::vector<uint8_t>(1, 0);
  int16_t direction = 2;
  uint8_t eightDirections = 0;
  int32_t pixelOffsetX = 0;  // pixels inside the current cell
  int32_t pixelOffsetY = 0;
  // Set from "Game.dat" for the hero by the title/reset pass.
  uint8_t twoRowsTall = 0;  // also stands in the half row above its own
  int32_t stepUnit = 1;     // half tiles per step
  int16_t animBase = 1;     // middle pattern of the walking cycle
  int16_t restPattern = 1;  // pattern shown at rest
};

struct Game_Event : Game_Character {};

struct Game_Player : Game_Character {
  std::vector<Game_Character> followers = std::vector<Game_Character>(5);
};

struct MapState {
  int32_t mapId = -1;
  MapData mapData;
  std::vector<Game_Event> events;  // parallel to mapData.events
  // Every event page is chosen again at the next map update (after a load).
  uint8_t pageRefreshPending = 0;
};

extern MapState mapState;
extern Game_Player player;

// Sets the graphic name and derives the graphic kind from its ending.
void setCharacterGraphic(Game_Character& character, const std::string& fileName);
// Moves the character by pixels. Stand-in: only the offsets change; the
// real one crosses cells where they are passable.
void moveByPixels(Game_Character& character, int32_t dx, int32_t dy);

// --- What storage locations use -----------------------------------------

// The id of the running map, -1 when none is loaded.
int32_t currentMapId();
// The running map's event with this id, or null.
Game_Character* findMapEventCharacter(int32_t eventId);
// Member 0 the hero, k the k-th follower; null beyond the followers.
Game_Character* findPartyMember(int32_t member);
