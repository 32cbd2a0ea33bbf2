#pragma once
// A map record for map files written by tests: W x H empty tiles and one
// event per id, each named "event" + id and standing on cell (1, 1).

#include <string>
#include <vector>

#include "data/map_data.h"

inline MapData mapWithEvents(int32_t w, int32_t h, const std::vector<int32_t>& ids) {
  MapData map;
  map.header.width = w;
  map.header.height = h;
  map.header.eventCount = static_cast<int32_t>(ids.size());
  resetLayers(map);
  for (int32_t id : ids) {
    MapEventData event;
    event.id = id;
    event.name = "event" + std::to_string(id);
    event.x = 1;
    event.y = 1;
    map.events.push_back(event);
  }
  return map;
}
