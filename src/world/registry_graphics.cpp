/*
 * Wraps the graphic registry: loadRegistryGraphic registers a name and returns its index by name
 * lookup. The readers bound-check both index and element, so out-of-range reads give 0, -1, false
 * or null.
 */
#include "world/registry_graphics.h"

#include "media/graphic_registry.h"
#include "platform/graph.h"

int32_t loadRegistryGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name) {
  if (name.empty()) return -1;
  // The map's names come from tilesets, scripts and saves; one that would
  // leave the game folder is no image the game has, and says so.
  if (!graphicNameInsideGameFolder(name)) {
    reportMissingGraphic(name);
    return -1;
  }
  if (!LoadGraphic(a, b, splitMode, name)) return -1;
  // The entry index is looked up by name after a successful load.
  return registryIndexOf(name);
}

int32_t registryElementCount(int32_t index) {
  const auto& entries = graphicRegistry.cellHandles;
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return 0;
  return static_cast<int32_t>(entries[static_cast<size_t>(index)].size());
}

int32_t registryElement(int32_t index, int32_t element) {
  if (element < 0 || element >= registryElementCount(index)) return -1;
  return graphicRegistry.cellHandles[static_cast<size_t>(index)][static_cast<size_t>(element)];
}

bool registryImageSize(int32_t index, int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  const int32_t whole = registryElement(index, 0);
  // Element 0 is the whole image; a nonzero result from kitGetGraphSize counts as failure and
  // leaves width and height untouched.
  if (whole == -1 || kitGetGraphSize(whole, &w, &h) != 0) return false;
  width = w;
  height = h;
  return true;
}

int32_t registryIndexOf(const std::string& name) {
  const auto found = graphicRegistry.indexByName.find(name);
  return found == graphicRegistry.indexByName.end() ? -1 : found->second;
}

const std::vector<int32_t>* registryCells(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= graphicRegistry.cellHandles.size()) return nullptr;
  return &graphicRegistry.cellHandles[static_cast<size_t>(index)];
}
