/*
 * Tests the variable store and its save section. A new store takes its set sizes from the system
 * database and links to the live systemState; the section is written with writeVariableStore and
 * read with readVariableStore after beginSaveRead sets the buffer and format version. As SaveBytes
 * builds it, the section holds the random state, then map self variables (map count, event counts,
 * a byte count of slots), numbered sets, texts, and common-event integers and strings, each common
 * event led by a byte count. Reads keep lists that are longer than the save, grow shorter ones,
 * use 16-bit text lengths for version 110, and refuse bad counts, reporting an overrun when the
 * data ends early.
 */
#include "core/random.h"
#include "save_bytes.h"
#include "state_test_support.h"

namespace {

// The base fixture supplies the globals the store reads, systemDatabase and commonEvents among
// them.
class VariableStoreTest : public GameStateFixture {};

TEST_F(VariableStoreTest, ResetSizesTheSetsFromTheSystemDatabase) {
  // Ten set sizes give ten sets; a size of 0 leaves that set empty. Common self slots come out 4
  // by 100 integers and 4 by 5 strings.
  systemDatabase = makeSystemDatabase({500, 1, 2, 20, 0, 0, 0, 0, 0, 9});
  VariableStore store;
  ASSERT_EQ(store.variableSets.size(), 10u);
  EXPECT_EQ(store.variableSets[0], std::vector<int32_t>(500, 0));
  EXPECT_EQ(store.variableSets[3], std::vector<int32_t>(20, 0));
  EXPECT_TRUE(store.variableSets[4].empty());
  EXPECT_EQ(store.variableSets[9].size(), 9u);
  EXPECT_EQ(store.commonSelfInts, std::vector<std::vector<int32_t>>(4, std::vector<int32_t>(100, 0)));
  EXPECT_EQ(store.commonSelfStrings, std::vector<std::vector<std::string>>(4, std::vector<std::string>(5)));
  EXPECT_EQ(store.linkedSystemState, &systemState);
  EXPECT_EQ(store.mapOverride, -1);

  // With 15 types or fewer every set stays empty and writes report.
  systemDatabase = makeSystemDatabase({500}, 15);
  store = VariableStore();
  for (const auto& set : store.variableSets) EXPECT_TRUE(set.empty());
  reports().clear();
  // Location 2000000 lands in no set: the write adds exactly one report and the read gives 0.
  store.writeLocationInt(2000000, 1);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_EQ(store.readLocationInt(2000000), 0);

  // Missing set types among 16 to 23 leave those sets empty.
  systemDatabase = makeSystemDatabase({30, 4}, 17);
  store = VariableStore();
  EXPECT_EQ(store.variableSets[0].size(), 30u);
  EXPECT_EQ(store.variableSets[1].size(), 4u);
  EXPECT_TRUE(store.variableSets[5].empty());
}

// Covers negative numbers, empty and uneven inner lists, an empty string, multibyte UTF-8 text and
// the last slots of the common arrays (index 99 and 4), so a round trip meets each edge of the
// format.
VariableStore filledStore() {
  VariableStore s;
  s.mapSelfVariables = {{}, {{1, 2, 3}, {}, {4, -5, 6, 7, 8, 9, 10, 11, 12, 13}}};
  s.variableSets[0][99] = -123456;
  s.variableSets[2] = {1, 2, 3, 4, 5};
  s.stringVariables = {"", "text", "日本語"};
  s.commonSelfInts[1][99] = 42;
  s.commonSelfStrings[3][4] = "self";
  return s;
}

// Compares only the saved values; linkedSystemState and mapOverride are left out, since the
// reader's copy differs from the source there.
void expectSameValues(const VariableStore& a, const VariableStore& b) {
  EXPECT_EQ(a.mapSelfVariables, b.mapSelfVariables);
  EXPECT_EQ(a.variableSets, b.variableSets);
  EXPECT_EQ(a.stringVariables, b.stringVariables);
  EXPECT_EQ(a.commonSelfInts, b.commonSelfInts);
  EXPECT_EQ(a.commonSelfStrings, b.commonSelfStrings);
}

TEST_F(VariableStoreTest, SectionRoundTripIsByteExact) {
  const VariableStore source = filledStore();
  // Fixes the random state, which is written at the head of the section.
  nextRandom(2, 987654);
  const auto bytes = writeSection([&] { writeVariableStore(source); });

  beginSaveRead(bytes, saveFormatVersion);
  VariableStore read;
  // Ten empty sets, so every value comes from the bytes read.
  read.variableSets.assign(10, {});
  ASSERT_TRUE(readVariableStore(read, false));
  // The reader must stop on the section's last byte, neither short of it nor past it.
  EXPECT_EQ(saveBuffer.position, static_cast<int32_t>(bytes.size()));
  expectSameValues(read, source);
  // Writing the read store again must give identical bytes.
  EXPECT_EQ(writeSection([&] { writeVariableStore(read); }), bytes);
}

TEST_F(VariableStoreTest, OnlyALiveReadSetsTheRandomState) {
  // The two draws after the save are kept so the live read below can be checked against them.
  nextRandom(2, 4242);
  const auto bytes = writeSection([&] { writeVariableStore(variableStore); });
  const uint32_t afterSave1 = nextRandom(0);
  const uint32_t afterSave2 = nextRandom(0);

  nextRandom(2, 77);
  beginSaveRead(bytes, saveFormatVersion);
  VariableStore snapshot;
  ASSERT_TRUE(readVariableStore(snapshot, false));
  // A snapshot read (false) leaves the state seeded with 77 as it was.
  EXPECT_EQ(nextRandom(1), 77u);

  beginSaveRead(bytes, saveFormatVersion);
  // A live read (true) puts back the saved random state, so the next two draws repeat those made
  // after the save.
  ASSERT_TRUE(readVariableStore(variableStore, true));
  EXPECT_EQ(nextRandom(0), afterSave1);
  EXPECT_EQ(nextRandom(0), afterSave2);
}

TEST_F(VariableStoreTest, ReadingKeepsLongerListsAndAddsNewCommonEvents) {
  // A save of an older build of the game: 300 normal variables, 40 texts,
  // 3 common events; the game now has 500 variables, 50 texts and 5 events.
  SaveBytes b;
  b.i32(1).i32(0);  // random state, no maps
  b.i32(2).i32(300);
  for (int i = 0; i < 300; ++i) b.i32(i + 1);
  b.i32(0);  // set 1: none saved
  b.i32(40);
  for (int i = 0; i < 40; ++i) b.text32("s" + std::to_string(i));
  b.i32(3);
  for (int c = 0; c < 3; ++c) {
    b.u8(100);
    for (int i = 0; i < 100; ++i) b.i32(c * 1000 + i);
  }
  b.i32(3);
  for (int c = 0; c < 3; ++c) {
    b.u8(5);
    for (int i = 0; i < 5; ++i) b.text32("c" + std::to_string(c));
  }

  // Five common events now, against the three in the save.
  commonEvents.assign(5, CommonEvent{});
  VariableStore store;
  // Filled with 9s to show that slots past the saved data come back 0, not 9.
  store.variableSets[0].assign(500, 9);
  store.variableSets[1].assign(3, 9);
  store.stringVariables.assign(50, "old");
  beginSaveRead(b.bytes, saveFormatVersion);
  ASSERT_TRUE(readVariableStore(store, false));

  // The set count follows the save (2), while set 0 keeps its 500 length and set 1 its 3 slots,
  // zeroed since the save held none.
  EXPECT_EQ(store.variableSets.size(), 2u);
  ASSERT_EQ(store.variableSets[0].size(), 500u);
  EXPECT_EQ(store.variableSets[0][299], 300);
  EXPECT_EQ(store.variableSets[0][300], 0);
  EXPECT_EQ(store.variableSets[1], std::vector<int32_t>(3, 0));
  ASSERT_EQ(store.stringVariables.size(), 50u);
  EXPECT_EQ(store.stringVariables[39], "s39");
  // Texts past the saved 40 read empty, not "old".
  EXPECT_EQ(store.stringVariables[40], "");
  ASSERT_EQ(store.commonSelfInts.size(), 5u);
  EXPECT_EQ(store.commonSelfInts[2][99], 2099);
  // Events 3 and 4, new since the save, get 100 zero integers and five empty strings.
  EXPECT_EQ(store.commonSelfInts[4], std::vector<int32_t>(100, 0));
  ASSERT_EQ(store.commonSelfStrings.size(), 5u);
  EXPECT_EQ(store.commonSelfStrings[2][0], "c2");
  EXPECT_EQ(store.commonSelfStrings[4], std::vector<std::string>(5));

  // A save holding 600 normal variables grows the set.
  SaveBytes more;
  // Random state, no maps, one set of 600.
  more.i32(1).i32(0).i32(1).i32(600);
  for (int i = 0; i < 600; ++i) more.i32(7);
  more.i32(0).i32(0).i32(0);
  beginSaveRead(more.bytes, saveFormatVersion);
  ASSERT_TRUE(readVariableStore(store, false));
  EXPECT_EQ(store.variableSets[0], std::vector<int32_t>(600, 7));
}

TEST_F(VariableStoreTest, OldVersionsHaveShortTextLengths) {
  SaveBytes b;
  // Random state 5, one map with one event holding two slots.
  b.i32(5).i32(1).i32(1).u8(2).i32(11).i32(12);  // map 0, event 0: two slots
  b.i32(0);                                        // no sets
  b.i32(2).text16("first").text16("second");
  b.i32(0);
  b.i32(1).u8(5).text16("a").text16("b").text16("c").text16("d").text16("e");
  // Version 110 reads the 16-bit text lengths that text16 writes.
  beginSaveRead(b.bytes, 110);
  VariableStore store;
  ASSERT_TRUE(readVariableStore(store, false));
  EXPECT_EQ(store.mapSelfVariables[0][0], (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(store.stringVariables[0], "first");
  EXPECT_EQ(store.stringVariables[1], "second");
  EXPECT_EQ(store.commonSelfStrings[0][4], "e");
  EXPECT_EQ(saveBuffer.position, static_cast<int32_t>(b.bytes.size()));
}

TEST_F(VariableStoreTest, TextsOfSavesBefore125GetCurrentBlockHeaders) {
  VariableStore source;
  // An old backslash marker (0x01 0x01) and an old colour block.
  source.stringVariables = {std::string("a\x01\x01") + "b", std::string("\x01\x02\x0E\x0E\x18\x01") + "c"};
  const auto bytes = writeSection([&] { writeVariableStore(source); });
  // The same bytes read as version 124 have their old markers rewritten as the expected strings
  // show; as version 125 they come back unchanged.
  for (int16_t version : {int16_t{124}, int16_t{125}}) {
    beginSaveRead(bytes, version);
    VariableStore read;
    ASSERT_TRUE(readVariableStore(read, false)) << version;
    EXPECT_EQ(read.stringVariables[0], version < 125 ? std::string("a\x01\x02\x01") + "b" : source.stringVariables[0]);
    EXPECT_EQ(read.stringVariables[1],
              version < 125 ? std::string("\x01\x06\x02\x0E\x0E\x18\x01") + "c" : source.stringVariables[1]);
  }
}

TEST_F(VariableStoreTest, BadCountsAndShortBuffersFail) {
  struct Case {
    SaveBytes bytes;
    bool overrun;
  };
  // Rejected counts (-1 anywhere, 10000 sets, 10001 common events) fail with no overrun. Data
  // ending early, such as a set of 1000000 with one integer or a 50-byte text holding 1 byte,
  // fails with the overrun flag set.
  std::vector<Case> cases;
  cases.push_back({SaveBytes().i32(0).i32(-1), false});                      // map count
  cases.push_back({SaveBytes().i32(0).i32(1).i32(-1), false});               // event count
  cases.push_back({SaveBytes().i32(0).i32(0).i32(10000), false});            // set count
  cases.push_back({SaveBytes().i32(0).i32(0).i32(-1), false});
  cases.push_back({SaveBytes().i32(0).i32(0).i32(1).i32(-2), false});        // set length
  cases.push_back({SaveBytes().i32(0).i32(0).i32(0).i32(-1), false});        // text count
  cases.push_back({SaveBytes().i32(0).i32(0).i32(0).i32(0).i32(10001), false});
  cases.push_back({SaveBytes().i32(0).i32(0).i32(0).i32(0).i32(0).i32(-1), false});
  cases.push_back({SaveBytes().i32(0).i32(0).i32(1).i32(1000000).i32(5), true});  // set past the end
  cases.push_back({SaveBytes().i32(0).i32(2000000000), true});                      // maps past the end
  cases.push_back({SaveBytes().i32(0).i32(0).i32(0).i32(1).i32(-5), true});        // negative text length
  cases.push_back({SaveBytes().i32(0).i32(0).i32(0).i32(1).i32(50).u8('x'), true});
  cases.push_back({SaveBytes().i32(0).i32(0), true});
  for (size_t i = 0; i < cases.size(); ++i) {
    beginSaveRead(cases[i].bytes.bytes, saveFormatVersion);
    // A fresh store for each case, so a partial read from one case cannot carry into the next.
    VariableStore store;
    EXPECT_FALSE(readVariableStore(store, false)) << i;
    EXPECT_EQ(saveBuffer.overrun != 0, cases[i].overrun) << i;
  }
}

}  // namespace
