/*
 * Checks how the variable store turns one integer code into a storage place, using the fixture's
 * game state and a few values planted in SetUp. Integer and text reads and writes, the
 * numeric-location check and the address resolver are mostly driven by tables of codes and
 * expected results. The report count is checked for each code, so silent refusals and reported
 * ones are told apart. Codes fall in bands: variable sets from 2000000 (set n at 2000000 +
 * n·100000), common-event slots from 15000000, event and party fields from 9100000 and 9180000,
 * and database cells from 1000000000.
 */
#include <climits>

#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "state/storage_location.h"
#include "state_test_support.h"

namespace {

class StorageLocationTest : public GameStateFixture {
 protected:
  // Plants the values the tables rely on: set 0 slot 5 = 55 (code 2000005), set 1 slot 4 = 14
  // (code 2100004), common event 3 slot 12 = 312 (code 15000312), event 1 at x 7, the hero at x -9
  // and follower 4 at altitude 45.
  void SetUp() override {
    // The base SetUp runs first because it resets variableStore, mapState and player, which would
    // wipe anything planted before it.
    GameStateFixture::SetUp();
    VariableStore& s = variableStore;
    s.variableSets[0][5] = 55;
    s.variableSets[1][4] = 14;
    s.stringVariables = {"zero", "one"};
    s.commonSelfInts[3][12] = 312;
    s.commonSelfInts[3][7] = 99;  // slots 5-9 are never read as integers
    s.commonSelfStrings[2][4] = "ce2-slot9";
    // events[0] is the event with id 1, since the base fixture adds ids 1, 4 and 9 in that order.
    mapState.events[0].x = 7;
    mapState.events[0].graphicName = "event1.png";
    player.x = -9;
    player.followers[4].altitude = 45;
  }
};

// One row of the integer table: the code, the value it must read and how many reports the read may
// raise.
struct IntRead {
  int32_t code;
  int32_t expected;
  size_t reports;
};

TEST_F(StorageLocationTest, IntegerReadsOverTheCodeTable) {
  // Worked rows: 9100012 reads event 1's raw x (7) and 9100010 its tile x, 7 / 2 = 3; 9180002
  // reads the hero's raw x, -9, and 9180000 gives -4, truncated toward zero; 1314000300 reads
  // System Database type 14, entry 3, field 0, which the builder sets to 14·100 + 3 = 1403.
  const IntRead cases[] = {
      {INT_MIN, INT_MIN, 0},        {-5, -5, 0},
      {0, 0, 0},                    {999999, 999999, 0},
      {1000042, 0, 0},              {1500000, 0, 1},
      {1500123, 0, 1},              {1599999, 0, 1},
      {1600003, 0, 0},              {1999999, 0, 0},
      {2000005, 55, 0},             {2000100, 0, 0},
      {2100004, 14, 0},             {2999999, 0, 0},
      {3000001, -1, 1},             {3999999, -1, 1},
      {4000000, 0, 0},              {7999999, 0, 0},
      {8000000, 0, 0},              {9000200, -1, 0},
      {9100012, 7, 0},              {9100010, 3, 0},
      {9100100, 0, 0},              {9100019, 0, 0},
      {9180002, -9, 0},             {9180000, -4, 0},
      {9180054, 45, 0},             {9180060, -1, 0},
      {9189999, -1, 0},             {9190000, 0, 0},
      {9900001, 0, 0},              {14999999, 0, 0},
      {15000312, 312, 0},           {15000307, 0, 0},
      {15000299, 0, 0},             {15099912, 0, 0},
      {16000000, 0, 0},             {999999999, 0, 0},
      {1000000100, 20, 0},          {1000000101, 0, 0},
      {1100000000, 7, 0},           {1314000300, 1403, 0},
      {1250000000, 0, 0},           {1400000000, 0, 0},
      {INT_MAX, 0, 0},
  };
  // Reports are cleared for each row so that the count belongs to that code alone, and the code is
  // streamed into any failure to name the row.
  for (const IntRead& c : cases) {
    reports().clear();
    EXPECT_EQ(variableStore.readLocationInt(c.code), c.expected) << c.code;
    EXPECT_EQ(reports().size(), c.reports) << c.code;
  }
}

TEST_F(StorageLocationTest, ReportsCarryTheirMessagesAndCodes) {
  variableStore.readLocationInt(3000001);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1, "「変数」呼び出し時の呼び出しIDが不適切です => ID 3000001");

