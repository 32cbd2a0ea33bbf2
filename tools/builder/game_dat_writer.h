#pragma once
// "Game.dat" from a GameBasicData record. String setting 2 (the spread
// text) is stored both as a string and spread over the file through the
// two offset tables, as the reader rebuilds it from the tables.

#include <cstdint>
#include <vector>

#include "builder/data_file_options.h"
#include "data/game_basic_data.h"

struct GameDatOptions : DataFileOptions {
  uint8_t endMarker = 0xC2;
};

std::vector<uint8_t> buildGameDat(const GameBasicData& data, const GameDatOptions& options = {});
