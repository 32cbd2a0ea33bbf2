#pragma once
// Loading the map's images into the graphic registry. Names come from
// tilesets, scripts and saves, so a name that would leave the game folder
// (absolute, or with "..") loads nothing and is reported as a missing image.

#include <cstdint>
#include <string>

// LoadGraphic with the game-folder check first; false when nothing was
// loaded (the failure is reported). The empty name loads nothing.
bool loadGameGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name);
