// Drawing one character sprite: cell choice, placement with the map zoom,
// culling, the shadow, the body with its overlays (split in a bush), and
// the flash and tint passes.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/draw_graph.h"
#include "platform/draw_state.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/mask_screen.h"
#include "world/character_sprite.h"
#include "world/game_character.h"
#include "world/map_state.h"
#include "world/registry_graphics.h"
#include "world/sprite_cells.h"
#include "world/world_units.h"

namespace {

// The tile attribute bit that marks a bush; standsInBush needs it on both cells under the
// character in the same layer.
constexpr int32_t kBushBit = 0x40;

// Attribute bits of a tile index; an index past the table reads its last
// entry, and a cell the map lacks reads none.
int32_t bushBitsOf(int32_t tileIndex) {
  const auto& table = mapState.tileAttributes;
  if (tileIndex < 0 || table.empty()) return 0;
  return table[std::min(static_cast<size_t>(tileIndex), table.size() - 1)];
}

// Scans layers from 2 down to 0. The first layer where both cells below the character (columns x
// and x+1 of row y+1) carry the bush bit decides, and then only a character that is not jumping
// and has no altitude counts as in the bush. A layer where just one of the two cells is bush is
// passed over.
bool standsInBush(const Game_Character& c) {
  // With no map loaded there are no tiles to read.
  if (mapState.mapId == -1) return false;
  for (int32_t layer = 2; layer >= 0; --layer) {
    const int32_t left = bushBitsOf(mapState.tileIndexAtWide(c.x, int64_t{c.y} + 1, layer));
    const int32_t right = bushBitsOf(mapState.tileIndexAtWide(int64_t{c.x} + 1, int64_t{c.y} + 1, layer));
    if ((left & kBushBit) && (right & kBushBit)) return c.jumpCounter == 0 && c.altitude <= 0;
  }
  return false;
}

// An empty blend leaves the kit's blend mode as the last draw set it.
void setBlend(const std::optional<KitBlend>& blend) {
  if (blend) kitSetBlendMode(blend->mode, blend->param);
}

// One graphic of the body (the character's or an overlay) at this frame's
// cell, with its sizes before and after the zoom.
struct BodyPart {
  int32_t graphic = -1;
  // The registry element for this frame's cell; -1 draws nothing.
  int32_t cellGraph = -1;
  // The sheet cell size in unzoomed pixels, used to cut bush pieces.
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t halfWidth = 0;  // zoomed
  int32_t drawHeight = 0;
};

struct SpriteSpot {
  int32_t x = 0;  // zoomed screen position: centre, top of the foot line
  int32_t y = 0;
  // The zoomed sort line, where the shadow hangs from.
  int32_t foot = 0;
  int32_t zoom = 100;
  // The screen scale; stretched draws multiply every coordinate by it.
  int32_t scale = 1;
  int32_t tileSize = 32;
  int32_t columns = 1;
  // The 1-based cell number; with columns it locates the cell in the sheet for bush pieces.
  int32_t cell = 1;
  // Only then can graphs be drawn unstretched at their own size.
  bool plain() const { return scale == 1 && zoom == 100; }
};

// The 64-bit product keeps large sizes from overflowing; the result truncates, so 24 at 150 gives
// 36.
int32_t zoomed(int32_t size, int32_t zoom) { return clampTo32(int64_t{size} * zoom / 100); }

// Coordinates arrive zoomed in view pixels and are scaled here, each clamped to 32 bits.
void drawStretched(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t graph, int32_t scale) {
  kitDrawGraphStretched(clampTo32(x1 * scale), clampTo32(y1 * scale), clampTo32(x2 * scale), clampTo32(y2 * scale),
                        graph, 1);
}

void drawWhole(const SpriteSpot& at, const BodyPart& part) {
  if (part.cellGraph == -1) return;
  if (at.plain()) {
    kitDrawGraph(at.x - part.halfWidth, at.y - part.drawHeight, part.cellGraph, 1);
    return;
  }
  // Stretched into a box 2*halfWidth wide whose bottom sits on the foot line.
  drawStretched(int64_t{at.x} - part.halfWidth, int64_t{at.y} - part.drawHeight, int64_t{at.x} + part.halfWidth,
                at.y, part.cellGraph, at.scale);
}

// A piece of the part's cell: `fromTop` pixels down, `height` tall, drawn
// with its bottom at `bottom` (zoomed screen pixels) and `drawnHeight` tall.
void drawCellPiece(const SpriteSpot& at, const BodyPart& part, int32_t fromTop, int32_t height, int64_t bottom,
                   int64_t drawnHeight) {
  if (part.cellGraph == -1 || part.cellWidth <= 0 || height <= 0) return;
  // Pieces are cut from element 0 at the cell's column and row. For example, cell 8 with 6 columns
  // is column 1, row 1, so srcX is one cell width and srcY is one cell height plus fromTop.
  const int32_t whole = registryElement(part.graphic, 0);
  const int32_t column = (at.cell - 1) % at.columns;
  const int32_t row = (at.cell - 1) / at.columns;
  const int32_t srcX = column * part.cellWidth;
  const int32_t srcY = row * part.cellHeight + fromTop;
  if (at.plain()) {
    kitDrawGraphRect(at.x - part.halfWidth, clampTo32(bottom - height), srcX, srcY, part.cellWidth, height, whole, 1, 0,
                     0);
    return;
  }
  if (drawnHeight <= 0) return;
  // A temporary handle for the piece, released after the stretched draw.
  const int32_t piece = kitDeriveGraph(srcX, srcY, part.cellWidth, height, whole);
  if (piece == -1) return;
  drawStretched(int64_t{at.x} - part.halfWidth, bottom - drawnHeight, int64_t{at.x} + part.halfWidth, bottom, piece,
                at.scale);
  kitReleaseHandle(piece);
}

// The body: every part whole, or in a bush each part's lower half tile at
// the blend already set and then the upper rest at `upper`.
void drawBody(const SpriteSpot& at, const std::vector<BodyPart>& parts, bool inBush,
              const std::optional<KitBlend>& upper) {
  if (!inBush) {
    for (const BodyPart& part : parts) drawWhole(at, part);
    return;
  }
  // The strip is half a tile in sheet pixels and drawnStrip is the same length zoomed. With tile
  // 32 at zoom 150 they are 16 and 24.
  const int32_t strip = at.tileSize / 2;
  const int64_t drawnStrip = at.plain() ? strip : int64_t{at.zoom} * at.tileSize / 200;
  for (const BodyPart& part : parts)
    drawCellPiece(at, part, part.cellHeight - strip, strip, at.y, drawnStrip);
  // The blend switches only after the lower strips, so they keep the caller's bush blend and the
  // upper part gets its own.
  setBlend(upper);
  for (const BodyPart& part : parts)
    drawCellPiece(at, part, 0, part.cellHeight - strip, at.y - drawnStrip, part.drawHeight - drawnStrip);
}

void drawShadow(const CharacterSprite& sprite, const Game_Character& c, const SpriteSpot& at,
                const SceneView& view) {
  // Needs the shadow graphic, the view's shadow switch and at least element 1; the shadow cell is
  // clamped into 1..last.
  if (sprite.shadowGraphic == -1 || !view.characterShadows) return;
  const int32_t last = registryElementCount(sprite.shadowGraphic) - 1;
  if (last < 1) return;
  const int32_t graph = registryElement(sprite.shadowGraphic, std::clamp(sprite.shadowCell, 1, last));
  const int64_t halfWidth = zoomed(sprite.shadowHalfWidth, at.zoom);
  const int64_t height = zoomed(sprite.shadowHeight, at.zoom);
  const int64_t a = std::max(0, c.altitude);
  // Altitude shrinks the box: each side narrows by altitude/4, up to 4/5 of halfWidth, and the
  // height by altitude/8, up to halfWidth/2. With halfWidth 20 and altitude 40 that is 10 and 5.
  const int64_t shrinkX = std::min(halfWidth * 4 / 5, a / 4);
  const int64_t shrinkY = std::min(halfWidth / 2, a / 8);
  // The shadow is always stretched, hanging up from the foot line rather than from the body's y.
  drawStretched(at.x - halfWidth + shrinkX, at.foot - height + shrinkY, at.x + halfWidth - shrinkX, at.foot - shrinkY,
                graph, std::max(1, at.scale));
}

std::vector<BodyPart> bodyParts(const CharacterSprite& sprite, int32_t zoom) {
  // The character comes first, then each loaded overlay at the same cell number, so overlays draw
  // over the body in vector order.
  std::vector<BodyPart> parts;
  parts.push_back({sprite.graphic, registryElement(sprite.graphic, sprite.cell), sprite.cellWidth, sprite.cellHeight,
                   zoomed(sprite.halfWidth, zoom), zoomed(sprite.drawHeight, zoom)});
  for (const SpriteOverlay& o : sprite.overlays) {
    if (o.graphic == -1) continue;
    parts.push_back({o.graphic, registryElement(o.graphic, sprite.cell), o.cellWidth, o.cellHeight,
                     zoomed(o.halfWidth, zoom), zoomed(o.drawHeight, zoom)});
  }
  return parts;
}

}  // namespace

