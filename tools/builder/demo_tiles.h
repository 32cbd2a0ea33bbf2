#pragma once
// The demo's tileset images: a base image of grass, road, flowers and
// stones, and an animated pond autotile, drawn by code.

#include <cstdint>
#include <string>

// The tile size the demo's images are drawn for (its Game.dat leaves the
// setting at the player's default).
inline constexpr int kDemoTileSize = 32;

// Base chips of the demo tileset.
inline constexpr int32_t kDemoGrassChip = 0;
inline constexpr int32_t kDemoRoadChip = 1;
inline constexpr int32_t kDemoFlowerChip = 2;
inline constexpr int32_t kDemoStoneChip = 3;
// The pond: autotile 2 with every quarter from pattern row 0.
inline constexpr int32_t kDemoPondTile = 200000;

inline constexpr char kDemoBaseImage[] = "MapChip/demo.png";
inline constexpr char kDemoPondImage[] = "MapChip/pond.png";

// Writes both images under `dataFolder`. False on any failure.
bool writeDemoTiles(const std::string& dataFolder);
