// The map world's save records: the map with its layers and events, and the
// hero with followers, written and read back byte for byte, refused when
// cut short or when a count cannot be right, and read in older layouts.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "../state/save_bytes.h"
#include "state/save_buffer.h"
#include "state/screen_state.h"
#include "world/world_fixture.h"
#include "world/world_save_records.h"

namespace {

// Resets screenState so that flags the reader sets, such as mapReloadPending, start at 0 in every
// test.
class WorldSaveTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    screenState = ScreenState();
  }

  // A 4 x 3 map with upper layers, two events (one on a custom route with
  // a text command), overlays and pixel offsets, and the hero with five
  // followers and both histories.
  void buildWorld() {
    makeMap({"abcd", "efgh", "ijkl"});
    putTile(1, 2, 1, 'x');
    putTile(2, 3, 2, 'y');
    mapState.mapId = 7;
    mapState.displayX = 96;
    mapState.displayY = -8;
    mapState.baseImageName = "base.png";
    // Fills the last of the 31 autotile name slots (0 to 30), the slots the older-layout test
    // checks.
    mapState.autotileImageNames[30] = "auto31.png";
    mapState.extraMapValues = {1, -2, 3};
    mapState.zoomTarget = 150;
    mapState.zoomTimer = 4;
    // Route of three commands; the third has code 42 and carries the text "say", so text in route
    // commands is written too.
    Game_Event &first = addEvent(
        {.id = 1,
         .x = 1,
         .y = 1,
         .moveType = 1,
         .route = {move(1), move(40, {3, -7}), MoveCommand{42, {}, "say"}}});
    // Copies the page route into the live route and sets its index to 2, so the saved route state
    // differs from a fresh event.
    first.currentRoute = first.page.moveSettings;
    first.routeIndex = 2;
    first.extraValues = {9, 8};
    first.overlayNames = {"a.png", "", "c.png"};
    Game_Event &second =
        addEvent({.id = 4, .x = 2, .y = 0, .graphic = "face$.png"});
    // Moved after creation to cell (10, 4) with pixel offsets (3, 5), so the read must rebuild the
    // pixel position from saved fields and not from the definition.
    second.x = 10;
    second.y = 4;
    second.pixelOffsetX = 3;
    second.pixelOffsetY = 5;
    second.tintColor = 0x112233;
    second.animMode = 2;
    // placeHero also gathers the followers, which gives the five whose histories and names are
    // saved.
    placeHero(2, 2);
    player.graphicName = "hero.png";
    player.routeHistory = {2, 4, 6, 8};
    player.pixelHistoryX = {1, 2};
    player.pixelHistoryY = {-1, -2};
    player.followersInUnison = 1;
    player.followers[4].graphicName = "last.png";
  }
};

// Serialises only the map record, so byte offsets in the tests count from the record's first byte.
std::vector<uint8_t> mapBytes(const MapState &map) {
  return writeSection([&] { writeMapState(map); });
}
std::vector<uint8_t> playerBytes(const Game_Player &hero) {
  return writeSection([&] { writePlayer(hero); });
}

TEST_F(WorldSaveTest, TheMapAndTheHeroComeBackByteForByte) {
  buildWorld();
  const std::vector<uint8_t> map = mapBytes(mapState);
  const std::vector<uint8_t> hero = playerBytes(player);

  beginSaveRead(map, saveFormatVersion);
  MapState readMap;
  ASSERT_TRUE(readMapState(readMap, false));
  // The reader must use up exactly the written bytes; if anything is left over, reader and writer
  // disagree on the layout.
  EXPECT_EQ(saveBuffer.position, saveBuffer.size);
  beginSaveRead(hero, saveFormatVersion);
  Game_Player readHero;
  ASSERT_TRUE(readPlayer(readHero));
  EXPECT_EQ(saveBuffer.position, saveBuffer.size);

  // Writing the read state again must give the same bytes, which covers every field without
  // comparing them one by one.
  EXPECT_EQ(mapBytes(readMap), map);
  EXPECT_EQ(playerBytes(readHero), hero);

  EXPECT_EQ(readMap.mapData.layers, mapState.mapData.layers);
  // The layers were stored in the record, so the read asks for no reload.
  EXPECT_EQ(screenState.mapReloadPending, 0);
  ASSERT_EQ(readMap.events.size(), 2u);
  EXPECT_EQ(readMap.events[0].currentRoute, mapState.events[0].currentRoute);
  EXPECT_EQ(readMap.events[0].overlayNames, mapState.events[0].overlayNames);
  // Standing on cell (10, 4) of 32-pixel tiles, moved by the offsets (3, 5).
  EXPECT_EQ(readMap.events[1].pixelX, 652);
  // The expected values equal 4 × (10 × 16 + 3) = 652 and 4 × (4 × 16 + 5) = 276.
  EXPECT_EQ(readMap.events[1].pixelY, 276);
  // graphicKind is worked out on read, not copied; for the name "face$.png" the test expects -1.
  EXPECT_EQ(readMap.events[1].graphicKind, -1);
  EXPECT_EQ(readHero.followers.size(), 5u);
  EXPECT_EQ(readHero.followers[4].graphicName, "last.png");
  EXPECT_EQ(readHero.pixelHistoryY, player.pixelHistoryY);
}