void chooseSpriteCell(CharacterSprite& sprite, const Game_Character& c, const SceneView& view) {
  if (sprite.tileGraphic >= 0) return;
  if (sprite.layout == kLayoutWhole) {
    sprite.cell = 1;
    return;
  }
  // A negative layout leaves both cells as they were.
  if (sprite.layout < 0) return;
  // Walking frames keep animating for two frames after movement stops, or always under animation
  // mode 1.
  const bool animating = c.moving || c.movingBefore || c.movingTwoFramesBefore || c.animMode == 1;
  const SpriteCells cells = chooseSpriteCells(sprite.layout, sprite.columns, sprite.shadowColumns, view.patternCount,
                                              c.eightDirectionGraphics != 0, c.direction, c.pattern, animating);
  sprite.cell = cells.cell;
  sprite.shadowCell = cells.shadowCell;
  // A fixed cell replaces the body cell only within 1..count-1; the shadow cell from
  // chooseSpriteCells stays.
  if (c.fixedCell >= 1 && c.fixedCell < registryElementCount(sprite.graphic)) sprite.cell = c.fixedCell;
}

void drawCharacterSprite(CharacterSprite& sprite, const SceneView& view) {
  Game_Character* found = boundCharacter(sprite.binding);
  if (found == nullptr) return;
  Game_Character& c = *found;
  loadCharacterSprite(sprite, view);
  // The back-pointer is set on every draw, even after a failed load, so the sprite's destructor
  // can clear it.
  c.sprite = &sprite;
  if (sprite.loadFailed) return;
  // Mask modes 0 and 1 switch the mask screen on while the view uses one.
  if (view.maskInUse && c.maskMode <= 1) kitEnableMaskScreen(c.maskMode);

  chooseSpriteCell(sprite, c, view);
  sprite.screenX = clampTo32(int64_t{c.computeScreenX(true)} + view.shakeX);
  sprite.screenY = clampTo32(int64_t{c.computeScreenY(true)} + view.shakeY);
  sprite.sortY = clampTo32(int64_t{c.computeSortY()} + view.shakeY);
  sprite.priority = c.aboveAll ? 999 : 0;
  sprite.opacity = spriteOpacity(c, view.softMode);
  sprite.blend = c.blendMode;
  // Position, priority, opacity and blend are stored before this return, so an invisible sprite
  // still sorts with fresh values.
  if (sprite.opacity <= 0) return;

  const bool inBush = standsInBush(c);
  // Set before the cell check; in a bush the lower strip draws at this blend.
  setBlend(spriteBlend(sprite.blend, sprite.opacity, inBush ? 3 : 1));
  // Valid cells run 1..count-1; element 0 is never drawn as a cell.
  if (sprite.graphic == -1 || sprite.cell < 1 || sprite.cell >= registryElementCount(sprite.graphic)) return;

  SpriteSpot at;
  at.zoom = view.zoomPercent;
  at.scale = std::max(1, view.screenScale);
  at.tileSize = view.tileSize;
  at.columns = std::max(1, sprite.columns);
  at.cell = sprite.cell;
  // Positions spread from the zoom centre. With x 400, centre 320 and zoom 150, x becomes 400 +
  // 80*50/100 = 440.
  const int64_t z = int64_t{at.zoom} - 100;
  at.x = clampTo32(sprite.screenX + (int64_t{sprite.screenX} - view.zoomCenterX) * z / 100);
  int64_t y = sprite.screenY + (int64_t{sprite.screenY} - view.zoomCenterY) * z / 100;
  int64_t foot = sprite.sortY + (int64_t{sprite.sortY} - view.zoomCenterY) * z / 100;
  const int64_t width = zoomed(sprite.cellWidth, at.zoom), height = zoomed(sprite.cellHeight, at.zoom);
  const int64_t ts = view.tileSize;
  // Culls with a one-tile margin using the full cell width, and culls foot lines more than four
  // tiles above the view.
  if (at.x + width < -ts || at.x - width > view.viewWidth + ts || foot < -4 * ts || y - height > view.viewHeight + ts)
    return;
  // The character offset is added only after culling.
  at.y = clampTo32(y + view.characterOffsetY);
  at.foot = clampTo32(foot + view.characterOffsetY);

  // The shadow cell is forced to at least 1.
  sprite.shadowCell = std::max(1, sprite.shadowCell);
  drawShadow(sprite, c, at, view);

  const std::vector<BodyPart> parts = bodyParts(sprite, at.zoom);
  const std::optional<ColourOffset> offset = flashTintOffset(c);
  // Flash and tint draw in two passes. The first draws at brightness 255+v to take away negative
  // offsets, the second at blend mode 2 and brightness v to add positive ones. Red 60 gives 255
  // then 60; red -100 gives 155 then 0.
  auto dark = [](int32_t v) { return std::clamp(255 + v, 0, 255); };
  auto light = [](int32_t v) { return std::clamp(v, 0, 255); };
  if (offset) kitSetDrawBrightness(dark(offset->red), dark(offset->green), dark(offset->blue));
  drawBody(at, parts, inBush, spriteBlend(sprite.blend, sprite.opacity, 1));
  if (offset) {
    // In this pass the bush's lower strips use mode 2 at 255 and the upper part uses mode 2 at the
    // sprite's opacity.
    kitSetBlendMode(2, 255);
    kitSetDrawBrightness(light(offset->red), light(offset->green), light(offset->blue));
    drawBody(at, parts, inBush, KitBlend{2, sprite.opacity});
  }
  if (const auto tone = screenToneBrightness()) kitSetDrawBrightness(tone->red, tone->green, tone->blue);
}
