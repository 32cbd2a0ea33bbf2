#pragma once
// Everything that stands and moves on the map: the hero, the five
// followers and every map event share this record. Positions are in half
// tiles, drawn positions in quarter pixels (see world_units.h).

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"
#include "world/cell_coordinate.h"

struct CharacterSprite;

struct Game_Character {
  std::string graphicName;
  int32_t id = -2;
  CellCoordinate x = 0;
  CellCoordinate y = 0;
  int32_t pixelX = 0;
  int32_t pixelY = 0;
  int32_t tileGraphic = -1;  // a map tile shown as the graphic; -1 none
  int16_t opacity = 255;
  int16_t blendMode = 0;
  int16_t direction = 2;
  int16_t pattern = 1;
  int16_t restPattern = 1;
  int16_t pageDirection = 2;
  int16_t graphicKind = 0;  // 1 "T.png", 2 "TX.png", -1 "$.png", else 0
  uint8_t forcedRouteActive = 0;
  uint8_t passThrough = 0;
  uint8_t isHero = 0;
  uint8_t eightDirectionGraphics = 1;
  int16_t moveType = 0;  // 0 fixed, 1 custom route, 2 random, 3 approach the hero
  int16_t moveSpeed = 3;
  int16_t animSpeed = 2;
  int16_t moveFrequency = 6;
  int16_t animStep = 0;
  int16_t animBase = 1;
  int32_t stopCounter = 0;
  int32_t jumpCounter = 0;
  int32_t jumpHalf = 0;
  int32_t waitCounter = 0;
  int32_t savedDirection = 0;
  MoveRoute currentRoute{{0, 3, 3, 3, 3, 2}, {}};
  MoveRoute savedRoute{{0, 3, 3, 3, 3, 2}, {}};
  int16_t routeIndex = 0;
  int16_t savedRouteIndex = 0;
  uint8_t walkAnimation = 1;
  uint8_t stepAnimation = 0;
  uint8_t directionFix = 0;
  uint8_t aboveAll = 0;
  uint8_t turnedToHero = 0;
  int32_t stepUnit = 1;
  uint8_t twoRowsTall = 0;
  uint8_t slideOnDiagonal = 0;
  uint8_t slideOnce = 0;
  int16_t loadedShadowNumber = -1;
  uint8_t erased = 0;
  uint8_t isFollower = 0;
  uint8_t stepRecorded = 0;
  uint8_t moving = 0;
  uint8_t movingBefore = 0;
  int32_t altitude = 0;
  std::vector<int32_t> extraValues;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t flashColor = 0;
  int32_t flashDuration = 1;
  int32_t flashTimer = 0;
  int32_t shakeAmplitudeX = 0;
  int32_t shakeAmplitudeY = 0;
  int32_t shakeCount = 0;
  int32_t shakeHalfPeriod = 1;
  int32_t shakeTimer = 0;
  int32_t shakeOffsetX = 0;
  int32_t shakeOffsetY = 0;
  int32_t tintColor = 0;
  int32_t tintPeriod = 0;
  int32_t tintPhase = 0;
  int32_t tintMode = 0;
  int32_t lastStepDirection = 0;
  uint8_t movingTwoFramesBefore = 0;
  std::vector<uint8_t> shadowNumber = std::vector<uint8_t>(1, 0);
  std::vector<int32_t> routeHistory;
  int32_t fadeTarget = 0;
  int32_t fadeStart = 0;
  int32_t fadeTimer = 0;
  int32_t fadeDuration = 0;
  std::vector<std::string> overlayNames;
  int32_t fixedCell = 0;
  int32_t animMode = 0;
  int32_t overlaysDirty = 0;
  uint8_t maskMode = 0;
  CharacterSprite* sprite = nullptr;  // not owned; the drawing side sets it
  int32_t pixelOffsetX = 0;
  int32_t pixelOffsetY = 0;
  int32_t pixelMoved = 0;
  int32_t cellCrossed = 0;
  int32_t pixelRequestX = 0;
  int32_t pixelRequestY = 0;
  int32_t pixelMovedX = 0;
  int32_t pixelMovedY = 0;
  int32_t pixelMovedX1 = 0;
  int32_t pixelMovedX2 = 0;
  int32_t pixelMovedY1 = 0;
  int32_t pixelMovedY2 = 0;
  std::vector<int32_t> pixelHistoryX;
  std::vector<int32_t> pixelHistoryY;
  uint8_t pixelStepRecorded = 0;
  double animTimer = 0.0;

  Game_Character();
  Game_Character(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character& operator=(Game_Character&&) = default;
  virtual ~Game_Character() = default;

  // Chooses the look again; the hero and the map events have their own.
  virtual void refresh() {}

  // --- Placement and motion (game_character.cpp, character_motion.cpp)
  void applyCharacterSettings();
  void setCharacterPosition(int32_t cellX, int32_t cellY, int32_t halfTiles);
  bool updateMovingFlag();
  int32_t computeScreenX(bool wrap) const;
  int32_t computeScreenY(bool wrap) const;
  int32_t computeSortY() const;
  void updateCharacterMotion();
  void slideTowardCell();

  // --- Passability and steps (character_steps.cpp)
  bool canPass(int32_t fromX, int32_t fromY, int32_t stepDirection) const;
  // Moves to the cell and refiles a map event there at once (see
  // cell_coordinate.h); every position change of the step code goes here.
  void moveToCell(int32_t cellX, int32_t cellY);
  void stepDown(bool turn);
  void stepLeft(bool turn);
  void stepRight(bool turn);
  void stepUp(bool turn);
  void stepDownLeft(bool turn);
  void stepDownRight(bool turn);
  void stepUpLeft(bool turn);
  void stepUpRight(bool turn);
  // The step of a direction code 1-9 (5 and others: none).
  void stepToward(int32_t stepDirection, bool turn);
  void moveByPixels(int32_t dx, int32_t dy);

  // --- Behaviours and turns (character_behaviours.cpp)
  void moveRandom();
  void moveTowardHero();
  void moveAwayFromHero();
  void moveTowardTarget(bool byCharacter, int32_t a, int32_t b);
  void stepBackward();
  void jumpBy(int32_t dx, int32_t dy);
  void turnRight();
  void turnLeft();
  void faceTowardPlayer();
  void faceAwayFromPlayer();
  void directionFromAngle(int32_t dx, int32_t dy);

 protected:
  // A straight step (2, 4, 6, 8) whose `canPass` the caller has already
  // asked from the present cell: nothing between changes the answer.
  void stepStraightKnowing(int32_t code, bool turn, bool passable);

 private:
  void stepStraight(int32_t code, bool turn);
  void stepDiagonal(int32_t code, bool turn);
  void finishStep(int32_t code, int32_t dx, int32_t dy, int32_t offsetRule);
  void stepTowardDifference(int64_t dx, int64_t dy);
};

// Sets the graphic name and the kind its name gives.
void setCharacterGraphic(Game_Character& character, const std::string& name);
// A character draws at most this many overlay graphics.
inline constexpr int32_t kOverlaySlots = 5;
// Sets overlay `number` (clamped to 1-5); empty names at the end are dropped.
void setOverlayGraphic(Game_Character& character, const std::string& name, int32_t number);
// The character has something to draw: a name or a tile.
bool hasGraphic(const Game_Character& character);
// The hero calls this for each step it takes; other characters ignore it.
void noteStepTaken(Game_Character& character, int32_t stepDirection);
