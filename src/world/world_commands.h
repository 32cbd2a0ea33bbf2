#pragma once
// The families of event commands that act on the map world, each
// registering its handlers with the dispatcher.

#include <cstdint>

struct EventInterpreter;

// Chip attributes (240), the tileset (241) and the map shake (280).
void registerMapSettingCommands();
// Erasing a map event (173).
void registerEraseCommands();
// Changing map chips (242).
void registerChipCommands();
// The party line-up (270).
void registerPartyCommands();
// The variable operation plus (124).
void registerVariablePlusCommands();
// Placing characters with the hero's transfer (130) and scrolling (281).
void registerPlaceAndScrollCommands();
// Every family above.
void registerWorldCommandFamilies();

bool cmdEraseEvent(EventInterpreter& interpreter);
bool cmdChangeChips(EventInterpreter& interpreter);
bool cmdParty(EventInterpreter& interpreter);
bool cmdVariablePlus(EventInterpreter& interpreter);

// The four-digit corner code of an autotile cell from the match flags of
// its 3 x 3 block in row order (the centre is not used).
int32_t chipOptionsToCode(const uint8_t (&matches)[9]);
