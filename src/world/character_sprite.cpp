/*
 * Loads the images a character sprite draws from the graphic registry. Each call first finds the
 * sprite's character through its binding, then reloads on a changed tile graphic, name or layout,
 * or on a global reload request. The body is either a tile of the map's base image or a sheet, and
 * a failed sheet stops the load. The character then gets the cell size, the shadow is loaded from
 * the System Database when it changed, and the overlays are checked against the base sheet size.
 * The destructor clears the character's link back to the sprite.
 */
#include "world/character_sprite.h"

#include "core/error_report.h"
#include "core/processing_location.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/screen_state.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/registry_graphics.h"
#include "world/sprite_cells.h"

namespace {

constexpr int kShadowGraphicsType = 9;  // System Database: shadow image per number
// 255 is used both for an explicit no-shadow number and for an empty shadow list.
constexpr int32_t kNoShadow = 255;

// Both requests mean every sprite loads its graphics again: a character's
// graphic name written by a script, and the tileset changed.
bool spriteReloadRequested() {
  return screenState.characterGraphicsChanged != 0 || screenState.spriteReloadRequest != 0;
}

struct SheetSize {
  // Both stay 0 when the image size cannot be read.
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
};

// Loads a sheet or a whole image as the sprite's layout cuts it. -1 for a
// sheet that failed (the caller marks the sprite failed); a whole image that
// failed gives graphic -1 only.
bool loadSheet(const std::string& name, int32_t layout, int32_t columns, int32_t& graphic, SheetSize& size) {
  int32_t width = 0, height = 0;
  // A whole image is loaded as a single cell and never reports failure; its cell size is the image
  // size.
  if (layout == kLayoutWhole) {
    graphic = loadRegistryGraphic(1, 1, 0, name);
    size = {};
    if (registryImageSize(graphic, width, height)) size = {width, height};
    return true;
  }
  // A sheet is cut into columns by 4 rows, so a 96x128 image with 3 columns gives 32x32 cells.
  graphic = loadRegistryGraphic(columns, 4, 0, name);
  if (graphic == -1) return false;
  size = {};
  if (registryImageSize(graphic, width, height)) size = {width / columns, height / 4};
  return true;
}

void loadTileGraphic(CharacterSprite& sprite, const Game_Character& character, const SceneView& view) {
  const int32_t ts = view.tileSize;
  // A tile graphic is cut from the map's base image into square cells of the view's tile size,
  // with 8 columns and the cell one past the tile number.
  sprite.graphic = loadRegistryGraphic(ts, ts, 1, mapState.baseImageName);
  sprite.cell = character.tileGraphic + 1;
  sprite.cellWidth = sprite.cellHeight = sprite.drawHeight = ts;
  sprite.halfWidth = ts / 2;
  sprite.columns = 8;
}

void loadBody(CharacterSprite& sprite, const Game_Character& character, const SceneView& view) {
  const bool eight = character.eightDirectionGraphics != 0;
  sprite.layout = kLayoutNormal;
  // A character without a graphic keeps the full normal sheet's columns,
  // whatever its directions; only a loaded sheet is halved.
  sprite.columns = sheetColumns(kLayoutNormal, view.patternCount, true);
  // Without a graphic the cell sizes keep their earlier values.
  if (character.graphicName.empty()) {
    sprite.graphic = -1;
    sprite.shadowGraphic = -1;
    return;
  }
  sprite.layout = character.graphicKind;
  sprite.columns = sheetColumns(sprite.layout, view.patternCount, eight);
  SheetSize size;
  if (!loadSheet(character.graphicName, sprite.layout, sprite.columns, sprite.graphic, size)) {
    // The cell sizes are left as they were; loadCharacterSprite stops before the shadow and
    // overlays.
    sprite.loadFailed = 1;
    return;
  }
  sprite.cellWidth = size.cellWidth;
  sprite.cellHeight = size.cellHeight;
  sprite.halfWidth = size.cellWidth / 2;
  sprite.drawHeight = size.cellHeight;
}

int32_t shadowNumberOf(const Game_Character& character) {
  return character.shadowNumber.empty() ? kNoShadow : character.shadowNumber[0];
}

void loadShadow(CharacterSprite& sprite, Game_Character& character, const SceneView& view) {
  const int32_t number = shadowNumberOf(character);
  // The number is recorded even when it yields no shadow, so loadCharacterSprite does not retry it
  // every call.
  character.loadedShadowNumber = static_cast<int16_t>(number);
  sprite.shadowColumns = shadowColumns(view.patternCount, character.eightDirectionGraphics != 0);
  sprite.shadowGraphic = -1;
  // A number past the shadow list counts as no shadow rather than as a
  // database error for every character that carries it.
  if (number == kNoShadow || !view.characterShadows ||
      number >= getDatabaseDataCount(systemDatabase, kShadowGraphicsType))
    return;
  const std::string name = getDatabaseString(systemDatabase, kShadowGraphicsType, number, 0);
  if (name.empty()) return;
  sprite.shadowGraphic = loadRegistryGraphic(sprite.shadowColumns, 4, 0, name);
  int32_t width = 0, height = 0;
  // When the size cannot be read, the earlier shadow height and half width stay.
  if (!registryImageSize(sprite.shadowGraphic, width, height)) return;
  sprite.shadowHeight = height / 4;
  sprite.shadowHalfWidth = (width / sprite.shadowColumns) / 2;
}

// False when a sheet failed to load (the sprite is then marked failed).
bool loadOverlay(CharacterSprite& sprite, SpriteOverlay& overlay, const std::string& name) {
  overlay = SpriteOverlay{};
  overlay.name = name;
  // An empty name keeps an empty slot.
  if (name.empty()) return true;
  SheetSize size;
  if (!loadSheet(name, sprite.layout, sprite.columns, overlay.graphic, size)) {
    sprite.loadFailed = 1;
    return false;
  }
  overlay.cellWidth = size.cellWidth;
  overlay.cellHeight = size.cellHeight;
  overlay.halfWidth = size.cellWidth / 2;
  overlay.drawHeight = size.cellHeight;
  // A whole-image overlay that failed keeps its name with graphic -1 and skips the size check.
  if (overlay.graphic == -1) return true;

  const bool whole = sprite.layout == kLayoutWhole;
  // The overlay must match the base image's full size: the cell size for a whole image, columns by
  // 4 cells for a sheet.
  const int32_t baseWidth = whole ? sprite.cellWidth : sprite.columns * sprite.cellWidth;
  const int32_t baseHeight = whole ? sprite.cellHeight : 4 * sprite.cellHeight;
  int32_t width = 0, height = 0;
  registryImageSize(overlay.graphic, width, height);
  if (width == baseWidth && height == baseHeight) return true;
  // A size mismatch is reported with both sizes, and the slot is emptied. The call still returns
  // true, so the remaining overlays still load.
  reportError(true,
              formatMessage(translateUtf8(u"重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)"),
                            width, height, baseWidth, baseHeight),
              name, formatProcessingLocation());
  overlay.name.clear();
  overlay.graphic = -1;
  return true;
}

void loadOverlays(CharacterSprite& sprite, Game_Character& character, bool request) {
  const auto& names = character.overlayNames;
  // All slots reload when the layout no longer matches the character's kind, when a reload was
  // requested or when the count changed; otherwise only renamed slots reload.
  const bool all = sprite.layout != character.graphicKind || request || names.size() != sprite.overlays.size();
  if (all) sprite.overlays.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!all && sprite.overlays[i].name == names[i]) continue;
    // A failed sheet returns before the dirty flag is cleared, so the next call tries again.
    if (!loadOverlay(sprite, sprite.overlays[i], names[i])) return;
  }
  character.overlaysDirty = 0;
}

}  // namespace

