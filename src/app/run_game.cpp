#include "app/run_game.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"

// For now the player opens its window at the default screen size and keeps
// a steady 60 frames a second until the window is closed; start-up proper
// (game data, settings, the title pass) replaces this body.
int runGame(int, char**) {
  kitSetScreenMode(640, 480, 32, 60);
  kitSetWindowTitle("Game");
  if (kitInit() != 0) {
    kitShowMessageBox("Game", "The window could not be opened.", KitMessageBoxKind::Error);
    return 1;
  }
  constexpr int64_t frameUs = 16667;
  int64_t nextFrame = kitGetUs();
  while (kitProcessMessages() == 0) {
    nextFrame += frameUs;
    int64_t now = kitGetUs();
    if (nextFrame > now) kitWaitMs(static_cast<int>((nextFrame - now) / 1000));
    else if (now - nextFrame > 4 * frameUs) nextFrame = now;  // do not race to catch up after a stall
  }
  kitEnd();
  return 0;
}