// With systemValue127 set to 1 the writer stores no layers. The reader then leaves three
// zero-filled grids of the map's size and sets mapReloadPending so the map is fetched again.
TEST_F(WorldSaveTest, WithoutStoredLayersTheLoadAsksForTheMapToBeReloaded) {
  buildWorld();
  systemState.systemValue127 = 1;
  const std::vector<uint8_t> bytes = mapBytes(mapState);
  beginSaveRead(bytes, saveFormatVersion);
  MapState read;
  ASSERT_TRUE(readMapState(read, false));
  EXPECT_EQ(screenState.mapReloadPending, 1);
  ASSERT_EQ(read.mapData.layers.size(), 3u);
  EXPECT_EQ(read.mapData.layers[0],
            std::vector<std::vector<int32_t>>(4, std::vector<int32_t>(3, 0)));
}

// Every prefix shorter than the whole record, the empty one included, must fail and set the
// overrun flag; no partial record counts as read.
TEST_F(WorldSaveTest, EveryShortenedRecordIsRefused) {
  buildWorld();
  const std::vector<uint8_t> map = mapBytes(mapState);
  const std::vector<uint8_t> hero = playerBytes(player);
  for (size_t length = 0; length < map.size(); ++length) {
    beginSaveRead(
        std::vector<uint8_t>(map.begin(),
                             map.begin() + static_cast<std::ptrdiff_t>(length)),
        saveFormatVersion);
    MapState read;
    EXPECT_FALSE(readMapState(read, false)) << length;
    EXPECT_EQ(saveBuffer.overrun, 1) << length;
  }
  for (size_t length = 0; length < hero.size(); ++length) {
    beginSaveRead(std::vector<uint8_t>(hero.begin(),
                                       hero.begin() +
                                           static_cast<std::ptrdiff_t>(length)),
                  saveFormatVersion);
    Game_Player read;
    EXPECT_FALSE(readPlayer(read)) << length;
    EXPECT_EQ(saveBuffer.overrun, 1) << length;
  }
}

