// One frame of the map world with events walking at random: the map update
// (every event's motion, movement and triggers) and the hero's update with
// its followers. 300 events walk on a 100 x 100 map and 3,000 on a
// 316 x 316 one (the same crowding), spread evenly at the start; a frame
// should cost about ten times as much with ten times the events. Reports
// microseconds per frame (the Time column) beside a memcpy of the event
// records ("memcpy_us", "x_memcpy"); the Scan runs make the step test read
// every event, as it did before the events were filed by cell; the Hundred
// runs walk exactly 100 frames, to count their instructions. Everything
// the walk reads is set up here, so whatever ran before (a script left
// running stops every walker) cannot change the figure; a run where the
// walkers stand still is an error.

#include <benchmark/benchmark.h>

#include <cmath>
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
#include "memcpy_reference.h"
#include "world/character_steps.h"
#include "world/game_player.h"
#include "world/map_state.h"

namespace {

// The map's side in tiles for a number of events: 300 on 100 x 100.
int mapSideFor(int events) { return static_cast<int>(std::lround(100.0 * std::sqrt(events / 300.0))); }

// The state a new game starts with: no script running, no message open,
// no transition; events walk only while the main script is idle.
void resetWorldState() {
  screenState = ScreenState();
  systemState = SystemState();
  variableStore = VariableStore();
  variableStore.linkedSystemState = &systemState;
  mainInterpreter = EventInterpreter();
}

void buildWalkingMap(int events) {
  resetWorldState();
  const int side = mapSideFor(events);
  const int64_t cells = int64_t{side} * side;
  mapState = MapState();
  player = Game_Player();
  MapData& map = mapState.mapData;
  map.header.width = map.header.height = side;
  resetLayers(map);
  for (auto& column : map.layers[0])
    for (int32_t& cell : column) cell = 0;
  mapState.tileAttributes.assign(64, 0);
  mapState.tileTags.assign(64, 0);
  mapState.mapId = 0;
  for (int i = 0; i < events; ++i) {
    MapEventData definition;
    definition.id = i;
    definition.name = "walker" + std::to_string(i);
    const int64_t cell = i * cells / events;
    definition.x = static_cast<int32_t>(cell % side);
    definition.y = static_cast<int32_t>(cell / side);
    EventPage page;
    page.graphicName = "walker.png";
    page.moveSettings.bytes = {2, 2, 4, 0, 0, 0};  // random moves, speed 4, no rest
    definition.pages = {page};
    map.events.push_back(definition);
  }
  mapState.events.reserve(static_cast<size_t>(events));
  for (const MapEventData& definition : map.events) mapState.events.emplace_back(0, definition);
  player.setCharacterPosition(side, side, 1);
  player.gatherFollowers();
}

void runWorldFrames(benchmark::State& state, bool scanAllEvents) {
  const auto events = static_cast<int>(state.range(0));
  tileSize = 32;
  frameUnit = 1;
  nextRandom(2, 4321);
  buildWalkingMap(events);
  stepTestScansAllEvents = scanAllEvents;
  std::vector<std::pair<int32_t, int32_t>> start;
  for (const Game_Event& event : mapState.events) start.emplace_back(event.x, event.y);
  const LoopClock clock;
  for (auto _ : state) {
    mapState.updateMap();
    player.updatePlayer(0, 1);
    player.updatePlayer(1, 0);
  }
  reportBesideMemcpy(state, clock, mapState.events.size() * sizeof(Game_Event));
  state.counters["memcpy_us"] = state.counters["memcpy_ms"] * 1e3;
  state.counters.erase("memcpy_ms");
  stepTestScansAllEvents = false;
  int moved = 0;
  for (size_t i = 0; i < mapState.events.size(); ++i)
    if (std::pair<int32_t, int32_t>{mapState.events[i].x, mapState.events[i].y} != start[i]) ++moved;
  state.counters["walkers_moved"] = moved;
  // Over a few hundred frames nearly every walker leaves its cell; far
  // fewer means the walk was blocked and the time is not a walking frame's.
  if (state.iterations() >= 200 && moved < events * 3 / 4)
    state.SkipWithError(("only " + std::to_string(moved) + " of the walkers moved").c_str());
  mapState = MapState();
  player = Game_Player();
}

void BM_WorldFrame(benchmark::State& state) { runWorldFrames(state, false); }
void BM_WorldFrameScan(benchmark::State& state) { runWorldFrames(state, true); }

BENCHMARK(BM_WorldFrame)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldFrameScan)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
// The same walk for exactly 100 frames, for counting a frame's instructions
// (callgrind gives the same count run after run; the timed rows' frame
// count follows the clock).
BENCHMARK(BM_WorldFrame)
    ->Name("BM_WorldFrameHundred")
    ->Arg(300)
    ->Arg(3000)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