Game_Character* boundCharacter(const SpriteBinding& binding) {
  const int32_t i = binding.index;
  // An index out of range, or an unknown owner, gives null.
  switch (binding.owner) {
    case SpriteOwner::Hero: return &player;
    case SpriteOwner::Follower:
      if (i < 0 || static_cast<size_t>(i) >= player.followers.size()) return nullptr;
      return &player.followers[static_cast<size_t>(i)];
    case SpriteOwner::Event:
      if (i < 0 || static_cast<size_t>(i) >= mapState.events.size()) return nullptr;
      return &mapState.events[static_cast<size_t>(i)];
    default: return nullptr;
  }
}

CharacterSprite::~CharacterSprite() {
  Game_Character* character = boundCharacter(binding);
  // The link is cleared only if the character still points at this sprite.
  if (character != nullptr && character->sprite == this) character->sprite = nullptr;
}

void loadCharacterSprite(CharacterSprite& sprite, const SceneView& view) {
  Game_Character* character = boundCharacter(sprite.binding);
  if (character == nullptr) return;
  const bool request = spriteReloadRequested();
  const bool reload = request || character->tileGraphic != sprite.tileGraphic ||
                      character->graphicName != sprite.graphicName || character->graphicKind != sprite.layout;
  if (reload) {
    sprite.tileGraphic = character->tileGraphic;
    sprite.graphicName = character->graphicName;
    // A tile graphic of 0 or more takes precedence over the graphic name.
    if (character->tileGraphic >= 0)
      loadTileGraphic(sprite, *character, view);
    else
      loadBody(sprite, *character, view);
    if (sprite.loadFailed) return;
  }
  // The cell size is copied on every call, not only after a reload.
  character->cellWidth = sprite.cellWidth;
  character->cellHeight = sprite.cellHeight;

  // The shadow reloads after any sheet reload, or when its number changed while the character has
  // a graphic name.
  if ((reload && character->tileGraphic < 0) ||
      (character->loadedShadowNumber != shadowNumberOf(*character) && !character->graphicName.empty()))
    loadShadow(sprite, *character, view);
  if (character->overlaysDirty) loadOverlays(sprite, *character, request);
}
