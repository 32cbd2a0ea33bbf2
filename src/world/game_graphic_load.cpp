#include "world/game_graphic_load.h"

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

int32_t registryIndexOf(const std::string& name) {
  const auto found = graphicRegistry.indexByName.find(name);
  return found == graphicRegistry.indexByName.end() ? -1 : found->second;
}

const std::vector<int32_t>* registryCells(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= graphicRegistry.cellHandles.size()) return nullptr;
  return &graphicRegistry.cellHandles[static_cast<size_t>(index)];
}
