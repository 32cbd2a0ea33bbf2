/*
 * Writes and reads the hero's save record: the hero's character, the followers, two flag bytes,
 * the route history and, from version 138, the pixel history as X, Y pairs. readPlayer takes the
 * fields back in the same order that writePlayer puts them.
 */
#include <algorithm>

#include "world/save_count_check.h"
#include "world/game_player.h"
#include "world/world_save_records.h"

void writePlayer(const Game_Player& hero) {
  writeCharacter(hero);
  saveWriteInt32(static_cast<int32_t>(hero.followers.size()));
  for (const Game_Character& follower : hero.followers) writeCharacter(follower);
  saveWriteByte(hero.followersInUnison);
  saveWriteByte(hero.stepRecorded);
  writeSavedInt32List(hero.routeHistory);
  if (saveBuffer.version < 138) return;
  const size_t pairs = hero.pixelHistoryX.size();
  saveWriteInt32(static_cast<int32_t>(pairs));
  for (size_t i = 0; i < pairs; ++i) {
    saveWriteInt32(hero.pixelHistoryX[i]);
    // A missing Y is written as 0, so the number of pairs follows the X list.
    saveWriteInt32(i < hero.pixelHistoryY.size() ? hero.pixelHistoryY[i] : 0);
  }
}

bool readPlayer(Game_Player& hero) {
  const int16_t v = saveBuffer.version;
  if (!readCharacter(hero)) return false;
  int32_t count = 0;
  if (!saveReadInt32(count) || !saveCountFits(count, minCharacterBytes(v))) return false;
  // Drawing, the route history and the scripts all count on five followers.
  hero.followers.resize(kFollowerCount);
  Game_Character scratch;
  for (int32_t i = 0; i < count; ++i) {
    // Saved followers beyond kFollowerCount are read into a scratch character and dropped, which
    // keeps the buffer position right.
    Game_Character& into = i < kFollowerCount ? hero.followers[static_cast<size_t>(i)] : scratch;
    if (!readCharacter(into)) return false;
  }
  if (!saveReadByte(hero.followersInUnison) || !saveReadByte(hero.stepRecorded) ||
      !readSavedInt32List(hero.routeHistory))
    return false;
  if (v >= 138) {
    int32_t pairs = 0;
    // Each pair is 8 bytes, so 100 pairs need 800 unread bytes.
    if (!saveReadInt32(pairs) || !saveCountFits(pairs, 8)) return false;
    hero.pixelHistoryX.resize(static_cast<size_t>(pairs));
    hero.pixelHistoryY.resize(static_cast<size_t>(pairs));
    for (size_t i = 0; i < static_cast<size_t>(pairs); ++i)
      if (!saveReadInt32(hero.pixelHistoryX[i]) || !saveReadInt32(hero.pixelHistoryY[i])) return false;
  }
  return true;
}
