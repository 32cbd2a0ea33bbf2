#pragma once
// What a character's sprite would show at the next draw, for scripts that
// read it (the variable operation plus) whether or not a scene draws.

#include <cstdint>

struct Game_Character;

// The sprite's cell columns and the registry element of the cell it draws
// now, loaded as the next draw would load them: through the sprite the
// scene draws the character with, or without a scene through a sprite made
// for the question. False when the character is not the hero, a follower
// or an event of the running map (nothing could draw it).
bool currentSpriteCells(Game_Character& character, int32_t& columns, int32_t& element);
