#pragma once
// Map files from a MapData record.

#include <cstdint>
#include <vector>

#include "builder/byte_writer.h"
#include "builder/data_file_options.h"
#include "data/map_data.h"

struct MapFileOptions : DataFileOptions {
  uint8_t version = 'f';
  // False writes the -1 that stands for "no tile data" (all cells empty).
  bool storeTiles = true;
};

// The header's width, height and event count are taken from the record's
// layers and events; every event is written with all of its pages.
std::vector<uint8_t> buildMapFile(const MapData& map, const MapFileOptions& options = {});

// The event and page records on their own, for hand-made variations.
void writeMapEvent(ByteWriter& out, const MapEventData& event);
void writeEventPage(ByteWriter& out, const EventPage& page);
