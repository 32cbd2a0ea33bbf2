/*
 * Holds the common state of map characters. Construction applies the pattern and step settings,
 * and setCharacterPosition places a character in half-tile cells. updateMovingFlag compares the
 * drawn position with the cell, and the screen x, screen y and sort y readers wrap for looping
 * maps. Drawn positions are held in quarter pixels, 2 * tileSize per cell, and the display origin
 * is in the same units. The graphic helpers classify names and keep overlay slots.
 */
#include "world/game_character.h"

#include <algorithm>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/tile_draw_range.h"
#include "world/world_settings.h"
#include "world/world_units.h"

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The lowest foot line (in pixels) a character keeps on a vertically
// looping map before it wraps a map height down. The whole-chip mode draws
// rows above the screen's top, so characters standing there stay there.
int64_t lowestLoopRow() {
  // Example: a first row of -3 at tile 32 gives (-2) * 32 * 4 = -256. A first row of -1 or above
  // gives 0.
  if (systemState.tileGraphicsMode != 1) return 0;
  const int64_t firstRow = loadTileDrawRange().firstRow;
  return std::min<int64_t>(0, (firstRow + 1) * tileSize * 4);
}

}  // namespace

Game_Character::Game_Character() {
  // Starts at pattern 2 with five patterns, otherwise at 1.
  pattern = patternCount() == 5 ? 2 : 1;
  eightDirectionGraphics = eightDirectionGraphicsSetting() ? 1 : 0;
  setCharacterGraphic(*this, "");
  applyCharacterSettings();
}

void Game_Character::applyCharacterSettings() {
  twoRowsTall = twoRowSetting() ? 1 : 0;
  stepUnit = halfStepSetting() == 1 ? 2 : 1;
  if (patternCount() == 3) animBase = restPattern = 1;
  if (patternCount() == 5) animBase = restPattern = 2;
}

