#pragma once
// A character sprite draws one character of the map: the hero, a follower
// or a map event. It names its character by kind and index and finds it
// again at every load and draw, so a sprite never reaches a character that
// a map change, a load or a reload replaced; a character that is gone
// draws nothing. Graphics belong to the graphic registry; the sprite keeps
// registry indexes and reads the cell handles each time it draws.

#include <cstdint>
#include <string>
#include <vector>

#include "world/scene_view.h"

struct Game_Character;

enum class SpriteOwner : int32_t { None, Hero, Follower, Event };

// The character a sprite draws: the hero, follower `index` (0-4) or map
// event `index` in the running map's event vector.
struct SpriteBinding {
  SpriteOwner owner = SpriteOwner::None;
  int32_t index = 0;
  bool operator==(const SpriteBinding&) const = default;
};

inline SpriteBinding heroSprite() { return {SpriteOwner::Hero, 0}; }
inline SpriteBinding followerSprite(int32_t index) { return {SpriteOwner::Follower, index}; }
inline SpriteBinding eventSprite(int32_t index) { return {SpriteOwner::Event, index}; }

// The character bound now, or null when there is none (unbound, a follower
// or event index the hero or map does not have).
Game_Character* boundCharacter(const SpriteBinding& binding);

// One graphic drawn over the character, cut like the character's sheet.
struct SpriteOverlay {
  int32_t graphic = -1;  // registry index; -1 none
  std::string name;      // the name when last loaded
  int32_t halfWidth = 0;
  int32_t drawHeight = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
};

struct CharacterSprite {
  int32_t graphic = -1;     // registry index of the character graphic
  int32_t cell = 0;         // registry element drawn (cell k is element k)
  int32_t shadowCell = 0;
  int32_t shadowGraphic = -1;
  SpriteBinding binding;
  int32_t screenX = 0;  // pixels: the horizontal centre and foot line
  int32_t screenY = 0;
  int32_t priority = 0;  // 999 for a character above all
  int32_t sortY = 0;
  int32_t opacity = 0;
  int32_t blend = 0;
  int32_t tileGraphic = -1;  // the character's tile graphic when last loaded
  int32_t halfWidth = 0;
  int32_t drawHeight = 0;
  int32_t shadowHalfWidth = 0;
  int32_t shadowHeight = 0;
  std::string graphicName;  // the character's graphic name when last loaded
  uint8_t loadFailed = 0;   // 1: a graphic failed; nothing is drawn until a reset
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t layout = 0;  // the graphic kind when last loaded
  int32_t columns = 6;
  int32_t shadowColumns = 0;
  std::vector<SpriteOverlay> overlays;

  CharacterSprite() = default;
  // Bound to the character; the first draw loads its graphics.
  explicit CharacterSprite(SpriteBinding bindTo) : binding(bindTo) {}
  CharacterSprite(const CharacterSprite&) = default;
  CharacterSprite(CharacterSprite&&) = default;
  CharacterSprite& operator=(const CharacterSprite&) = default;
  CharacterSprite& operator=(CharacterSprite&&) = default;
  // Clears the character's back-pointer when it still names this sprite,
  // so no character keeps the address of a sprite that is gone.
  ~CharacterSprite();
};

// Loads the character's graphics again when its tile, graphic name or kind
// changed (or every graphic while a reload is requested), its shadow when
// its shadow number changed, and its overlays when they are marked dirty.
// Writes the cell size into the character. Nothing for an unbound sprite.
void loadCharacterSprite(CharacterSprite& sprite, const SceneView& view);

// The cell the next draw shows, and its shadow cell, from the character's
// direction, pattern and fixed cell; a tile graphic keeps its chip and a
// whole image its one cell.
void chooseSpriteCell(CharacterSprite& sprite, const Game_Character& character, const SceneView& view);

// Loads as above, then draws the character with its shadow, overlays,
// opacity, blend, bush strip, flash and tint at the view's zoom. Leaves the
// kit's blend and brightness as its draws set them, and the brightness of
// the screen tone where the tone darkens.
void drawCharacterSprite(CharacterSprite& sprite, const SceneView& view);
