#pragma once
// Map-event and party information fields (storage locations 9,100,000 -
// 9,189,999): what a field of a character reads and what writing it does.

#include <cstdint>

struct Game_Character;

// Fields 0-8; field 9 (the graphic name) and others read 0.
int32_t readCharacterInfo(const Game_Character& character, int32_t field);
// Fields 0-8; others are ignored. `partyMember` is -1 for a map event,
// else the party member (0 the hero), whose direction rule differs and
// whose attached graphic is also kept in the system state.
void writeCharacterInfo(Game_Character& character, int32_t field, int32_t value, int32_t partyMember);
