#pragma once
// The hero and the five followers: input movement, the camera, the
// hero's triggers and the route history the followers walk.

#include <cstdint>
#include <vector>

#include "world/game_character.h"

// The hero leads a train of this many followers.
inline constexpr int kFollowerCount = 5;

struct Game_Player : Game_Character {
  uint8_t movedThisCall = 0;
  uint8_t followersInUnison = 0;
  int32_t unisonStep = 0;
  std::vector<Game_Character> followers;

  Game_Player();
  void refresh() override;

  void updatePlayer(int32_t inputMode, int32_t motionMode);
  bool checkHeroCellTriggers(const bool (&mask)[5]);
  bool checkFacingCellTriggers(const bool (&mask)[5]);
  bool checkTouchAtCell(int32_t cellX, int32_t cellY, int32_t stepDirection);
  void recordHeroStep(int32_t stepDirection);
  void gatherFollowers();
  void updateFollowers();

 private:
  bool idleForInput() const;
  void inputStep();
  void wrapOnLoopingMap();
};

extern Game_Player player;

// The frame body's call on the global hero.
void updatePlayer(int32_t inputMode, int32_t motionMode);

// The display origin follows the hero's move from (p0x, p0y), unless the
// view is locked.
void followHeroWithCamera(const Game_Character& hero, int32_t p0x, int32_t p0y);
// Follower spacing (system variable 37, at least 1).
int32_t followerSpacing();
