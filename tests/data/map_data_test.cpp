/*
 * Tests the map loader against byte files built by hand and files from the map writer. Helpers
 * append headers, events and pages field by field in the order the reader consumes them. The tests
 * check the parsed records, event order by id, and empty layers when tile data is absent. They
 * also check that damaged or oversized files are refused before memory is taken, that paths stay
 * inside the game folder, and that a bad checksum on a scrambled map ends the run. The last tests
 * check page condition evaluation and record defaults. Messages, reports and exits are caught by
 * the fixture so each test can count them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>

#include "builder/event_writer.h"
#include "builder/map_writer.h"
#include "data/map_data.h"
#include "data_test_support.h"
#include "memory_growth.h"
#include "platform/file_paths.h"

namespace {

class MapDataTest : public DataFileTest {
 protected:
  // Returns the same relative name it wrote, so the result can go straight to loadMap.
  std::string put(const std::vector<uint8_t>& file, const std::string& name = "MapData/Map001.mps") {
    putDataFile(name, file);
    return name;
  }
};

// The header is 25 bytes: ten bytes, ten letters at offsets 10 to 19, a four-byte field, then the
// version byte at offset 24, which the wrong-version test overwrites.
std::vector<uint8_t> mapHeader(uint8_t version = 'f') {
  std::vector<uint8_t> f(10, 0);                        // seeds and check bytes 0
  bytes(f, {'K', 'O', 'V', 'A', 'M', 0, 'U', 0, 0, 0});  // plain letters, 'U' at 16
  le32(f, 0);                                          // unused
  f.push_back(version);                                // at 24
  return f;
}

// A page made by hand; `commands` commands of code 101 with no strings.
void handMadePage(std::vector<uint8_t>& f, int commands, uint8_t rangeLength) {
  f.push_back(0x79);                       // marker
  le32(f, -1);                             // graphic tile
  str(f, "hero.png");
  bytes(f, {8, 0, 128, 1, 3});             // direction, pattern, opacity, blend, trigger
  bytes(f, {0x21, 0x00, 0x21, 0x20});      // condition flags
  // Four left operands, then four right ones on the next line; 1,000,123 in the first left slot is
  // checked after reading.
  for (int32_t v : {1'000'123, 0, 0, 0}) le32(f, v);
  for (int32_t v : {1'100'123, 0, 0, 0}) le32(f, v);
  // The reader is expected to put the fourth stored byte first, so the page holds 0x01, 0x11,
  // 0x22, 0x33, 0x44, 0x05.
  bytes(f, {0x11, 0x22, 0x33, 0x01, 0x44, 0x05});  // route bytes 1, 2, 3, 0, 4, 5
  le32(f, 0);                              // no move commands
  le32(f, commands);
  for (int i = 0; i < commands; ++i) {
    f.push_back(1);
    le32(f, 101);
    bytes(f, {0, 0, 0});                   // indent, strings, route flag
  }
  // A count followed by that many bytes counting up from 9. With a count of 1 the reader is
  // expected to give {9, 0, 0}, padded with zeros to three bytes.
  le32(f, rangeLength);
  for (uint8_t i = 0; i < rangeLength; ++i) f.push_back(static_cast<uint8_t>(9 + i));
  f.push_back(0x7A);                       // marker
}

void handMadeEvent(std::vector<uint8_t>& f, int32_t id, const std::string& name, int pages) {
  f.push_back(0x6F);  // marker
  le32(f, 0);         // unused
  le32(f, id);
  str(f, name);
  le32(f, 3);         // x
  le32(f, 4);         // y
  le32(f, pages);
  le32(f, 1);
  f.push_back(0xAB);  // one extra byte
  // Page p holds p + 1 commands, so event "a" gets pages of one and two commands; in each, the
  // last one is expected to read as end of list.
  for (int p = 0; p < pages; ++p) handMadePage(f, p + 1, 1);
  f.push_back(0x70);  // marker
}

std::vector<uint8_t> handMadeMap() {
  std::vector<uint8_t> f = mapHeader();
  str(f, "Field");
  // Tileset 2, width 2, height 1 and an event count of 3.
  for (int32_t v : {2, 2, 1, 3}) le32(f, v);  // tileset 2, 2 x 1 cells, 3 events
  // Six cells for three layers of a 2 x 1 map, each layer written column by column, so
  // layers[l][x][y]: layer 0 gets 1 and 2, layer 1 gets 3 and 4, layer 2 gets 5 and 6.
  for (int32_t v : {1, 2, 3, 4, 5, 6}) le32(f, v);  // layer 0 x0 x1, layer 1, layer 2
  handMadeEvent(f, 5, "a", 2);
  handMadeEvent(f, 2, "b", 0);
  handMadeEvent(f, 2, "c", 1);
  f.push_back(0x66);  // end marker
  return f;
}

TEST_F(MapDataTest, HandMadeMapReadsToItsRecords) {
  MapData map;
  ASSERT_TRUE(loadMap(map, put(handMadeMap())));
  EXPECT_TRUE(quiet());
  EXPECT_EQ(map.header.name, "Field");
  EXPECT_EQ(map.header.tileSetNumber, 2);
  EXPECT_EQ(map.header.width, 2);
  EXPECT_EQ(map.header.height, 1);
  ASSERT_EQ(map.layers.size(), 3u);
  EXPECT_EQ(map.layers[0][1][0], 2);
  EXPECT_EQ(map.layers[1][0][0], 3);
  EXPECT_EQ(map.layers[2][1][0], 6);

  // Stored 5, 2, 2: sorted by id, the first stored 2 first.
  ASSERT_EQ(map.events.size(), 3u);
  EXPECT_EQ(map.events[0].name, "b");
  EXPECT_EQ(map.events[1].name, "c");
  EXPECT_EQ(map.events[2].name, "a");
  // Returns the position in the sorted list. For the duplicated id 2 it gives the first, and for
  // an id not present it gives -1.
  EXPECT_EQ(findMapEventIndex(map, 2), 0);
  EXPECT_EQ(findMapEventIndex(map, 5), 2);
  EXPECT_EQ(findMapEventIndex(map, 7), -1);

  const MapEventData& b = map.events[0];  // page count 0 keeps the new page
  EXPECT_EQ(b.pageCount, 0);
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_EQ(b.pages[0], EventPage{});

  const MapEventData& a = map.events[2];
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(a.y, 4);
  EXPECT_EQ(a.extraBytes, (std::vector<uint8_t>{0xAB}));
  ASSERT_EQ(a.pages.size(), 2u);
  const EventPage& page = a.pages[0];
  EXPECT_EQ(page.graphicTile, -1);
  EXPECT_EQ(page.graphicName, "hero.png");
  EXPECT_EQ(page.direction, 8);
  EXPECT_EQ(page.opacity, 128);
  EXPECT_EQ(page.blendMode, 1);
  EXPECT_EQ(page.trigger, 3);
  EXPECT_EQ(page.conditionFlags, (std::array<uint8_t, 4>{0x21, 0x00, 0x21, 0x20}));
  EXPECT_EQ(page.leftOperands[0], 1'000'123);
  EXPECT_EQ(page.moveSettings.bytes, (std::array<uint8_t, 6>{0x01, 0x11, 0x22, 0x33, 0x44, 0x05}));
  EXPECT_EQ(page.commandCount, 1);
  ASSERT_EQ(page.commands.size(), 1u);
  // The page claimed one command and stored code 101, yet that last command must come back as end
  // of list.
  EXPECT_EQ(page.commands[0].commandCode(), kEndOfListCode);  // the one command ends the list
  EXPECT_EQ(page.rangeExtension, (std::vector<uint8_t>{9, 0, 0}));
  EXPECT_EQ(a.pages[1].commands.size(), 2u);
  EXPECT_EQ(a.pages[1].commands[0].commandCode(), 101);
  EXPECT_EQ(a.pages[1].commands[1].commandCode(), kEndOfListCode);
}

TEST_F(MapDataTest, NoTileDataGivesEmptyLayersOfTheHeaderSize) {
  std::vector<uint8_t> f = mapHeader('e');
  str(f, "Empty");
  // Tileset 0, a 4 x 3 map, no events, and -1 where tile data would begin. Version 'e' is accepted
  // as well as 'f'.
  for (int32_t v : {0, 4, 3, 0, -1}) le32(f, v);
  f.push_back(0x66);
  MapData map;
  ASSERT_TRUE(loadMap(map, put(f)));
  ASSERT_EQ(map.layers.size(), 3u);
  ASSERT_EQ(map.layers[2].size(), 4u);
  ASSERT_EQ(map.layers[2][3].size(), 3u);
  for (const auto& layer : map.layers)
    for (const auto& column : layer)
      for (int32_t cell : column) EXPECT_EQ(cell, kEmptyTileId);
}

MapData richMap() {
  MapData map;
  map.header.name = "豊かな地図";
  map.header.tileSetNumber = 7;
  map.header.width = 5;
  map.header.height = 4;
  // Sizes the layers from the header's width and height before they are filled. Each cell's value
  // names its place, e.g. layer 2, x 3, y 1 holds 2031.
  resetLayers(map);
  for (int l = 0; l < 3; ++l)
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 4; ++y) map.layers[static_cast<size_t>(l)][static_cast<size_t>(x)][static_cast<size_t>(y)] = l * 1000 + x * 10 + y;
  for (int32_t id : {9, 1, 4}) {
    MapEventData event;
    event.id = id;
    event.name = "イベント" + std::to_string(id);
    event.x = id;
    event.y = -id;
    event.extraBytes = {1, 2, 3};
    EventPage page;
    page.graphicTile = 123;
    page.graphicName = "chara.png";
    page.direction = 4;
    page.pattern = 2;
    page.opacity = 200;
    page.blendMode = 2;
    page.trigger = 1;
    page.conditionFlags = {0x21, 0x31, 0x20, 0x00};
    page.leftOperands = {1, 2, 3, 4};
    page.rightOperands = {-1, -2, -3, -4};
    page.moveSettings.bytes = {1, 2, 3, 4, 5, 6};
    page.moveSettings.commands = {MoveCommand{3, {4, 5}, "go"}};
    page.commands = {makeCommand(101, {}, 0, {"こんにちは"}), makeCommand(kEndOfListCode)};
    page.commandCount = 2;
    page.rangeExtension = {7, 8, 9, 10};
    event.pages = {page, EventPage{}};
    event.pages[1].commandCount = 1;
    event.pages[1].commands = {makeCommand(kEndOfListCode)};
    event.pageCount = 2;
    map.events.push_back(event);
  }
  map.header.eventCount = 3;
  return map;
}

TEST_F(MapDataTest, RichMapRoundTripsInEveryForm) {
  // Each of the four combinations of scrambling and text encoding must read back equal. The
  // written events are sorted the way the loader sorts them, and the stable sort keeps equal ids
  // in stored order.
  for (bool scrambled : {false, true}) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << "scrambled " << scrambled << " utf8 " << utf8);
      CaughtMessages::get().clear();
      MapData written = richMap();
      MapFileOptions options;
      options.scrambled = scrambled;
      options.utf8 = utf8;
      MapData read;
      ASSERT_TRUE(loadMap(read, put(buildMapFile(written, options))));
      EXPECT_TRUE(quiet());
      std::stable_sort(written.events.begin(), written.events.end(),
                       [](const MapEventData& a, const MapEventData& b) { return a.id < b.id; });
      EXPECT_EQ(read.header, written.header);
      EXPECT_EQ(read.layers, written.layers);
      EXPECT_EQ(read.events, written.events);
    }
  }
}

TEST_F(MapDataTest, WrongVersionByteIsReportedAndLeavesTheMapEmpty) {
  std::vector<uint8_t> f = handMadeMap();
  // A version byte of 'g' is refused. Unlike a missing file, the message names the file and the
  // map is left empty rather than untouched.
  f[24] = 'g';
  MapData map;
  EXPECT_FALSE(loadMap(map, put(f)));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("MapData/Map001.mps"), std::string::npos);
  EXPECT_TRUE(map.layers.empty());
  EXPECT_TRUE(map.events.empty());
}

TEST_F(MapDataTest, MissingFilesAreReportedAndLeaveTheMapAlone) {
  struct Case {
    std::string name;
    std::string wantInMessage;
  } const cases[] = {
      {"", "マップファイル名が設定されていない"},
      {"MapData/None.mps", "MapData/None.mps"},
      {"../outside.mps", "outside.mps"},  // never leaves the game folder
  };
  // Language 0 selects the messages searched for below.
  currentLanguage = 0;  // the messages are told apart by their keys
  std::vector<uint8_t> outside = handMadeMap();
  // A file of that name really exists outside the data folder, so the refusal of "../outside.mps"
  // cannot come from the file being absent.
  writeGameFile(exeFolder + "outside.mps", outside);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaughtMessages::get().clear();
    MapData map;
    map.header.name = "kept";
    EXPECT_FALSE(loadMap(map, c.name));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(c.wantInMessage), std::string::npos) << boxes()[0];
    EXPECT_EQ(map.header.name, "kept");
  }
}

TEST_F(MapDataTest, MapsBehindLinksOutOfTheGameFolderAreMissing) {
  // Both a link to a single map and a link to a whole folder lead out of the game folder; either
  // must be reported missing, and the map must be left as it was.
  const std::filesystem::path outside = folder_.string() + "_outside";
  std::filesystem::create_directories(outside);
  ASSERT_TRUE(writeGameFile((outside / "Map001.mps").string(), handMadeMap()));
  std::filesystem::create_directories(dataPath + "MapData");
  std::filesystem::create_symlink(outside / "Map001.mps", dataPath + "MapData/Link.mps");
  std::filesystem::create_directory_symlink(outside, dataPath + "Escape");
  // Called after the links are made and before any load, so earlier lookups cannot hide the new
  // entries.
  kitForgetPathCache();
  currentLanguage = 0;
  for (const std::string name : {"MapData/Link.mps", "Escape/Map001.mps"}) {
    SCOPED_TRACE(name);
    CaughtMessages::get().clear();
    MapData map;
    map.header.name = "kept";
    EXPECT_FALSE(loadMap(map, name));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("がありません"), std::string::npos) << boxes()[0];
    EXPECT_EQ(map.header.name, "kept");
  }
  std::filesystem::remove_all(outside);
}

TEST_F(MapDataTest, DamagedMapsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    // A page without commands has no last command to end its script.
    std::vector<uint8_t> f = mapHeader();
    str(f, "x");
    // Tileset 0, a 0 x 0 map, one event and no tile data; the event holds one page written with
    // zero commands.
    for (int32_t v : {0, 0, 0, 1, -1}) le32(f, v);
    f.push_back(0x6F);
    for (int32_t v : {0, 1}) le32(f, v);
    str(f, "e");
    for (int32_t v : {0, 0, 1, 0}) le32(f, v);
    handMadePage(f, 0, 0);
    f.push_back(0x70);
    f.push_back(0x66);
    cases.push_back({"page without commands", f});
  }
  {
    std::vector<uint8_t> f = mapHeader();
    str(f, "huge");
    // 100,000 x 100,000 would be ten billion cells per layer with nothing in the file to back
    // them.
    for (int32_t v : {0, 100000, 100000, 0, -1}) le32(f, v);
    f.push_back(0x66);
    cases.push_back({"huge map without tile data", f});
  }
  {
    std::vector<uint8_t> f = mapHeader();
    str(f, "negative");
    for (int32_t v : {0, -2, 3, 0, -1}) le32(f, v);
    f.push_back(0x66);
    cases.push_back({"negative width", f});
  }
  {
    std::vector<uint8_t> f = mapHeader();
    str(f, "events");
    // A million events are claimed, but the end marker follows at once.
    for (int32_t v : {0, 0, 0, 1000000, -1}) le32(f, v);
    f.push_back(0x66);
    cases.push_back({"more events than bytes", f});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaughtMessages::get().clear();
    MapData map;
    // Each damaged file must give exactly one message and leave the layers empty.
    EXPECT_FALSE(loadMap(map, put(c.file)));
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(map.layers.empty());
  }
}

// A map header alone never sizes memory: each side is bounded, and stored
// cells must all be in the file before the layers are made.
TEST_F(MapDataTest, HeadersClaimingHugeMapsAreRefusedBeforeAllocating) {
  // 16,385 is one past the widest side that loads, 16,384, and 4,194,304 x 1 fails on its width
  // alone. Two by two with three layers needs twelve stored cells, but only three are given.
  struct Case {
    const char* name;
    int32_t width, height;
    bool tileData;  // the header is followed by cells rather than -1
  } const cases[] = {
      {"2^31-1 x 0", INT32_MAX, 0, false},
      {"0 x 2^31-1", 0, INT32_MAX, false},
      {"4,194,304 x 1", 4'194'304, 1, false},
      {"4,194,304 x 1 claiming its cells", 4'194'304, 1, true},
      {"16,385 x 1", 16'385, 1, false},
      {"2 x 2 with three of its twelve cells", 2, 2, true},
  };
  currentLanguage = 0;  // the message is told by its key
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> f = mapHeader();
    str(f, "claim");
    for (int32_t v : {0, c.width, c.height, 0}) le32(f, v);
    if (c.tileData) {
      for (int32_t cell : {5, 6, 7}) le32(f, cell);
    } else {
      le32(f, -1);
    }
    f.push_back(0x66);
    const std::string name = put(f);
    CaughtMessages::get().clear();
    MapData map;
    EXPECT_FALSE(loadMap(map, name));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("マップ移動エラー"), std::string::npos) << boxes()[0];
    EXPECT_NE(boxes()[0].find(name), std::string::npos) << boxes()[0];
    EXPECT_TRUE(map.layers.empty());
    // Loading a refused file again is measured; its peak memory growth must stay under
    // kRefusalMemoryLimit.
    EXPECT_LT(peakMemoryGrowth([&] {
                MapData probe;
                loadMap(probe, name);
              }),
              kRefusalMemoryLimit);
  }
}

TEST_F(MapDataTest, TheWidestAndTallestMapsStillLoad) {
  // 16,384 is the longest side accepted, whichever way round.
  for (auto [width, height] : {std::pair{16'384, 1}, std::pair{1, 16'384}}) {
    std::vector<uint8_t> f = mapHeader();
    str(f, "long");
    for (int32_t v : {0, width, height, 0, -1}) le32(f, v);
    f.push_back(0x66);
    MapData map;
    ASSERT_TRUE(loadMap(map, put(f))) << width << " x " << height;
    ASSERT_EQ(map.layers[0].size(), static_cast<size_t>(width));
    EXPECT_EQ(map.layers[0][0].size(), static_cast<size_t>(height));
  }
  EXPECT_TRUE(quiet());
}

// A file of a few bytes may still claim the most cells a map can have, with
// no tile data: it loads, and costs about what its three layers cost when
// made directly; a fourth layer's worth held while they were made once took
// it past the memory a refused file may take.
TEST_F(MapDataTest, TheLargestMapWithoutTileDataCostsOnlyItsLayers) {
  // 2048 x 2048 is 4,194,304 cells per layer, the same count refused as 4,194,304 x 1, so that
  // case must fail on its side length, not its total.
  constexpr int32_t side = 2048;
  std::vector<uint8_t> f = mapHeader();
  str(f, "large");
  for (int32_t v : {0, side, side, 0, -1}) le32(f, v);
  f.push_back(0x66);
  const std::string name = put(f);
  MapData map;
  ASSERT_TRUE(loadMap(map, name));
  EXPECT_EQ(map.layers[2][side - 1][side - 1], kEmptyTileId);
  map = MapData();
  // Three layers of 2048 columns of 2048 int32 make about 48 MiB. Loading may cost at most an
  // eighth more, about 6 MiB over this baseline.
  const int64_t layers = peakMemoryGrowth([] {
    std::vector<std::vector<int32_t>> columns(size_t{kMapLayerCount} * side, std::vector<int32_t>(side, 1));
  });
  ASSERT_GT(layers, 0);
  EXPECT_LT(peakMemoryGrowth([&] {
              MapData probe;
              loadMap(probe, name);
            }),
            layers + layers / 8);
  EXPECT_TRUE(quiet());
}

TEST_F(MapDataTest, ChecksumMismatchOfAScrambledMapEndsTheRun) {
  MapFileOptions options;
  options.scrambled = true;
  std::vector<uint8_t> f = buildMapFile(richMap(), options);
  // Flipping one check byte must end the run: one exit, one report, and the file copied aside with
  // ".broken" added to its name.
  f[2] ^= 0x01;  // check byte 1
  std::string name = put(f);
  MapData map;
  EXPECT_FALSE(loadMap(map, name));
  EXPECT_EQ(exits(), 1);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dataPath + name + ".broken"));
}

TEST(MapPageConditionsTest, SlotsOperatorsAndSelfVariableRebasing) {
  std::map<int32_t, int32_t> values{{1'000'073, 12}, {1'000'123, 3}, {9'100'075, 40}, {2'000'000, 12}};
  std::vector<int32_t> reads;
  // Records each code read; codes not in the table read as themselves, so literals pass through.
  LocationReader reader = [&](int32_t code) {
    reads.push_back(code);
    auto it = values.find(code);
    return it == values.end() ? code : it->second;  // literals read as themselves
  };
  struct Case {
    const char* name;
    std::array<uint8_t, 4> flags;
    std::array<int32_t, 4> left, right;
    bool holds;
    std::vector<int32_t> wantReads;
  } const cases[] = {
      {"no used slot", {0x20, 0x21, 0x21, 0x21}, {}, {}, true, {}},
      {"left self variable rebased", {0x21, 0, 0, 0}, {1'000'123}, {12}, true, {1'000'073, 12}},
      {"right 1,000,123 read unchanged", {0x21, 0, 0, 0}, {3}, {1'000'123}, true, {3, 1'000'123}},
      {"right 1,100,123 rebased", {0x21, 0, 0, 0}, {12}, {1'100'123}, true, {12, 1'000'073}},
      {"9,19x,xxx rebased", {0x21, 0, 0, 0}, {9'190'005}, {40}, true, {9'100'075, 40}},
      {"stops at the first unused slot", {0x21, 0x00, 0x41, 0}, {5, 0, 9}, {5, 0, 1}, true, {5, 5}},
      {"later slot fails", {0x21, 0x41, 0, 0}, {5, 9}, {5, 1}, false, {5, 5, 9, 1}},
      {"bit test holds", {0x61, 0, 0, 0}, {2'000'000}, {8}, true, {2'000'000, 8}},
      {"bit test fails", {0x61, 0, 0, 0}, {3}, {8}, false, {3, 8}},
      {"operator 7 never holds", {0x71, 0, 0, 0}, {1}, {1}, false, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventPage page;
    page.conditionFlags = c.flags;
    page.leftOperands = c.left;
    page.rightOperands = c.right;
    reads.clear();
    // A slot whose low flag bit is clear stops the check, so later slots are not read. The test
    // expects some codes to be rebased before reading: left 1,000,123 reads as 1,000,073, while
    // the same number on the right is read unchanged.
    EXPECT_EQ(checkPageConditions(page, 7, reader), c.holds);
    EXPECT_EQ(reads, c.wantReads);
  }
  struct Op {
    uint8_t op;
    int a, b;
    bool holds;
  } const ops[] = {{0, 2, 1, true}, {0, 1, 1, false}, {1, 1, 1, true}, {2, 1, 1, true}, {3, 1, 2, true},
                   {4, 2, 2, false}, {5, 1, 2, true}, {5, 2, 2, false}};
  for (const Op& o : ops) {
    EventPage page;
    // Operator in the high nibble, low bit set so the slot counts as used; e.g. operator 0 holds
    // for 2 and 1 but not for 1 and 1.
    page.conditionFlags = {static_cast<uint8_t>(o.op << 4 | 1), 0, 0, 0};
    page.leftOperands[0] = o.a;
    page.rightOperands[0] = o.b;
    EXPECT_EQ(checkPageConditions(page, 7, reader), o.holds) << static_cast<int>(o.op);
  }
}

// A new map is 20 x 15 with three empty layers. A new page and a new event each start with one
// command or one page, so neither list is ever empty.
TEST(MapRecordsTest, NewRecordsHoldTheirDefaults) {
  MapData map;
  EXPECT_EQ(map.header.width, 20);
  EXPECT_EQ(map.header.height, 15);
  EXPECT_FALSE(map.header.name.empty());
  ASSERT_EQ(map.layers.size(), 3u);
  EXPECT_EQ(map.layers[0].size(), 20u);
  EXPECT_EQ(map.layers[0][0].size(), 15u);
  EXPECT_EQ(map.layers[1][19][14], kEmptyTileId);
  EventPage page;
  EXPECT_EQ(page.moveSettings.bytes, (std::array<uint8_t, 6>{0, 3, 3, 3, 3, 2}));
  EXPECT_EQ(page.conditionFlags[3], 0x20);
  EXPECT_EQ(page.commands.size(), 1u);
  MapEventData event;
  EXPECT_EQ(event.id, -1);
  EXPECT_EQ(event.pages.size(), 1u);
}

}  // namespace
