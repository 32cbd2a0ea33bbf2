#pragma once
// What the variable operation plus reads, by category: a character's
// fields, a map position, and other information of the running game.

#include <cstdint>

struct EventInterpreter;
struct Game_Character;

// What the variable operation plus asks of the drawing side and of the
// pictures, which come after the map world. Each is filled by its owner
// when it is set up; until then the answers are those of nothing drawn.
// The scene's map renderer, asked at a half-tile cell wrapped onto the map;
// -1 while no scene draws.
int32_t askLiveMapRenderer(int32_t kind, int32_t fallback, int32_t x, int32_t y, int32_t layer, bool quarter);

struct VariablePlusSources {
  // The map renderer's autotile answer: kind 0-5, `fallback` for kind 5,
  // a half-tile cell, a layer 0-2 and the quarter flag. Unset: -1.
  int32_t (*autotileInfo)(int32_t kind, int32_t fallback, int32_t x, int32_t y, int32_t layer, bool quarter) =
      askLiveMapRenderer;
  // The character's sprite, loaded as the next draw would load it: its
  // cell columns and the registry element of the cell it draws now. False
  // (and unset) when the character has no sprite.
  bool (*spriteCells)(Game_Character& character, int32_t& columns, int32_t& element) = nullptr;
  // A property of the picture with exactly this number; false when there
  // is none. Unset: no picture exists.
  bool (*pictureProperty)(int32_t picture, int32_t property, int32_t& value) = nullptr;
};
extern VariablePlusSources variablePlusSources;

// -1 when the character does not exist.
int32_t readCharacterPlus(const EventInterpreter& interpreter, int32_t who, int32_t field);
// x, y in tiles, or in half tiles when `halfTiles`.
int32_t readMapPositionPlus(int32_t code, int32_t x, int32_t y, bool halfTiles);
int32_t readOtherInformationPlus(const EventInterpreter& interpreter, int32_t item);
// A missing picture shows 0 for "shown" (9) and -1 for the rest.
int32_t readPicturePlus(int32_t picture, int32_t property);