void Game_Character::setCharacterPosition(int32_t cellX, int32_t cellY, int32_t halfTiles) {
  const int64_t width = mapState.getMapWidth();
  const int64_t height = mapState.getMapHeight();
  // With halfTiles the given numbers are already cells, so the edge test halves them; whole tiles
  // are doubled at the end.
  const int64_t unit = 1 + (halfTiles != 0 ? 1 : 0);
  int64_t px = cellX;
  int64_t py = cellY;
  // Only cells past the far edges are refused. Cells left of or above the
  // map are taken as given: events whose page shifts them half a tile left
  // or up stand at -1, and scripts read such cells back as tile 0.
  if (px / unit >= width || py / unit >= height) {
    reportError(true,
                formatMessage(translateUtf8(u"エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                              id, cellX, cellY, mapState.mapId),
                formatMessage(translateUtf8(u"強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
                              wrap32(width - 1), wrap32(height - 1)),
                formatProcessingLocation());
    px = std::min(px, width - 1);
    py = std::min(py, height - 1);
  }
  // The remainder truncates toward zero, so a cell far left or above comes
  // within one map size of the edge and keeps its side of it.
  const int64_t scale = halfTiles != 0 ? 1 : 2;
  // Example: width 20 and whole tiles with px -45 give a remainder of -5 in 40, so the cell is
  // -10.
  moveToCell(wrap32(truncatedRemainder(px, 2 * width) * scale), wrap32(truncatedRemainder(py, 2 * height) * scale));
  pixelOffsetX = pixelOffsetY = 0;
  savedDirection = 0;
  // The drawn position sits exactly on the cell, so updateMovingFlag reports no motion.
  pixelX = wrap32(int64_t{2} * x * tileSize);
  pixelY = wrap32(int64_t{2} * y * tileSize);
}

bool Game_Character::updateMovingFlag() {
  // The pixel offsets are in whole pixels, so they are scaled by 4 before the comparison.
  const int64_t atX = int64_t{pixelX} - 4 * int64_t{pixelOffsetX};
  const int64_t atY = int64_t{pixelY} - 4 * int64_t{pixelOffsetY};
  const bool atCell = wrap32(atX) == wrap32(int64_t{2} * x * tileSize) && wrap32(atY) == wrap32(int64_t{2} * y * tileSize);
  moving = atCell ? 0 : 1;
  return moving != 0;
}

int32_t Game_Character::computeScreenX(bool wrap) const {
  const int64_t mapW = mapPixelWidth();
  // Adds half a tile to centre the sprite on its cell.
  int64_t sx = quarterToPixelsUp(int64_t{pixelX} - mapState.displayX) + tileSize / 2;
  if (mapState.loopX && mapW > 0) {
    if (wrap && sx < 0) sx = wrapInto(sx, mapW);
    const int64_t margin = std::max<int64_t>(0, (mapW - viewWidth()) / 2);
    // Example: map 1280 and view 640 give a margin of 320, so an sx of 1000 (past 960) becomes
    // -280.
    if (sx > margin + viewWidth()) sx -= mapW;
  }
  return wrap32(sx + shakeOffsetX);
}

int32_t Game_Character::computeScreenY(bool wrap) const {
  const int64_t mapH = mapPixelHeight();
  const int64_t half = jumpHalf;
  const int64_t fromMiddle = absolute(int64_t{jumpCounter} - half);
  const int64_t divisor = std::max<int64_t>(1, 160 / std::max(1, tileSize));
  // The jump arc is 0 at counter 0 and at counter 2 * half, and lowest at half. Example: half 8,
  // counter 8 and tile 32 give a divisor of 5 and an arc of -192 / 5 = -38 pixels.
  const int64_t arc = ((fromMiddle * fromMiddle - half * half) * 3) / divisor;
  // The foot line is one tile down from the cell's top, minus altitude.
  int64_t sy = arc + quarterToPixelsUp(int64_t{pixelY} - mapState.displayY) - altitude + tileSize;
  const int64_t lowest = lowestLoopRow();
  if (mapState.loopY && mapH > 0) {
    if (wrap && sy < lowest) sy = lowest + wrapInto(sy - lowest, mapH);
    if (sy > mapH) sy -= mapH;
    if (sy <= lowest) sy += mapH;
  }
  return wrap32(sy + shakeOffsetY);
}

int32_t Game_Character::computeSortY() const {
  int64_t sy = quarterToPixelsUp(int64_t{pixelY} - mapState.displayY) + tileSize;
  const int64_t mapH = mapPixelHeight();
  if (!mapState.loopY || mapH <= 0) return wrap32(sy + shakeOffsetY);
  const int64_t lowest = lowestLoopRow();
  if (sy < lowest) sy = lowest + wrapInto(sy - lowest, mapH);
  // A character lower than the map height minus the scroll is lifted a map height, then put back
  // if that leaves it at or above the lowest row.
  const int64_t t = sy > mapH - mapState.displayY / 4 ? sy - mapH : sy;
  sy = t > lowest ? t : t + mapH;
  if (sy > mapH) sy -= mapH;
  return wrap32(sy + shakeOffsetY);
}

void setCharacterGraphic(Game_Character& character, const std::string& name) {
  character.graphicName = name;
  int16_t kind = 0;
  if (contains(name, "T.png") || contains(name, "T.PNG")) kind = 1;
  if (contains(name, "TX.png") || contains(name, "TX.PNG")) kind = 2;
  // Each test matches anywhere in the name, and the last match wins: a "$" name is -1 even when it
  // also holds "T.png". A name with no match gets 0.
  if (contains(name, "$.png") || contains(name, "$.PNG")) kind = -1;
  character.graphicKind = kind;
}

void setOverlayGraphic(Game_Character& character, const std::string& name, int32_t number) {
  // Slot numbers are clamped to 1 to kOverlaySlots.
  const auto n = static_cast<size_t>(std::clamp(number, 1, kOverlaySlots));
  auto& names = character.overlayNames;
  if (names.size() < n) names.resize(n);
  names[n - 1] = name;
  character.overlaysDirty = 1;
  while (!names.empty() && names.back().empty()) names.pop_back();
}

bool hasGraphic(const Game_Character& character) {
  return !character.graphicName.empty() || character.tileGraphic != -1;
}

void noteStepTaken(Game_Character& character, int32_t stepDirection) {
  // Only the hero records steps, and the cast also checks that it is a Game_Player.
  if (!character.isHero) return;
  if (auto* hero = dynamic_cast<Game_Player*>(&character)) hero->recordHeroStep(stepDirection);
}
