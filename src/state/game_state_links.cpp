/*
 * Gives the game state guarded calls into the entries of gameStateLinks: each wrapper calls its
 * entry only when it is set, and otherwise returns a neutral answer (false, -1 for the map, an
 * empty call chain, 100 for a frequency).
 */
#include "state/game_state_links.h"

GameStateLinks gameStateLinks;

bool mainInterpreterRunning() { return gameStateLinks.mainInterpreterRunning && gameStateLinks.mainInterpreterRunning(); }

// -1 is the answer for no running map, whether or not the entry is set.
int32_t runningMapId() { return gameStateLinks.currentMapId ? gameStateLinks.currentMapId() : -1; }

bool readCharacterField(CharacterRef who, int32_t field, int32_t& value) {
  return gameStateLinks.readCharacterField && gameStateLinks.readCharacterField(who, field, value);
}

bool readCharacterGraphic(CharacterRef who, std::string& name) {
  return gameStateLinks.readCharacterGraphic && gameStateLinks.readCharacterGraphic(who, name);
}

bool writeCharacterGraphic(CharacterRef who, const std::string& name) {
  return gameStateLinks.writeCharacterGraphic && gameStateLinks.writeCharacterGraphic(who, name);
}

bool heroMoving() { return gameStateLinks.heroMoving && gameStateLinks.heroMoving(); }

std::string runningCallChain() { return gameStateLinks.runningCallChain ? gameStateLinks.runningCallChain() : std::string(); }

int32_t playingFrequency(int kind) { return gameStateLinks.playingFrequency ? gameStateLinks.playingFrequency(kind) : 100; }