// Writes the value little-endian at byte `at`; for example 160 becomes A0 00 00 00.
void putInt32(std::vector<uint8_t> &bytes, size_t at, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

// Reverse of putInt32: puts the four little-endian bytes at `at` back together into a signed
// value.
int32_t int32At(const std::vector<uint8_t> &bytes, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= uint32_t{bytes[at + static_cast<size_t>(i)]} << (8 * i);
  return static_cast<int32_t>(u);
}

struct CountCase {
  const char *what;
  size_t at;
  int32_t saved; // what the record holds there, to show the place is right
  int32_t value;
};

// For each case it first checks that the chosen offset holds the value the record is known to hold
// there. This way a wrong offset fails loudly and does not patch some other field. It then writes
// the bad value into a copy and expects the read to fail with overrun set.
template <typename Read>
void expectRefused(const std::vector<uint8_t> &whole,
                   const std::vector<CountCase> &cases, Read read) {
  for (const CountCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(int32At(whole, c.at), c.saved);
    std::vector<uint8_t> bytes = whole;
    putInt32(bytes, c.at, c.value);
    beginSaveRead(bytes, saveFormatVersion);
    EXPECT_FALSE(read());
    EXPECT_EQ(saveBuffer.overrun, 1);
  }
}

TEST_F(WorldSaveTest, ACountThatCannotBeRightIsRefusedBeforeAnythingIsSized) {
  buildWorld();
  const std::vector<uint8_t> map = mapBytes(mapState);
  // The record's tail: 44 bytes of fixed fields, then the four-byte count of extra map values and
  // the three values {1, -2, 3}; that count sits 16 bytes from the end.
  const size_t zoomAndExtras = 11 * 4 + 4 + 3 * 4;
  const size_t firstSize =
      writeSection([] { writeCharacter(mapState.events[0]); }).size();
  const size_t secondSize =
      writeSection([] { writeCharacter(mapState.events[1]); }).size();
  // Offset of the event count: it comes just before the two event records, which are followed by
  // the tail.
  const size_t events = map.size() - zoomAndExtras - firstSize - secondSize - 4;
  // The attribute count comes before the 160 attribute entries (makeMap assigns 32 + 128) that end
  // just where the event count begins.
  const size_t attributes = events - 4 - 4 * mapState.tileAttributes.size();
  const size_t first = events + 4;
  // id, x, y, altitude, erased, tile, "ev.png", four int16, two flags, six
  // route bytes.
  const size_t routeCount = first + 4 * 4 + 1 + 4 + (2 + 7) + 4 * 2 + 2 + 6;
  // From the end: animation mode, offsets, mask, fixed cell; the overlays
  // "a.png", "" and "c.png"; fade, step unit, tint, two animation flags;
  // the two extra values.
  const size_t overlays = first + firstSize - (4 + 8 + 1 + 4) - (2 + 8 + 3 + 8);
  // Steps back over the fields named above to the count of the two extra values {9, 8}, which the
  // case expects to hold 2.
  const size_t extras = overlays - 12 - 4 - 16 - 2 - (4 + 2 * 4);
  // Width and height are the int32s at offsets 12 and 16. 100000 columns by 3 rows asks for far
  // more cells than the bytes left. 65537 route commands is over the reader's limit. 60000 is
  // within it but more than the bytes left. Each case must fail before a container is sized to the
  // bad count.
  std::vector<CountCase> mapCases = {
      {"width", 12, 4, INT32_MAX},
      {"height", 16, 3, -5},
      {"width times height past the end", 12, 4, 100000},
      {"attributes", attributes, 160, INT32_MAX},
      {"events", events, 2, 1 << 24},
      {"negative events", events, 2, -1},
      {"route commands above the limit", routeCount, 3, 65537},
      {"route commands past the end", routeCount, 3, 60000},
      {"extra values", extras, 2, 1 << 20},
      {"extra map values", map.size() - 16, 3, 1 << 20},
  };
  expectRefused(map, mapCases, [] {
    MapState read;
    return readMapState(read, false);
  });
  // The overlay count is an int16: two bytes of it.
  ASSERT_EQ(map[overlays], 3);
  std::vector<uint8_t> bytes = map;
  bytes[overlays] = 0xFF;
  bytes[overlays + 1] = 0x7F;
  beginSaveRead(bytes, saveFormatVersion);
  MapState read;
  EXPECT_FALSE(readMapState(read, false));

  const std::vector<uint8_t> hero = playerBytes(player);
  // The hero's own character record comes first, so the follower count sits right after it.
  const size_t heroSize = writeSection([] { writeCharacter(player); }).size();
  // The record ends with the pixel history count and four int32s (two X, two Y); before them come
  // the route history count and its values {2, 4, 6, 8}.
  const size_t pixelPairs = hero.size() - 4 - 2 * 8;
  const size_t routeHistory = pixelPairs - 4 * 4 - 4;
  expectRefused(hero,
                {{"followers", heroSize, 5, 1 << 20},
                 {"negative followers", heroSize, 5, -3},
                 {"route history", routeHistory, 4, INT32_MAX},
                 {"pixel history", pixelPairs, 2, 1 << 28}},
                [] {
                  Game_Player readHero;
                  return readPlayer(readHero);
                });
}

// The records written in the layout of an older version.
std::vector<uint8_t> bytesOfVersion(int16_t version, void (*write)()) {
  beginSaveWrite(true);
  saveBuffer.version = version;
  write();
  const int32_t size = saveBuffer.position;
  beginSaveWrite(false, size);
  saveBuffer.version = version;
  write();
  return saveBuffer.data;
}

TEST_F(WorldSaveTest, OlderFilesAreReadByTheirOwnLayout) {
  buildWorld();
  // Entries 1 to 40, so each entry's place in the read shows where it came from.
  mapState.tileAttributes.resize(40);
  for (size_t i = 0; i < 40; ++i)
    mapState.tileAttributes[i] = static_cast<int32_t>(i + 1);
  TileSet second;
  // A second tileset with 48 entries, all 7, which older layouts take their attributes from.
  second.tileAttributes.assign(48, 7);
  struct Case {
    int16_t version;
    int32_t tileSetNumber;
    bool layersRead, overlaysRead, zoomRead, pixelHistoryRead;
    int autotileSlots;
    size_t attributes;   // entries after the read
    int32_t attribute40; // entry 40 after the read
    bool tileSetReported;
  } const cases[] = {
      {137, 1, true, false, true, false, 15, 56, 25, 0},
      {110, 1, true, false, false, false, 7, 48, 7, 0},
      {110, 9, true, false, false, false, 7, 32, 0,
       1}, // no such tileset: the first
      {99, 1, false, false, false, false, 7, 48, 7, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    const std::vector<uint8_t> map =
        bytesOfVersion(c.version, [] { writeMapState(mapState); });
    const std::vector<uint8_t> hero =
        bytesOfVersion(c.version, [] { writePlayer(player); });
    reports().clear();
    MapState read;
    read.mapData.header.tileSetNumber = c.tileSetNumber;
    read.tileSets = {TileSet(), second};
    // Pre-filled markers show which slots and fields the read overwrote: slots under autotileSlots
    // must change, and zoomTarget stays 77 unless zoom is read.
    read.autotileImageNames.fill("kept");
    read.zoomTarget = 77;
    beginSaveRead(map, c.version);
    ASSERT_TRUE(readMapState(read, false));
    EXPECT_EQ(saveBuffer.position, saveBuffer.size);
    EXPECT_EQ(!read.mapData.layers.empty() &&
                  read.mapData.layers[1][2][1] == 'x',
              c.layersRead);
    EXPECT_EQ(read.events[0].overlayNames.size(), c.overlaysRead ? 3u : 0u);
    EXPECT_EQ(read.zoomTarget, c.zoomRead ? 150 : 77);
    for (int slot = 0; slot < 31; ++slot)
      EXPECT_EQ(read.autotileImageNames[static_cast<size_t>(slot)] == "kept",
                slot >= c.autotileSlots)
          << slot;
    ASSERT_EQ(read.tileAttributes.size(), c.attributes);
    if (c.version >= 115) {
      // The chips moved up by the 16 autotile slots added later.
      EXPECT_EQ(read.tileAttributes[15], 16);
      EXPECT_EQ(read.tileAttributes[16], 0);
      EXPECT_EQ(read.tileAttributes[31], 0);
      // Saved entry 16, value 17, now sits at 32 after the 16-entry shift.
      EXPECT_EQ(read.tileAttributes[32], 17);
    }
    if (c.attributes > 40) {
      EXPECT_EQ(read.tileAttributes[40], c.attribute40);
    }
    EXPECT_EQ(reports().size(), c.tileSetReported ? 1u : 0u);

    Game_Player readHero;
    beginSaveRead(hero, c.version);
    ASSERT_TRUE(readPlayer(readHero));
    EXPECT_EQ(saveBuffer.position, saveBuffer.size);
    EXPECT_EQ(readHero.pixelHistoryX.size(), c.pixelHistoryRead ? 2u : 0u);
    EXPECT_EQ(readHero.routeHistory, player.routeHistory);
  }
}

// The map a live load brings in: this many fresh events, ids 1 up.
int32_t loadedEventCount = 0;
// Loader used for live loads: it replaces the events with loadedEventCount fresh ones, each marked
// with extraValues {-id}, so the test can tell which events the save overwrote.
bool loadMapWithEvents(int32_t mapId) {
  mapState.mapId = mapId;
  destroyGameEvents(mapState.events);
  for (int32_t id = 1; id <= loadedEventCount; ++id) {
    MapEventData definition;
    definition.id = id;
    mapState.events.emplace_back(mapId, definition);
    mapState.events.back().extraValues = {-id};
  }
  return true;
}

TEST_F(WorldSaveTest, ALiveLoadReadsEverySavedEventWhateverTheMapNowHolds) {
  struct Case {
    int32_t saved, onMap;
    size_t warnings;
  } const cases[] = {{12, 10, 1}, {10, 12, 0}, {10, 10, 0}};
  const SavedMapLoader before = savedMapLoader;
  savedMapLoader = &loadMapWithEvents;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.saved);
    makeMap({"abcd", "efgh", "ijkl"});
    destroyGameEvents(mapState.events);
    for (int32_t id = 1; id <= c.saved; ++id)
      addEvent({.id = id, .x = 1, .y = 2}).altitude = 100 + id;
    const std::vector<uint8_t> bytes = mapBytes(mapState);
    loadedEventCount = c.onMap;
    reports().clear();
    beginSaveRead(bytes, saveFormatVersion);
    ASSERT_TRUE(readMapState(mapState, true));
    ASSERT_EQ(mapState.events.size(),
              static_cast<size_t>(std::max(c.saved, c.onMap)));
    for (int32_t i = 0; i < c.saved; ++i)
      EXPECT_EQ(mapState.events[static_cast<size_t>(i)].altitude, 101 + i);
    // Events the file does not name keep what the map load gave them.
    for (int32_t i = c.saved; i < c.onMap; ++i)
      EXPECT_EQ(mapState.events[static_cast<size_t>(i)].extraValues,
                std::vector<int32_t>{-(i + 1)});
    ASSERT_EQ(reports().size(), c.warnings);
    if (c.warnings > 0) {
      EXPECT_FALSE(reports()[0].line3.empty());
    }
  }
  savedMapLoader = before;
}

