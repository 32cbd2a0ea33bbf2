#pragma once
// Loading the map's images into the graphic registry. Names come from
// tilesets, scripts and saves, so a name that would leave the game folder
// (absolute, or with "..") loads nothing and is reported as a missing image.

#include <cstdint>
#include <string>
#include <vector>

// LoadGraphic with the game-folder check first; false when nothing was
// loaded (the failure is reported). The empty name loads nothing.
bool loadGameGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name);

// The registry index of a loaded name, -1 when it is not registered.
int32_t registryIndexOf(const std::string& name);

// The handles of a registry entry (the whole image, then its cells), or
// null for an index the registry does not hold.
const std::vector<int32_t>* registryCells(int32_t index);
