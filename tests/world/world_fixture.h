#pragma once
// Maps made by code for the world tests: a grid of letters per layer (one
// letter per tile, each letter its own chip), an attribute per letter,
// events from a short description, the random generator seeded and the
// settings of a 640 x 480 game with 32-pixel tiles.

#include <map>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/screen_geometry.h"
#include "data/game_basic_data.h"
#include "interpreter/script_harness.h"
#include "state/input_state.h"
#include "state/system_state.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_links.h"
#include "world/world_settings.h"

// One map event as the tests describe it.
struct EventSpec {
  int32_t id = 0;
  int32_t x = 0;  // tiles
  int32_t y = 0;
  int32_t trigger = 0;
  std::string graphic = "ev.png";
  uint8_t options = 0;  // page option bits
  CommandList commands{};
  uint8_t moveType = 0;
  std::vector<MoveCommand> route{};
  uint8_t routeFlags = 0;
  std::vector<uint8_t> extension{0, 0, 0};
};

inline EventPage pageOf(const EventSpec& spec) {
  EventPage page;
  page.graphicName = spec.graphic;
  page.trigger = static_cast<uint8_t>(spec.trigger);
  page.moveSettings.bytes = {spec.moveType, 2, 3, 0, spec.options, spec.routeFlags};
  page.moveSettings.commands = spec.route;
  page.commands = spec.commands.empty() ? CommandList{} : spec.commands;
  page.rangeExtension = spec.extension;
  return page;
}

inline MoveCommand move(uint8_t code, std::vector<int32_t> args = {}) { return MoveCommand{code, std::move(args), ""}; }

class WorldTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedBasic_ = gameBasicData;
    savedSystem_ = systemState;
    gameBasicData = GameBasicData();
    systemState = SystemState();
    variableStore.linkedSystemState = &systemState;
    tileSize = 32;
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    resetAnimationIntervals();
    nextRandom(2, 12345);
    inputState = InputState();
    installWorldLinks();
    mapState = MapState();
    player = Game_Player();
  }

  void TearDown() override {
    mapState = MapState();
    player = Game_Player();
    gameBasicData = savedBasic_;
    systemState = savedSystem_;
    resetAnimationIntervals();
    InterpreterTest::TearDown();
  }

  // Rows of letters, top row first, for layer 0; '.' is a free floor chip.
  // Letters get their attribute bits from `attributes`.
  void makeMap(const std::vector<std::string>& rows, const std::map<char, int32_t>& attributes = {},
               bool loopX = false, bool loopY = false) {
    MapData& map = mapState.mapData;
    map = MapData();
    map.header.height = static_cast<int32_t>(rows.size());
    map.header.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    resetLayers(map);
    mapState.tileAttributes.assign(32 + 128, 0);
    mapState.tileTags.assign(32 + 128, 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) map.layers[0][x][y] = static_cast<unsigned char>(rows[y][x]);
    for (auto [letter, bits] : attributes) mapState.tileAttributes[32 + static_cast<unsigned char>(letter)] = bits;
    mapState.loopX = loopX ? 1 : 0;
    mapState.loopY = loopY ? 1 : 0;
    mapState.mapId = 0;
  }

  // A letter on an upper layer at tile (x, y).
  void putTile(int layer, int x, int y, char letter) {
    mapState.mapData.layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] =
        static_cast<unsigned char>(letter);
  }

  Game_Event& addEvent(const EventSpec& spec, std::vector<EventPage> extraPages = {}) {
    MapEventData definition;
    definition.id = spec.id;
    definition.name = "event" + std::to_string(spec.id);
    definition.x = spec.x;
    definition.y = spec.y;
    definition.pages = {pageOf(spec)};
    for (EventPage& page : extraPages) definition.pages.push_back(std::move(page));
    mapState.mapData.events.push_back(definition);
    return mapState.events.emplace_back(mapState.mapId, definition);
  }

  // The hero on half-tile cell (x, y), at rest, with its followers on it.
  void placeHero(int32_t x, int32_t y) {
    player.setCharacterPosition(x, y, 1);
    player.gatherFollowers();
  }

  // One frame as the frame body runs it for current games.
  void frame() {
    mapState.updateMap();
    player.updatePlayer(0, 1);
    runInterpreter(mainInterpreter);
    player.updatePlayer(1, 0);
  }

 private:
  GameBasicData savedBasic_;
  SystemState savedSystem_;
};