// Writes a hero record with 0, 3, 5 or 7 followers by hand. The reader always ends with five:
// missing ones stay default, and ones past the fifth are read and dropped, which the position
// check proves.
TEST_F(WorldSaveTest, TheHeroKeepsFiveFollowersWhateverTheFileCounts) {
  for (int32_t count : {0, 3, 5, 7}) {
    SCOPED_TRACE(count);
    SaveBytes bytes;
    const std::vector<uint8_t> hero =
        writeSection([] { writeCharacter(player); });
    Game_Character marked;
    marked.altitude = 42;
    const std::vector<uint8_t> follower =
        writeSection([&] { writeCharacter(marked); });
    bytes.bytes = hero;
    bytes.i32(count);
    for (int32_t i = 0; i < count; ++i)
      bytes.bytes.insert(bytes.bytes.end(), follower.begin(), follower.end());
    // The rest of the player record: two bytes, then zero counts for route history and pixel
    // history.
    bytes.u8(0).u8(0).i32(0).i32(0);
    Game_Player read;
    beginSaveRead(bytes.bytes, saveFormatVersion);
    ASSERT_TRUE(readPlayer(read));
    EXPECT_EQ(saveBuffer.position, saveBuffer.size);
    ASSERT_EQ(read.followers.size(), 5u);
    for (int32_t i = 0; i < 5; ++i)
      EXPECT_EQ(read.followers[static_cast<size_t>(i)].altitude == 42,
                i < count)
          << i;
  }
}

