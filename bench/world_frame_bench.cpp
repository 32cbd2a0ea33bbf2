// One frame of the map world with 300 events walking at random on a
// 100 x 100 map: the map update (every event's motion, movement and
// triggers) and the hero's update with its followers. Reports microseconds
// per frame (the Time column). Everything the walk reads is set up here, so
// whatever ran before (a script left running stops every walker) cannot
// change the figure; a run where the walkers stand still is an error.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/screen_geometry.h"
#include "data/map_data.h"
#include "interpreter/event_interpreter.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

constexpr int kMapSize = 100;
constexpr int kEvents = 300;

// The state a new game starts with: no script running, no message open,
// no transition; events walk only while the main script is idle.
void resetWorldState() {
  screenState = ScreenState();
  systemState = SystemState();
  variableStore = VariableStore();
  variableStore.linkedSystemState = &systemState;
  mainInterpreter = EventInterpreter();
}

void buildWalkingMap() {
  resetWorldState();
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
  std::vector<std::pair<int32_t, int32_t>> start;
  for (const Game_Event& event : mapState.events) start.emplace_back(event.x, event.y);
  for (auto _ : state) {
    mapState.updateMap();
    player.updatePlayer(0, 1);
    player.updatePlayer(1, 0);
  }
  int moved = 0;
  for (size_t i = 0; i < mapState.events.size(); ++i)
    if (std::pair{mapState.events[i].x, mapState.events[i].y} != start[i]) ++moved;
  state.counters["walkers_moved"] = moved;
  // Over a few hundred frames nearly every walker leaves its cell; far
  // fewer means the walk was blocked and the time is not a walking frame's.
  if (state.iterations() >= 200 && moved < kEvents / 2)
    state.SkipWithError(("only " + std::to_string(moved) + " of the walkers moved").c_str());
  mapState = MapState();
  player = Game_Player();
}

BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