  reports().clear();
  // Set 0 holds 100 slots, so slot 100 is one past the end and the report asks for a size of 101.
  variableStore.writeLocationInt(2000100, 1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2,
            "エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを101個に増やしてください");
  EXPECT_EQ(reports()[0].line3, "2000100");

  reports().clear();
  // 2300005 is slot 5 of set 3, which holds 5 slots, so the report asks for 6.
  variableStore.writeLocationInt(2300005, 1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line2,
            "エラー：以下の変数の保存領域が確保されていません、予備変数3のサイズを6個に増やしてください");

  reports().clear();
  variableStore.writeLocationInt(1250000000, 3);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line1, "格納先 1250000000 代入値 3  変数処理:エラー、代入できません");

  reports().clear();
  variableStore.writeLocationString(2000000, nullptr, "abc");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].line1.find("格納先 2000000 代入値「abc」"), std::string::npos);

  reports().clear();
  // Only the third line, which carries the code, is checked here.
  variableStore.writeLocationString(15000210, nullptr, "x");
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].line3, "格納先 15000210");
}

// Each code lies outside every writable band or names an absent event (9100100) or party member
// (9180060); the store must equal a copy taken before the write and nothing may be reported.
TEST_F(StorageLocationTest, IntegerWritesToCodesWithoutAValueChangeNothing) {
  const int32_t codes[] = {INT_MIN, -5, 999999, 1500123, 1600000, 1999999, 3000000, 5000000,
                           8000005, 9190000, 9900001, 14999999, 16000000, 999999999, 9100100, 9180060};
  for (int32_t code : codes) {
    reports().clear();
    const VariableStore before = variableStore;
    variableStore.writeLocationInt(code, 1234);
    EXPECT_TRUE(reports().empty()) << code;
    EXPECT_EQ(variableStore.variableSets, before.variableSets) << code;
    EXPECT_EQ(variableStore.stringVariables, before.stringVariables) << code;
    EXPECT_EQ(variableStore.mapSelfVariables, before.mapSelfVariables) << code;
    EXPECT_EQ(variableStore.commonSelfInts, before.commonSelfInts) << code;
    // 9100100 still reads 0, and every other code is checked against 2000005 so that a stray write
    // into set 0 would show.
    EXPECT_EQ(variableStore.readLocationInt(code == 9100100 ? 9100100 : 2000005), code == 9100100 ? 0 : 55);
  }
}

// The value steps by 1001 per code, so a write that landed on another code's cell would show as a
// wrong read-back; the codes cover both ends of set 0, the last held slot of set 3 and cells of
// all three databases.
TEST_F(StorageLocationTest, IntegerWritesStoreAndReadBack) {
  const int32_t codes[] = {2000000, 2000099, 2100004, 2300004, 15000300, 15000312, 15000399, 9100013, 9100094,
                           9180004, 9180051, 1000000100, 1100000000, 1314000300};
  int32_t value = -77;
  for (int32_t code : codes) {
    reports().clear();
    variableStore.writeLocationInt(code, value);
    EXPECT_TRUE(reports().empty()) << code;
    EXPECT_EQ(variableStore.readLocationInt(code), value) << code;
    value += 1001;
  }
}

// Each code is just out of reach: slot 100 of set 0, slot 5 of set 3, the empty set 9, integer
// slot 5 of common event 2, the text field of user entry 1, and 1250000000.
TEST_F(StorageLocationTest, RefusedWritesReportAndStoreNothing) {
  struct Case {
    int32_t code;
    int32_t readBack;
  };
  const Case cases[] = {{2000100, 0}, {2300005, 0}, {2900000, 0}, {15000205, 0}, {1000000101, 0}, {1250000000, 0}};
  for (const Case& c : cases) {
    reports().clear();
    variableStore.writeLocationInt(c.code, 5);
    EXPECT_EQ(reports().size(), 1u) << c.code;
    reports().clear();
    EXPECT_EQ(variableStore.readLocationInt(c.code), c.readBack) << c.code;
  }
  // Sets never grow on a write.
  EXPECT_EQ(variableStore.variableSets[0].size(), 100u);
  EXPECT_EQ(variableStore.variableSets[3].size(), 5u);
  EXPECT_TRUE(variableStore.variableSets[9].empty());
}

