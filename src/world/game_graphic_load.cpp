/*
 * Wraps LoadGraphic with a name check: an empty name fails silently, a path leaving the game
 * folder is reported missing, and success also needs a registry entry.
 */
#include "world/game_graphic_load.h"
#include "world/registry_graphics.h"

#include "core/globals.h"
#include "core/path_helpers.h"
#include "media/graphic_registry.h"

bool loadGameGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name) {
  if (name.empty()) return false;
  if (!isSafeGamePath(name) || !staysInsideGameFolder(dataPath + name)) {
    reportMissingGraphic(name);
    return false;
  }
  return LoadGraphic(a, b, splitMode, name) && registryIndexOf(name) >= 0;
}
