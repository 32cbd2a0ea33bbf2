#include "state/screen_state.h"

#include <cstring>

#include "data/game_basic_data.h"

ScreenState screenState;

int32_t gameDataVersion() {
  // Read through the list size, so that a state built before "Game.dat"
  // was read sees version 0.
  if (gameBasicData.shortSettings.size() <= static_cast<size_t>(gameSetting::dataVersion)) return 0;
  return gameBasicData.dataVersion();
}

ScreenState::ScreenState() {
  // The font-size rule asks for the platform id of a current system.
  osVersion.recordSize = sizeof(OsVersionInfo);
  osVersion.majorVersion = 10;
  osVersion.minorVersion = 0;
  osVersion.buildNumber = 0;
  osVersion.platformId = 2;
  const bool oldText = gameDataVersion() <= 202;
  oldTextMode = oldText ? 1 : 0;
  oldTextValue = oldText ? -1 : 0;
}