// An override set before a map-self access names the map to use, and that access clears it.
TEST_F(StorageLocationTest, MapSelfVariablesGrowOnWriteAndFollowTheOverride) {
  variableStore.mapOverride = 7;
  variableStore.writeLocationInt(1000042, 5);  // event 4, slot 2 of map 7
  // The write grows the outer list to map 7 + 1 = 8, map 7's list to event 4 + 1 = 5 and that
  // event's slots to slot 2 + 1 = 3.
  ASSERT_EQ(variableStore.mapSelfVariables.size(), 8u);
  ASSERT_EQ(variableStore.mapSelfVariables[7].size(), 5u);
  EXPECT_EQ(variableStore.mapSelfVariables[7][4].size(), 3u);
  EXPECT_EQ(variableStore.mapOverride, -1);

  EXPECT_EQ(variableStore.readLocationInt(1000042), 0);  // the current map, 3
  variableStore.mapOverride = 7;
  variableStore.readLocationInt(1000000100);  // a database read leaves the override pending
  EXPECT_EQ(variableStore.mapOverride, 7);
  EXPECT_EQ(variableStore.readLocationInt(1000042), 5);
  variableStore.mapOverride = 7;
  // Slot 1 was never written, and this read still clears the override.
  EXPECT_EQ(variableStore.readLocationInt(1000041), 0);
  EXPECT_EQ(variableStore.mapOverride, -1);

  // A literal read takes the override too.
  variableStore.mapOverride = 7;
  variableStore.readLocationInt(5);
  EXPECT_EQ(variableStore.mapOverride, -1);

  // Without a map nothing is written.
  mapState.mapId = -1;
  // With mapId -1 the write leaves the list at 8 maps and the code reads 0.
  variableStore.writeLocationInt(1000011, 9);
  EXPECT_EQ(variableStore.mapSelfVariables.size(), 8u);
  EXPECT_EQ(variableStore.readLocationInt(1000011), 0);
}

// Codes without text read <<ERROR>>; text slots past the held lists, such as 3000050 or 15900005,
// read empty, without a report.
TEST_F(StorageLocationTest, TextReadsOverTheCodeTable) {
  struct Case {
    int32_t code;
    const char* expected;
    size_t reports;
  };
  const Case cases[] = {
      {5, "<<ERROR>>", 0},          {-5, "<<ERROR>>", 0},       {1500000, "<<ERROR>>", 1},
      {1000000, "<<ERROR>>", 0},    {2000005, "<<ERROR>>", 0},  {3000001, "one", 0},
      {3000050, "", 0},             {15000209, "ce2-slot9", 0}, {15000212, "<<ERROR>>", 0},
      {15900005, "", 0},            {9100019, "event1.png", 0}, {9100018, "<<ERROR>>", 0},
      {9100109, "<<ERROR>>", 0},    {9180009, "", 0},           {9180069, "<<ERROR>>", 0},
      {9900007, "", 0},             {8000000, "<<ERROR>>", 0},  {1000000101, "beta", 0},
      {1000000100, "<<ERROR>>", 0}, {1250000000, "<<ERROR>>", 0},
  };
  for (const Case& c : cases) {
    reports().clear();
    EXPECT_EQ(variableStore.readLocationString(c.code), c.expected) << c.code;
    EXPECT_EQ(reports().size(), c.reports) << c.code;
  }
}

TEST_F(StorageLocationTest, TextWrites) {
  variableStore.writeLocationString(3000050, nullptr, "fifty");
  // Writing string 50 grows the list to 50 + 1 = 51 entries.
  EXPECT_EQ(variableStore.stringVariables.size(), 51u);
  EXPECT_EQ(variableStore.readLocationString(3000050), "fifty");

  variableStore.writeLocationString(15000909, nullptr, "far");
  // Common event 9 grows the outer list to 9 + 1 = 10.
  EXPECT_EQ(variableStore.commonSelfStrings.size(), 10u);
  EXPECT_EQ(variableStore.readLocationString(15000909), "far");

  // Follower 1's graphic is field 9 of member 1; the write is expected to set graphic kind 1 and
  // flag the screen for new character graphics.
  variableStore.writeLocationString(9180019, nullptr, "follower1T.png");
  EXPECT_EQ(player.followers[0].graphicName, "follower1T.png");
  EXPECT_EQ(player.followers[0].graphicKind, 1);
  EXPECT_EQ(screenState.characterGraphicsChanged, 1);

  variableStore.writeLocationString(1000000101, nullptr, "gamma");
  EXPECT_EQ(userDatabase.types[0].text(1, 0), "gamma");
  EXPECT_TRUE(reports().empty());

  // Other information fields, an absent event or member: nothing at all.
  variableStore.writeLocationString(9100108, nullptr, "x");
  variableStore.writeLocationString(9100109, nullptr, "x");
  variableStore.writeLocationString(9180069, nullptr, "x");
  EXPECT_TRUE(reports().empty());

  // Each refused text write reports once and, like the other accesses, clears a pending map
  // override.
  const std::pair<int32_t, size_t> refused[] = {{1500000, 1}, {15000210, 1}, {5, 1}, {1600000, 1}, {1000000100, 1}};
  for (const auto& [code, count] : refused) {
    reports().clear();
    variableStore.mapOverride = 4;
    variableStore.writeLocationString(code, nullptr, "t");
    EXPECT_EQ(reports().size(), count) << code;
    EXPECT_EQ(variableStore.mapOverride, -1) << code;
  }
}

