#include "builder/fuzz_seeds.h"

#include <functional>
#include <map>

#include "app/game_ini.h"
#include "builder/archive_writer.h"
#include "builder/byte_writer.h"
#include "builder/common_event_writer.h"
#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "builder/event_writer.h"
#include "builder/fuzz_command_bytes.h"
#include "builder/game_dat_writer.h"
#include "builder/map_writer.h"
#include "builder/tile_set_writer.h"
#include "data/database_text_files.h"
#include "data/scrambler.h"
#include "platform/image_codec.h"
#include "state/save_file.h"

namespace {

// A command list touching the shapes the readers know: strings, a move
// route, indents and the end of the list.
CommandList seedCommands() {
  EventCommand moving = makeCommand(201, {1, 2}, 1, {"walk"});
  MoveRoute route;
  route.commands = {MoveCommand{1, {2}, "t"}, MoveCommand{4, {}, ""}};
  moving.moveRoute.push_back(route);
  return {makeCommand(101, {}, 0, {"テキスト"}), makeCommand(111, {3, 0, 7}, 0, {}), moving,
          makeCommand(kEndOfListCode)};
}

std::vector<FuzzSeed> gameDatSeeds() {
  GameBasicData data = makeDemoGame().basicData;
  data.stringSettings[gameSetting::spreadText] = "spread";
  GameDatOptions scrambled;
  scrambled.scrambled = true;
  GameDatOptions codePage;
  codePage.utf8 = false;
  return {{"plain", buildGameDat(data)}, {"scrambled", buildGameDat(data, scrambled)},
          {"code_page", buildGameDat(data, codePage)}};
}

std::vector<FuzzSeed> databaseSeeds() {
  const Database database = makeFuzzDatabase();
  DatabaseFileOptions scrambled;
  scrambled.scrambled = true;
  DatabaseFileOptions shortLayout;
  shortLayout.version = 0xC0;
  shortLayout.shortTypeRecords = true;
  return {{"dat", buildDatabaseDat(database)},
          {"dat_scrambled", buildDatabaseDat(database, scrambled)},
          {"dat_short", buildDatabaseDat(database, shortLayout)},
          {"project", buildDatabaseProject(database)},
          {"project_short", buildDatabaseProject(database, shortLayout)}};
}

std::vector<FuzzSeed> commonEventSeeds() {
  std::vector<CommonEvent> events = makeDemoGame().commonEvents;
  events[0].commands = seedCommands();
  events[0].extraBytes = {1, 2};
  events[0].choiceTexts[1] = {"a", "b"};
  events[0].choiceValues[1] = {1, 2};
  events[1].noteText = "note";
  CommonEventFileOptions scrambled;
  scrambled.scrambled = true;
  CommonEventFileOptions fewBlocks;
  fewBlocks.blocks = 1;
  return {{"file", buildCommonEventFile(events)},
          {"file_scrambled", buildCommonEventFile(events, scrambled)},
          {"file_one_block", buildCommonEventFile(events, fewBlocks)},
          {"import", buildCommonImportFile(events)},
          {"import_code_page", buildCommonImportFile(events, false)}};
}

std::vector<FuzzSeed> mapSeeds() {
  MapData map = makeDemoGame().map;
  map.header.width = 4;
  map.header.height = 3;
  resetLayers(map);
  map.layers[1][2][1] = 5;
  map.events[0].pages[0].commands = seedCommands();
  map.events[0].pages[0].moveSettings.commands = {MoveCommand{2, {1}, "x"}};
  map.events[0].pages.push_back(map.events[0].pages[0]);
  MapFileOptions scrambled;
  scrambled.scrambled = true;
  MapFileOptions noTiles;
  noTiles.storeTiles = false;
  return {{"tiles", buildMapFile(map)}, {"scrambled", buildMapFile(map, scrambled)},
          {"no_tiles", buildMapFile(map, noTiles)}};
}

std::vector<FuzzSeed> tileSetSeeds() {
  std::vector<TileSet> tileSets = makeDemoGame().tileSets;
  tileSets[0].imageNames[3] = "x.png";
  tileSets.push_back(tileSets[0]);
  std::vector<FuzzSeed> seeds;
  for (int version = 1; version <= 4; ++version) {
    TileSetFileOptions options;
    options.version = version;
    options.scrambled = version == 4;
    seeds.push_back({"version" + std::to_string(version), buildTileSetFile(tileSets, options)});
  }
  return seeds;
}

std::vector<ArchiveInputFile> archiveMembers() {
  std::vector<uint8_t> text;
  for (int i = 0; i < 40; ++i) text.insert(text.end(), {'M', 'a', 'p', ' ', static_cast<uint8_t>('0' + i % 10)});
  return {
      {"Game.dat", text, ArchiveEncoding::Stored},
      {"Map/A.mps", text, ArchiveEncoding::Lz},
      {"Map/B.mps", text, ArchiveEncoding::Huffman},
      {"Map/Sub/C.txt", text, ArchiveEncoding::LzHuffman},
      {"Empty/", {}, ArchiveEncoding::Stored},
  };
}

std::vector<FuzzSeed> archiveSeeds() {
  ArchiveWriteOptions keyed;
  ArchiveWriteOptions plainTable;
  plainTable.noKey = true;
  plainTable.storeTable = true;
  ArchiveWriteOptions partial;
  partial.partialHuffmanKiB = 1;
  return {{"keyed", packArchive(archiveMembers(), keyed)},
          {"plain_table", packArchive(archiveMembers(), plainTable)},
          {"partial_huffman", packArchive(archiveMembers(), partial)}};
}

std::vector<FuzzSeed> keyFileSeeds() {
  ArchiveWriteOptions variant;
  variant.variant = 300;
  return {{"key_kova", makeKeyFile("key string", 0, 7)},
          {"key_long", makeKeyFile(std::string(127, 'k'), 7, 200)},
          {"archive_variant", packArchive(archiveMembers(), variant)}};
}

std::vector<FuzzSeed> saveSeeds() {
  const std::vector<std::string> savedTitles = gameBasicData.stringSettings;
  gameBasicData.stringSettings.resize(std::max<size_t>(gameBasicData.stringSettings.size(), kStringSettingCount));
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  SaveSnapshot snapshot;
  snapshot.database = makeFuzzDatabase();
  snapshot.systemState.bgmFile = "bgm/field.ogg";
  std::vector<uint8_t> scrambled = buildSaveFileBytes(snapshot, 12345);
  gameBasicData.stringSettings = savedTitles;
  if (scrambled.empty()) return {};
  // The plain copy lets mutations reach the sections instead of the
  // scrambling streams.
  std::vector<uint8_t> plain = scrambled;
  const uint8_t seeds[3] = {plain[0], plain[3], plain[9]};
  scrambleDataFile(plain, 20, plain.size(), 3, seeds, 0, nullptr, std::string());
  plain[0] = plain[3] = plain[9] = plain[2] = 0;
  return {{"scrambled", scrambled}, {"plain", plain}};
}

std::vector<uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<FuzzSeed> gameIniSeeds() {
  GameIniSettings settings;
  settings.proxy = "proxy.example";
  settings.proxyPort = "8080";
  return {{"written", textBytes(formatGameIni(settings, 1, 2, gameIniFormat))},
          {"loose", textBytes(" Start = 0\r\nFrameSkip=3\n\nProxy=\nWindowModeFlag=-1\n# note\nSEandBGM=9")}};
}

std::vector<FuzzSeed> csvSeeds() {
  Database database = makeFuzzDatabase();
  std::string csv;
  buildDatabaseCsv(database, csv, 0, 0, 3);
  return {{"written", textBytes(csv)},
          {"quoted", textBytes("name,n,t,\r\n\"a\"\"b\",5,\"line\nbreak\",\r\nc,-7,\"\x01\x03xy\",\r\n")}};
}

// A 2 x 2 picture with every channel and alpha in use.
std::vector<uint32_t> seedPixels() { return {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFAA5511}; }

std::vector<uint8_t> bmpSeed() {
  ByteWriter out;
  const int rowBytes = 8;  // 2 pixels of 3 bytes, padded to 4
  out.u8('B');
  out.u8('M');
  out.i32(54 + 2 * rowBytes);
  out.i32(0);
  out.i32(54);
  out.i32(40);
  out.i32(2);
  out.i32(2);
  out.i16(1);
  out.i16(24);
  out.i32(0);
  out.i32(2 * rowBytes);
  out.zeros(16);
  for (int row = 0; row < 2; ++row) {
    for (int b : {0x30, 0x20, 0x10, 0xFF, 0x00, 0x80}) out.u8(static_cast<uint8_t>(b + row));
    out.zeros(2);
  }
  return out.take();
}

// A little-endian TIFF: one strip of 2 x 2 RGB pixels, uncompressed.
std::vector<uint8_t> tiffSeed() {
  struct Tag {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t pixelOffset = 8;
  const uint32_t pixelBytes = 12;
  const uint32_t bitsOffset = pixelOffset + pixelBytes;
  const uint32_t ifdOffset = bitsOffset + 6;
  const std::vector<Tag> tags = {
      {256, 3, 1, 2},          {257, 3, 1, 2},  {258, 3, 3, bitsOffset}, {259, 3, 1, 1},
      {262, 3, 1, 2},          {273, 4, 1, pixelOffset}, {277, 3, 1, 3}, {278, 3, 1, 2},
      {279, 4, 1, pixelBytes}, {284, 3, 1, 1},
  };
  ByteWriter out;
  out.u8('I');
  out.u8('I');
  out.i16(42);
  out.i32(static_cast<int32_t>(ifdOffset));
  for (int i = 0; i < 12; ++i) out.u8(static_cast<uint8_t>(i * 20));
  for (int i = 0; i < 3; ++i) out.i16(8);
  out.i16(static_cast<int16_t>(tags.size()));
  for (const Tag& tag : tags) {
    out.i16(static_cast<int16_t>(tag.tag));
    out.i16(static_cast<int16_t>(tag.type));
    out.i32(static_cast<int32_t>(tag.count));
    out.i32(static_cast<int32_t>(tag.value));
  }
  out.i32(0);
  return out.take();
}

std::vector<FuzzSeed> imageSeeds() {
  const std::vector<uint32_t> pixels = seedPixels();
  std::vector<FuzzSeed> seeds;
  for (bool alpha : {true, false}) {
    std::vector<uint8_t> png;
    if (kitEncodePng(pixels.data(), 2, 2, 2, alpha, 6, png)) seeds.push_back({alpha ? "png_alpha" : "png", png});
  }
  std::vector<uint8_t> jpeg;
  if (kitEncodeJpeg(pixels.data(), 2, 2, 2, 90, true, jpeg)) seeds.push_back({"jpeg", jpeg});
  seeds.push_back({"bmp", bmpSeed()});
  seeds.push_back({"tiff", tiffSeed()});
  return seeds;
}


std::vector<FuzzSeed> archiveDiskSeeds() { return archiveSeeds(); }

std::vector<FuzzSeed> saveApplySeeds() {
  std::vector<FuzzSeed> seeds = saveSeeds();
  // A save with values in every store, so applying it reaches them all.
  const std::vector<std::string> savedTitles = gameBasicData.stringSettings;
  gameBasicData.stringSettings.resize(std::max<size_t>(gameBasicData.stringSettings.size(), kStringSettingCount));
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  SaveSnapshot snapshot;
  snapshot.database = makeFuzzDatabase();
  snapshot.variables.variableSets.assign(2, std::vector<int32_t>(20, 7));
  snapshot.variables.stringVariables.assign(5, "text");
  snapshot.variables.commonSelfInts.assign(2, std::vector<int32_t>(100, 3));
  snapshot.variables.commonSelfStrings.assign(2, std::vector<std::string>(5, "self"));
  snapshot.systemState.bgmFile = "bgm/field.ogg";
  std::vector<uint8_t> values = buildSaveFileBytes(snapshot, 777);
  gameBasicData.stringSettings = savedTitles;
  if (!values.empty()) seeds.push_back({"values", values});
  return seeds;
}

// The folder trees of the download target: records of an operation byte,
// a name (one length byte) and, for files, the bytes (two length bytes).
struct FolderTreeWriter {
  ByteWriter out;
  void entry(FuzzTreeOp op, const std::string& name, const std::vector<uint8_t>& bytes = {}) {
    out.u8(static_cast<uint8_t>(op));
    out.u8(static_cast<uint8_t>(name.size()));
    out.raw(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    if (op != FuzzTreeOp::file) return;
    out.i16(static_cast<int16_t>(bytes.size()));
    out.raw(bytes);
  }
};

std::vector<FuzzSeed> downloadApplySeeds() {
  const DemoGame demo = makeDemoGame();
  const std::vector<uint8_t> gameDat = buildGameDat(demo.basicData);
  const std::vector<uint8_t> map = buildMapFile(demo.map);
  const std::vector<uint8_t> events = buildCommonEventFile(demo.commonEvents);

  FolderTreeWriter nested;
  nested.entry(FuzzTreeOp::gameTree, "");
  nested.entry(FuzzTreeOp::folder, "BasicData");
  nested.entry(FuzzTreeOp::file, "Game.dat", {1, 2, 3});
  nested.entry(FuzzTreeOp::up, "");
  nested.entry(FuzzTreeOp::downloadTree, "");
  nested.entry(FuzzTreeOp::folder, "BasicData");
  nested.entry(FuzzTreeOp::file, "Game.dat", gameDat);
  nested.entry(FuzzTreeOp::file, "CommonEvent.dat", events);
  nested.entry(FuzzTreeOp::up, "");
  nested.entry(FuzzTreeOp::folder, "MapData");
  nested.entry(FuzzTreeOp::file, "Demo.mps", map);

  FolderTreeWriter awkward;
  awkward.entry(FuzzTreeOp::gameTree, "");
  awkward.entry(FuzzTreeOp::folder, "MapData");
  awkward.entry(FuzzTreeOp::folder, "Demo.mps");
  awkward.entry(FuzzTreeOp::downloadTree, "");
  awkward.entry(FuzzTreeOp::file, ".hidden", {9});
  awkward.entry(FuzzTreeOp::link, "out");
  awkward.entry(FuzzTreeOp::folder, "MapData");
  awkward.entry(FuzzTreeOp::file, "Demo.mps", map);
  awkward.entry(FuzzTreeOp::link, "Other.mps");
  return {{"nested", nested.out.take()}, {"awkward", awkward.out.take()}};
}

// Scripts that end within a few frames, touching the command families:
// values and loops, texts, calls with a return value, pictures, sounds,
// the databases and the values inside saves.
std::vector<FuzzSeed> eventCommandSeeds() {
  const auto var = [](int32_t n) { return 2'000'000 + n; };
  const auto text = [](int32_t n) { return 3'000'000 + n; };
  CommandList values = {
      makeCommand(121, {var(1), 5, 0, 0}),
      makeCommand(179, {20}),
      makeCommand(121, {var(2), var(1), 3, 0x2000 | 0x100}, 1),
      makeCommand(111, {1, var(2), 40, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(498, {}, 0),
      makeCommand(124, {var(3), 1 << 12, -1, 5}),
      makeCommand(180, {2}),
  };
  CommandList texts = {
      makeCommand(122, {text(1), 0, 0}, 0, {"abc\\v[1]"}),
      makeCommand(122, {text(2), 2 | 1 << 8, text(1)}),
      makeCommand(112, {1 | 1 << 4, text(1), 0}, 0, {"", "abc"}),
      makeCommand(401, {1}),
      makeCommand(122, {var(4), 0, 0}, 1, {"-42"}),
      makeCommand(499),
      makeCommand(106, {}, 0, {"log \\s[1]"}),
  };
  CommandList calls = {
      makeCommand(210, {500'001, 1 | 1 << 12 | 1 << 24, 9, var(5)}),
      makeCommand(150, {0, 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 100 * 65536 + 100 * 256 + 100}, 0, {"Picture/none.png"}),
      makeCommand(140, {0, 0}, 0, {"bgm/none.ogg"}),
      makeCommand(250, {0, 0, 0, 0, var(6)}),
      makeCommand(222, {var(1), 3, var(2)}),
      makeCommand(221, {var(7), 3, var(2)}),
  };
  CommandList called = {
      makeCommand(121, {1'600'000, 1'600'000 + 80, 1, 0x1000 | 0x100}),
      makeCommand(121, {var(8), 1'600'000, 0, 0}),
  };
  return {{"values", encodeFuzzCommands({values})},
          {"texts", encodeFuzzCommands({texts})},
          {"calls", encodeFuzzCommands({calls, called})}};
}

const std::map<std::string, std::function<std::vector<FuzzSeed>()>>& seedMakers() {
  static const std::map<std::string, std::function<std::vector<FuzzSeed>()>> makers = {
      {"game_dat", gameDatSeeds}, {"database", databaseSeeds}, {"common_events", commonEventSeeds},
      {"map", mapSeeds},          {"tile_sets", tileSetSeeds}, {"archive", archiveSeeds},
      {"key_file", keyFileSeeds}, {"save", saveSeeds},         {"game_ini", gameIniSeeds},
      {"csv", csvSeeds},          {"image", imageSeeds},   {"event_commands", eventCommandSeeds},
      {"save_apply", saveApplySeeds}, {"archive_disk", archiveDiskSeeds}, {"download_apply", downloadApplySeeds},
  };
  return makers;
}

}  // namespace

const std::vector<std::string>& fuzzTargetNames() {
  static const std::vector<std::string> names = {"game_dat", "database", "common_events", "map",
                                                 "tile_sets", "archive",  "key_file",      "save",
                                                 "game_ini", "csv",      "image",  "event_commands",
                                                 "save_apply", "archive_disk", "download_apply"};
  return names;
}

std::vector<FuzzSeed> buildFuzzSeeds(const std::string& target) {
  auto maker = seedMakers().find(target);
  return maker == seedMakers().end() ? std::vector<FuzzSeed>{} : maker->second();
}

Database makeFuzzDatabase() {
  Database database;
  database.kind = kUserDatabase;
  addDatabaseType(database, "items", {"price", "name"}, {1000, 2000},
                  {{"sword", {120}, {"a \"sharp\" one"}}, {"shield", {-5}, {"line\nbreak"}}, {"", {0}, {""}}},
                  {7, 0});
  addDatabaseType(database, "empty", {"n"}, {1000}, {});
  return database;
}
