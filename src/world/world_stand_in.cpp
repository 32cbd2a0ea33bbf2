/*
 * Keeps the running map's state and the hero as two globals, and turns an event id or a party
 * member number into a pointer to that character, or null. setCharacterGraphic derives a graphic
 * kind from the file name's ending, and moveByPixels shifts a character's pixel offsets with
 * 32-bit wraparound.
 */
#include "world/world_stand_in.h"

MapState mapState;
Game_Player player;

namespace {
bool endsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

void setCharacterGraphic(Game_Character& character, const std::string& fileName) {
  character.graphicName = fileName;
  // Only an all-lower or all-upper extension counts, so "heroT.Png" gets kind 0.
  if (endsWith(fileName, "TX.png") || endsWith(fileName, "TX.PNG")) {
    character.graphicKind = 2;
  } else if (endsWith(fileName, "T.png") || endsWith(fileName, "T.PNG")) {
    character.graphicKind = 1;
  } else if (endsWith(fileName, "$.png") || endsWith(fileName, "$.PNG")) {
    character.graphicKind = -1;
  } else {
    character.graphicKind = 0;
  }
}

void moveByPixels(Game_Character& character, int32_t dx, int32_t dy) {
  // Adding as unsigned wraps instead of overflowing, so INT32_MAX + 1 gives INT32_MIN.
  character.pixelOffsetX = static_cast<int32_t>(static_cast<uint32_t>(character.pixelOffsetX) + static_cast<uint32_t>(dx));
  character.pixelOffsetY = static_cast<int32_t>(static_cast<uint32_t>(character.pixelOffsetY) + static_cast<uint32_t>(dy));
}

int32_t currentMapId() { return mapState.mapId; }

Game_Character* findMapEventCharacter(int32_t eventId) {
  const int index = findMapEventIndex(mapState.mapData, eventId);
  // The index is checked against events too, so an index past the last kept event gives null.
  if (index < 0 || static_cast<size_t>(index) >= mapState.events.size()) return nullptr;
  return &mapState.events[static_cast<size_t>(index)];
}

Game_Character* findPartyMember(int32_t member) {
  if (member == 0) return &player;
  // Member k is followers[k - 1], so with five followers 5 is the last one and 6 or any negative
  // gives null.
  if (member < 0 || static_cast<size_t>(member) > player.followers.size()) return nullptr;
  return &player.followers[static_cast<size_t>(member - 1)];
}
