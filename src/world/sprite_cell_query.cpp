#include "world/sprite_cell_query.h"

#include <optional>

#include "world/character_sprite.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/scene_view.h"

namespace {

std::optional<SpriteBinding> bindingOf(const Game_Character& character) {
  if (&character == &player) return heroSprite();
  for (size_t i = 0; i < player.followers.size(); ++i)
    if (&player.followers[i] == &character) return followerSprite(static_cast<int32_t>(i));
  for (size_t i = 0; i < mapState.events.size(); ++i)
    if (&mapState.events[i] == &character) return eventSprite(static_cast<int32_t>(i));
  return std::nullopt;
}

void loadAndChoose(CharacterSprite& sprite, Game_Character& character, const SceneView& view) {
  loadCharacterSprite(sprite, view);
  if (!sprite.loadFailed) chooseSpriteCell(sprite, character, view);
}

}  // namespace

bool currentSpriteCells(Game_Character& character, int32_t& columns, int32_t& element) {
  const SceneView view = currentSceneView(false);
  CharacterSprite* drawn = character.sprite;
  if (drawn != nullptr && boundCharacter(drawn->binding) == &character) {
    loadAndChoose(*drawn, character, view);
    columns = drawn->columns;
    element = drawn->cell;
    return true;
  }
  const std::optional<SpriteBinding> binding = bindingOf(character);
  if (!binding) return false;
  // A sprite of its own must leave the character as it found it, apart from
  // the cell size every load writes: the scene's sprite, made later, still
  // has the overlays and the shadow number to load.
  const int32_t overlaysDirty = character.overlaysDirty;
  const int16_t loadedShadow = character.loadedShadowNumber;
  character.overlaysDirty = 0;
  CharacterSprite own(*binding);
  loadAndChoose(own, character, view);
  character.overlaysDirty = overlaysDirty;
  character.loadedShadowNumber = loadedShadow;
  columns = own.columns;
  element = own.cell;
  return true;
}