// The same value goes to field 6 of event 4 and of the hero, then is read back; without
// eight-direction graphics 7, 9 and 12 become 2 for the event but 8 for the party, while both keep
// 4 and turn 1 or 3 into 2.
TEST_F(StorageLocationTest, DirectionRuleDiffersForEventsAndParty) {
  struct Case {
    int32_t value;
    uint8_t eight;
    int16_t event;
    int16_t party;
  };
  const Case cases[] = {{7, 0, 2, 8}, {9, 0, 2, 8}, {3, 0, 2, 2}, {1, 0, 2, 2}, {5, 1, 2, 2}, {7, 1, 7, 7},
                        {4, 0, 4, 4}, {0, 1, 1, 1}, {12, 1, 9, 9}, {-3, 0, 2, 2}, {12, 0, 2, 8}};
  for (const Case& c : cases) {
    mapState.events[1].eightDirectionGraphics = c.eight;
    player.eightDirectionGraphics = c.eight;
    variableStore.writeLocationInt(9100046, c.value);
    variableStore.writeLocationInt(9180006, c.value);
    EXPECT_EQ(variableStore.readLocationInt(9100046), c.event) << c.value;
    EXPECT_EQ(variableStore.readLocationInt(9180006), c.party) << c.value;
  }
}

TEST_F(StorageLocationTest, CharacterFields) {
  variableStore.writeLocationInt(9100040, -3);  // tile x of event 4
  // The tile x is stored doubled, so -3 becomes -6.
  EXPECT_EQ(mapState.events[1].x, -6);
  mapState.events[1].x = -7;
  EXPECT_EQ(variableStore.readLocationInt(9100040), -3);  // truncated toward zero

  // 0x12345 is split: the low byte, 0x45, goes to the shadow number and the low 16 bits, 0x2345,
  // to the attached graphic.
  variableStore.writeLocationInt(9180005, 0x12345);  // hero attached graphic
  EXPECT_EQ(player.shadowNumber[0], 0x45);
  EXPECT_EQ(systemState.heroAttachedGraphic, 0x2345);
  variableStore.writeLocationInt(9180035, -2);  // follower 3
  EXPECT_EQ(systemState.followerAttachedGraphics[2], -2);
  // -2 is stored as given but reads back as its low byte, 254.
  EXPECT_EQ(variableStore.readLocationInt(9180035), 254);

  // A pixel offset moves the event by pixels inside its cell (half a
  // 32-pixel tile holds 16 of them), here where nothing blocks it.
  mapState.events[1].x = 4;
  // tileSize is a global, so it is restored before the next write.
  const int32_t savedTileSize = tileSize;
  tileSize = 32;
  variableStore.writeLocationInt(9100047, 12);  // pixel offset x
  EXPECT_EQ(variableStore.readLocationInt(9100047), 12);
  tileSize = savedTileSize;
  variableStore.writeLocationInt(9100040, INT_MAX);  // wraps, no fault
}

// Before the world joins the game state (or without a world at all) the
// character codes answer as for a missing character and change nothing.
TEST_F(StorageLocationTest, CharacterCodesWithoutAWorld) {
  // The links are saved and put back so that the later checks see the fixture's world again;
  // cleared links stand for a game state with no world joined.
  const GameStateLinks joined = gameStateLinks;
  gameStateLinks = GameStateLinks();
  EXPECT_EQ(variableStore.readLocationInt(9100040), 0);
  EXPECT_EQ(variableStore.readLocationInt(9180000), -1);
  EXPECT_EQ(variableStore.readLocationString(9100049), "<<ERROR>>");
  variableStore.writeLocationInt(9180005, 7);
  variableStore.writeLocationString(9180009, nullptr, "x.png");
  EXPECT_EQ(variableStore.readLocationInt(9000035), 0);  // the hero is at rest
  gameStateLinks = joined;
  // With the links back, the hero shows that neither write landed.
  EXPECT_NE(player.graphicName, "x.png");
  EXPECT_EQ(player.shadowNumber[0], 0);
}

