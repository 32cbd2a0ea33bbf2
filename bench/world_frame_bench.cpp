// One frame of the map world with 300 events walking at random on a
// 100 x 100 map: the map update (every event's motion, movement and
// triggers) and the hero's update with its followers. Reports microseconds
// per frame (the Time column).

#include <benchmark/benchmark.h>

#include <string>

#include "core/random.h"
#include "core/screen_geometry.h"
#include "data/map_data.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

constexpr int kMapSize = 100;
constexpr int kEvents = 300;

void buildWalkingMap() {
  mapState = MapState();
  player = Game_Player();
  MapData& map = mapState.mapData;
  map.header.width = map.header.height = kMapSize;
  resetLayers(map);
  for (auto& column : map.layers[0])
    for (int32_t& cell : column) cell = 0;
  mapState.tileAttributes.assign(64, 0);
  mapState.tileTags.assign(64, 0);
  mapState.mapId = 0;
  for (int i = 0; i < kEvents; ++i) {
    MapEventData definition;
    definition.id = i;
    definition.name = "walker" + std::to_string(i);
    definition.x = (i * 7) % kMapSize;
    definition.y = (i * 13) % kMapSize;
    EventPage page;
    page.graphicName = "walker.png";
    page.moveSettings.bytes = {2, 2, 4, 0, 0, 0};  // random moves, speed 4, no rest
    definition.pages = {page};
    map.events.push_back(definition);
  }
  mapState.events.reserve(kEvents);
  for (const MapEventData& definition : map.events) mapState.events.emplace_back(0, definition);
  player.setCharacterPosition(kMapSize, kMapSize, 1);
  player.gatherFollowers();
}

void BM_WorldFrame(benchmark::State& state) {
  tileSize = 32;
  frameUnit = 1;
  nextRandom(2, 4321);
  buildWalkingMap();
  for (auto _ : state) {
    mapState.updateMap();
    player.updatePlayer(0, 1);
    player.updatePlayer(1, 0);
  }
  mapState = MapState();
  player = Game_Player();
}

BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