// An overlay name of 300 bytes is cut to 259 when written, and a short name stays as it is.
TEST_F(WorldSaveTest, OverlayNamesAreCutTo259Bytes) {
  Game_Character c;
  c.overlayNames = {std::string(300, 'o'), "short.png"};
  const std::vector<uint8_t> bytes = writeSection([&] { writeCharacter(c); });
  Game_Character read;
  beginSaveRead(bytes, saveFormatVersion);
  ASSERT_TRUE(readCharacter(read));
  ASSERT_EQ(read.overlayNames.size(), 2u);
  EXPECT_EQ(read.overlayNames[0], std::string(259, 'o'));
  EXPECT_EQ(read.overlayNames[1], "short.png");
}

// Overlay counts and names are put in by hand, so the reader sees lists the writer would not
// produce. Trailing empty names are dropped, any name past the fifth replaces the fifth, and the
// old {"left", "over"} is always replaced.
TEST_F(WorldSaveTest, OverlayListsReadBackAsTheOverlaySetterBuildsThem) {
  struct Case {
    std::vector<std::string> saved, read;
  } const cases[] = {
      {{"a", "", "c"}, {"a", "", "c"}},
      {{"a", "", ""}, {"a"}},
      {{"", ""}, {}},
      // Names past the fifth slot land in it; the last one stays.
      {{"1", "2", "3", "4", "5", "6", "7"}, {"1", "2", "3", "4", "7"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.saved.size());
    SaveBytes overlays;
    overlays.i16(static_cast<int16_t>(c.saved.size()));
    for (const std::string &name : c.saved)
      overlays.text16(name);
    Game_Character plain;
    std::vector<uint8_t> bytes = writeSection([&] { writeCharacter(plain); });
    // A plain character writes no overlays: its count is the int16 before
    // the last 4 + 1 + 4 + 4 + 4 bytes of the record.
    const size_t countAt = bytes.size() - 17 - 2;
    bytes.erase(bytes.begin() + static_cast<long>(countAt),
                bytes.begin() + static_cast<long>(countAt + 2));
    bytes.insert(bytes.begin() + static_cast<long>(countAt),
                 overlays.bytes.begin(), overlays.bytes.end());
    Game_Character read;
    read.overlayNames = {"left", "over"};
    beginSaveRead(bytes, saveFormatVersion);
    ASSERT_TRUE(readCharacter(read));
    EXPECT_EQ(saveBuffer.position, saveBuffer.size);
    EXPECT_EQ(read.overlayNames, c.read);

    // Written again, the list is exactly what was read.
    const std::vector<uint8_t> again =
        writeSection([&] { writeCharacter(read); });
    Game_Character reread;
    beginSaveRead(again, saveFormatVersion);
    ASSERT_TRUE(readCharacter(reread));
    EXPECT_EQ(reread.overlayNames, c.read);
  }
}

// The name is longer than an int16 length can hold. It reads back as only the 32765 'g's, with
// none of the three non-ASCII bytes, and the overlay copy is cut to 259. The opacity and animMode
// after it still read right, so the record stayed aligned.
TEST_F(WorldSaveTest, NamesTooLongForTheirLengthKeepTheRecordWhole) {
  Game_Character c;
  const std::string name =
      std::string(32765, 'g') + "\xE3\x81\x82" + std::string(8000, 'h');
  c.graphicName = name;
  c.overlayNames = {name};
  c.opacity = 77;
  c.animMode = 3;
  const std::vector<uint8_t> bytes = writeSection([&] { writeCharacter(c); });
  Game_Character read;
  beginSaveRead(bytes, saveFormatVersion);
  ASSERT_TRUE(readCharacter(read));
  EXPECT_EQ(saveBuffer.position, saveBuffer.size);
  EXPECT_EQ(read.graphicName, std::string(32765, 'g'));
  EXPECT_EQ(read.overlayNames, std::vector<std::string>{std::string(259, 'g')});
  EXPECT_EQ(read.opacity, 77);
  EXPECT_EQ(read.animMode, 3);
}

// A 300-byte route text is cut to 254, and the next command still reads with code 1, so the length
// byte and the bytes after it match.
TEST_F(WorldSaveTest,
       RouteTextsTooLongForTheirLengthByteAreCutSoTheFileStaysReadable) {
  Game_Character c;
  c.currentRoute.commands = {MoveCommand{42, {1}, std::string(300, 't')},
                             MoveCommand{1, {}, ""}};
  const std::vector<uint8_t> bytes = writeSection([&] { writeCharacter(c); });
  Game_Character read;
  beginSaveRead(bytes, saveFormatVersion);
  ASSERT_TRUE(readCharacter(read));
  EXPECT_EQ(saveBuffer.position, saveBuffer.size);
  ASSERT_EQ(read.currentRoute.commands.size(), 2u);
  EXPECT_EQ(read.currentRoute.commands[0].text, std::string(254, 't'));
  EXPECT_EQ(read.currentRoute.commands[1].code, 1);
}

// The zoom target is 200 with duration 0 and 5 frames left; after the read, one updateMap puts
// zoomPercent at 200 at once.
TEST_F(WorldSaveTest, AZoomSavedWithNoDurationButTimeLeftLandsAtOnce) {
  makeMap({"abcd", "efgh", "ijkl"});
  mapState.zoomTarget = 200;
  mapState.zoomStart = 100;
  mapState.zoomDuration = 0;
  mapState.zoomTimer = 5;
  const std::vector<uint8_t> bytes = mapBytes(mapState);
  // Cleared so the values after the read can only come from the file.
  mapState.zoomTarget = mapState.zoomTimer = 0;
  beginSaveRead(bytes, saveFormatVersion);
  ASSERT_TRUE(readMapState(mapState, false));
  mapState.updateMap();
  EXPECT_EQ(mapState.zoomPercent, 200);
}

} // namespace
