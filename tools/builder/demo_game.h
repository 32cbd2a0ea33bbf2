#pragma once
// A small game made by code: "Game.dat", a few common events, one map and
// a tileset, laid out in a game folder as the player reads them.

#include <string>
#include <vector>

#include "data/common_events.h"
#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "data/tile_sets.h"

// The map's file name, relative to the data folder.
inline constexpr char kDemoMapFile[] = "MapData/Map001.mps";

struct DemoGame {
  GameBasicData basicData;
  std::vector<CommonEvent> commonEvents;
  MapData map;
  std::vector<TileSet> tileSets;
};

DemoGame makeDemoGame();

// Writes `bytes` to `path`, creating its folders. False on any failure.
bool writeGameFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes 0xAARRGGBB pixels, rows packed, as a PNG file at `path`,
// creating its folders. False on any failure.
bool writePngFile(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

// Writes the demo game under `gameFolder` + "Data/". With `scrambled` the
// data files are written scrambled. False (with `error` set) on failure.
bool writeDemoGame(const std::string& gameFolder, bool scrambled, std::string* error);
