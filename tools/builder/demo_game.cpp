/*
 * Builds a small game in memory and writes it to a game folder in the layout the player reads.
 * makeDemoGame fills the basic settings, four common events, one map with a sign event and one
 * tileset. writeDemoGame passes the same scrambled flag to each file writer, writes the data
 * files, and then the tileset images, character sheets, window skins and sounds. writeGameFile and
 * writePngFile are shared helpers that the other builders also use.
 */
#include "builder/demo_game.h"

#include "builder/common_event_writer.h"
#include "builder/demo_greeting.h"
#include "builder/demo_sounds.h"
#include "builder/event_writer.h"
#include "builder/game_dat_writer.h"
#include "builder/map_writer.h"
#include "builder/demo_characters.h"
#include "builder/demo_command_codes.h"
#include "builder/demo_tiles.h"
#include "builder/tile_set_writer.h"
#include "platform/files.h"
#include "platform/image_codec.h"

namespace {

using demoCommand::kComment;
using demoCommand::kDebugText;
using demoCommand::kMessage;

// Appends the terminating command, a code-0 command whose first int argument is set to
// kEndOfListCode. The command lists built in this file end this way.
CommandList endedList(CommandList commands) {
  commands.push_back(makeCommand(0));
  commands.back().intArgs[0] = kEndOfListCode;
  return commands;
}

}  // namespace

DemoGame makeDemoGame() {
  DemoGame game;
  GameBasicData& basic = game.basicData;
  basic.stringSettings[gameSetting::gameTitle] = "Demo Game";
  basic.stringSettings[gameSetting::fontNames] = "IPAGothic";
  basic.stringSettings[gameSetting::heroGraphic] = "CharaChip/hero.png";
  // The demo's own texts are English, so the player's texts must be too,
  // whatever the system's language.
  basic.byteSettings[gameSetting::languageSetting] = 1;

  CommonEvent hello;
  hello.name = "Hello";
  hello.commands = endedList({makeCommand(kComment, {}, 0, {"Greets the player"}),
                              makeCommand(kMessage, {}, 0, {"Hello from the demo game!"})});
  CommonEvent counter;
  counter.name = "Debug note";
  counter.commands = endedList({makeCommand(kDebugText, {}, 0, {"demo common event 1 ran"})});
  counter.parameterNames[0] = "count";
  counter.returnSelfVariable = -1;
  // The common events end up in this order: Hello, Debug note, Music, then Greeting.
  game.commonEvents = {hello, counter, makeDemoMusicEvent()};
  game.commonEvents.push_back(makeDemoGreeting());
  resizeCommonEvents(static_cast<int>(game.commonEvents.size()), game.commonEvents);

  MapData& map = game.map;
  map.header.name = "Demo field";
  map.header.tileSetNumber = 0;
  resetLayers(map);
  // Grass with a road across and down, some flowers and stones, and a pond.
  for (size_t x = 0; x < map.layers[0].size(); ++x)
    for (size_t y = 0; y < map.layers[0][x].size(); ++y) {
      // Layer 0 gets a road along column x = 8 and row y = 7, and grass elsewhere. Layer 1 gets a
      // flower wherever (7x + 3y) % 17 == 0 off the road, such as (0, 0) and (2, 1), where 14 + 3
      // = 17.
      map.layers[0][x][y] = (x == 8 || y == 7) ? kDemoRoadChip : kDemoGrassChip;
      if ((x * 7 + y * 3) % 17 == 0 && x != 8 && y != 7) map.layers[1][x][y] = kDemoFlowerChip;
    }
  map.layers[1][3][2] = kDemoStoneChip;
  map.layers[1][12][10] = kDemoStoneChip;
  // The pond covers x 14 to 17 and y 2 to 4 on layer 0. It is drawn after the grass, so it
  // overwrites that grass.
  for (size_t x = 14; x < 18; ++x)
    for (size_t y = 2; y < 5; ++y) map.layers[0][x][y] = kDemoPondTile;
  MapEventData sign;
  sign.id = 0;
  sign.name = "Sign";
  sign.x = 5;
  sign.y = 5;
  // This path is the same as kDemoSignImage, and the hero graphic set above is the same as
  // kDemoHeroImage. writeDemoCharacters writes both images.
  sign.pages[0].graphicName = "CharaChip/sign.png";
  sign.pages[0].commands = endedList({makeCommand(kMessage, {}, 0, {"A sign by the road."})});
  map.events = {sign};

  TileSet tiles;
  tiles.name = "Demo tiles";
  tiles.imageNames[0] = kDemoBaseImage;
  tiles.imageNames[1] = kDemoPondImage;
  game.tileSets = {tiles};
  return game;
}

// Creates the folders up to the last slash before writing. A path with no slash is written as
// given.
bool writeGameFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !kitCreateFolders(path.substr(0, slash + 1))) return false;
  return kitWriteFileSafely(path, bytes);
}

bool writePngFile(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> bytes;
  // The whole PNG is encoded in memory first, so a failed encode writes nothing.
  return kitEncodePng(pixels.data(), width, height, width, true, 6, bytes) && writeGameFile(path, bytes);
}

// Each step returns at its first failure with error set, leaving earlier files written.
// writeDemoSounds receives gameFolder rather than the data path because it appends "Data/" itself.
bool writeDemoGame(const std::string& gameFolder, bool scrambled, std::string* error) {
  std::string folder = gameFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string data = folder + "Data/";
  DemoGame game = makeDemoGame();

  GameDatOptions gameOptions;
  gameOptions.scrambled = scrambled;
  CommonEventFileOptions commonOptions;
  commonOptions.scrambled = scrambled;
  MapFileOptions mapOptions;
  mapOptions.scrambled = scrambled;
  TileSetFileOptions tileOptions;
  tileOptions.scrambled = scrambled;

  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {data + "BasicData/Game.dat", buildGameDat(game.basicData, gameOptions)},
      {data + "BasicData/CommonEvent.dat", buildCommonEventFile(game.commonEvents, commonOptions)},
      {data + "BasicData/TileSetData.dat", buildTileSetFile(game.tileSets, tileOptions)},
      {data + kDemoMapFile, buildMapFile(game.map, mapOptions)},
  };
  for (const auto& [path, bytes] : files) {
    if (!writeGameFile(path, bytes)) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  if (!writeDemoTiles(data)) {
    if (error) *error = "cannot write the tileset images";
    return false;
  }
  if (!writeDemoCharacters(data)) {
    if (error) *error = "cannot write the character sheets";
    return false;
  }
  if (!writeDemoWindowSkins(data)) {
    if (error) *error = "cannot write the window skins";
    return false;
  }
  return writeDemoSounds(gameFolder, error);
}