TEST_F(StorageLocationTest, RandomNumbersStayInTheirBound) {
  for (int i = 0; i < 200; ++i) {
    // 8000006 draws from 0 to 6 inclusive, while 8000000 has a bound of 0 and so always gives 0.
    const int32_t r = variableStore.readLocationInt(8000006);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 6);
    EXPECT_EQ(variableStore.readLocationInt(8000000), 0);
  }
}

TEST_F(StorageLocationTest, ChangeableDatabaseGrowsOnReadOnlyWhenLive) {
  Database snapshot = changeableDatabase;
  // Missing data: the accessor reports and gives the field's default.
  EXPECT_EQ(variableStore.readLocationInt(1100000500, &snapshot), 55);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(snapshot.types[0].entryCount(), 1u);

  reports().clear();
  // A read of entry 5 in the live database grows it to 5 + 1 = 6 entries, without a report.
  EXPECT_EQ(variableStore.readLocationInt(1100000500), 55);  // the field's default
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 6u);
  EXPECT_TRUE(reports().empty());

  // A write grows the snapshot to entry 7 + 1 = 8 and leaves the live database at 6.
  variableStore.writeLocationInt(1100000700, 3, &snapshot);
  EXPECT_EQ(snapshot.types[0].entryCount(), 8u);
  EXPECT_EQ(variableStore.readLocationInt(1100000700, &snapshot), 3);
  EXPECT_EQ(changeableDatabase.types[0].entryCount(), 6u);
}

TEST_F(StorageLocationTest, DatabaseWriteToAMissingTypeReportsOnce) {
  variableStore.writeLocationInt(1005000000, 1);
  EXPECT_EQ(reports().size(), 1u);
  // The missing type 5 is not added.
  EXPECT_EQ(userDatabase.types.size(), 1u);

  // A save made from nothing has no Changeable Database: the resize and the
  // accessor report, nothing else.
  Database empty;
  reports().clear();
  variableStore.writeLocationInt(1100000000, 1, &empty);
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_TRUE(empty.types.empty());
}

TEST_F(StorageLocationTest, NumericLocations) {
  // Text slots and fields, and missing fields or types (1000000102, 1000000103, 1005000000), count
  // as non-numeric; codes in no band, such as -1 or INT_MAX, count as numeric.
  const std::pair<int32_t, bool> cases[] = {
      {-1, true},          {0, true},           {1600004, true},      {1600005, false},    {1600009, false},
      {1600010, true},     {2999999, true},     {3000000, false},     {3999999, false},    {9100009, false},
      {9100008, true},     {9199999, false},    {9190009, false},     {9900000, false},    {9999999, false},
      {15000005, false},   {15000009, false},   {15000010, true},     {15000004, true},    {16000000, true},
      {1000000100, true},  {1000000101, false}, {1000000102, false},  {1000000103, false}, {1005000000, false},
      {1100000000, true},  {1100000001, false}, {1314000000, true},   {1200000000, true},  {INT_MAX, true},
  };
  for (const auto& [code, numeric] : cases) EXPECT_EQ(variableStore.isNumericLocation(code), numeric) << code;
}

TEST_F(StorageLocationTest, ResolvedAddresses) {
  // The second argument is the running common event for the 1600000 band, with -1 for none; the
  // 15000000 form also resolves only when it isn't -1, and slots past the end, text slots, an
  // unheld common event and literals give null.
  EXPECT_EQ(variableStore.resolveLocationPointer(2000005, -1), &variableStore.variableSets[0][5]);
  EXPECT_EQ(variableStore.resolveLocationPointer(2000100, -1), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(1600005, 3), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(1600012, 3), &variableStore.commonSelfInts[3][12]);
  EXPECT_EQ(variableStore.resolveLocationPointer(1600012, -1), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(1600012, 4), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(15000305, 3), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(15000312, -1), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(15000312, 0), &variableStore.commonSelfInts[3][12]);
  EXPECT_EQ(variableStore.resolveLocationPointer(15000412, 0), nullptr);
  EXPECT_EQ(variableStore.resolveLocationPointer(5, 0), nullptr);
  // Database cells are never bound: a later write may grow the type.
  EXPECT_EQ(variableStore.resolveLocationPointer(1000000100, 0), nullptr);
}

}  // namespace
