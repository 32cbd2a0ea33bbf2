#pragma once
// How commands name a character: a map event by its id, the running map
// event, the hero or one of the five followers.

#include <cstdint>

#include "state/game_state_links.h"

struct EventInterpreter;
struct Game_Character;

// The character an argument names, resolved for `interpreter`: 0 and above
// a map event id, -1 the interpreter's own map event, -2 the hero, -3 to -7
// the first to fifth follower. False for -1 without a map event and for
// values below -7.
bool characterRefById(const EventInterpreter& interpreter, int32_t argument, CharacterRef& who);

// The character itself, null when it is named by nothing or not there.
Game_Character* findCharacterById(const EventInterpreter& interpreter, int32_t argument);
