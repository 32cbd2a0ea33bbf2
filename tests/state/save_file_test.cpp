// Save files end to end: written by code in a scratch game folder, then
// read back, cut short, damaged and refused.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>

#include "app/subsystem_links.h"
#include "core/globals.h"
#include "core/random.h"
#include "data/database_access.h"
#include "data/database_files.h"
#include "data/database_save.h"
#include "data/game_basic_data.h"
#include "data/file_rewrite.h"
#include "data/scrambler.h"
#include "interpreter/event_interpreter.h"
#include "memory_growth.h"
#include "platform/file_paths.h"
#include "save_bytes.h"
#include "save_game_folder.h"
#include "saved_part_swap.h"
#include "state/replay_recorder.h"
#include "state/save_buffer.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "state/save_variables.h"
#include "state/game_state_links.h"
#include "state/saved_parts.h"
#include "state_test_support.h"
#include "world/map_scene.h"
#include "world/world_save_records.h"

namespace fs = std::filesystem;

namespace {

// The hero a snapshot holds, as the world keeps it.
const Game_Player& heroOf(const SaveSnapshot& snapshot) {
  // The reference form of std::any_cast throws std::bad_any_cast if the part holds no Game_Player.
  return std::any_cast<const Game_Player&>(snapshot.parts[savedPlayerPart]);
}

void putFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tests call kitForgetPathCache after every change they make to the save folder directly.
  kitForgetPathCache();
}

class SaveFileTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(game_.prepare("kova_save"));
    folder_ = game_.folder;
    // Every test starts outside replay playback and with sceneState 1, which several tests check
    // is still 1 after a refused load.
    replayPlayback = 0;
    screenState.sceneState = 1;
  }
  void TearDown() override {
    game_.restore();
    GameStateFixture::TearDown();
  }

  // A game state with a value in every implemented section.
  void fillLiveState() {
    // Each value differs from a fresh state, so a round trip through a save shows whether it was
    // carried.
    variableStore.variableSets[0][5] = 1234;
    variableStore.variableSets[1][2] = -7;
    variableStore.stringVariables.assign(3, "");
    variableStore.stringVariables[1] = "名前";
    systemState.systemValue9 = 77;
    systemState.bgmFile = "bgm/field.ogg";
    changeableDatabase.types[0].numbers(0)[0] = 99;
    player.graphicName = "hero$.png";
    player.x = 6;
  }

  std::string path(int slot) {
    std::string p;
    EXPECT_TRUE(saveFilePath(kDefaultSavePrefix, slot, p));
    return p;
  }

  SaveGameFolder game_;
  fs::path folder_;
};

// Saves to slot after slot, each holding a long text, keep the cache within
// its bound: snapshots the disk holds are dropped and read again from their
// files when asked for, so every save still reads as it was made.
TEST_F(SaveFileTest, SavesToManySlotsKeepTheCacheWithinItsBound) {
  constexpr int64_t kMiB = int64_t{1} << 20;
  // A 3 MiB bound with 1 MiB of text in each save leaves room for about three snapshots besides
  // the newest.
  setCachedSaveByteLimit(3 * kMiB);
  variableStore.stringVariables.assign(6, "");
  for (int slot = 1; slot <= 10; ++slot) {
    variableStore.stringVariables[5] = std::string(static_cast<size_t>(kMiB), static_cast<char>('a' + slot));
    // heldTextBytes is recounted after the direct assignment above, which bypasses the store's own
    // accounting.
    variableStore.heldTextBytes = countHeldTextBytes(variableStore);
    variableStore.variableSets[0][5] = slot;
    ASSERT_TRUE(saveToSlot(slot, kDefaultSavePrefix));
    int64_t held = 0;
    for (const auto& [path, snapshot] : saveManager.snapshots) held += cachedSnapshotBytes(snapshot);
    // The save just made stays beside what the bound holds.
    EXPECT_LE(held, 3 * kMiB + cachedSnapshotBytes(saveManager.snapshots[path(slot)])) << "slot " << slot;
  }
  // At most four snapshots: three within the bound plus the one just saved.
  EXPECT_LE(saveManager.snapshots.size(), 4u);
  // The save just made is still answered from the cache.
  EXPECT_EQ(saveManager.loadedPaths[path(10)], 1);
  for (int slot = 1; slot <= 10; ++slot) {
    SCOPED_TRACE(slot);
    // Every slot, including those dropped from the cache, reads back its own number and letter
    // text; 2000005 and 3000005 reach variableSets[0][5] and stringVariables[5] of the save.
    EXPECT_EQ(readSaveVariable(saveManager, slot, 2000005, kDefaultSavePrefix), slot);
    EXPECT_TRUE(readSaveString(saveManager, slot, 3000005, kDefaultSavePrefix) ==
                std::string(static_cast<size_t>(kMiB), static_cast<char>('a' + slot)));
  }
  setCachedSaveByteLimit(0);
  EXPECT_TRUE(reports().empty());
}

// Texts written into saves count toward the bound on the texts the live
// variables hold, and are refused alike; once the disk holds those saves
// their texts give the room back, and still read as they were written.
TEST_F(SaveFileTest, TextsWrittenIntoSavesShareTheBoundOnTexts) {
  constexpr int64_t kQuarterMiB = int64_t{1} << 18;
  const std::string text(static_cast<size_t>(kQuarterMiB), 'q');
  // Room for exactly four quarter-MiB texts.
  setHeldTextByteLimit(4 * kQuarterMiB);
  variableStore.stringVariables.assign(3, "");
  // The live text at 3000001 takes the first of the four.
  variableStore.writeLocationString(3000001, nullptr, text);
  ASSERT_FALSE(takeHeldTextRefusal());
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    writeSaveString(saveManager, slot, 3000005, text, kDefaultSavePrefix);
    // Slots 1 to 3 fit beside the live text, so only the fourth saved copy is refused.
    EXPECT_EQ(takeHeldTextRefusal(), slot == 4) << "the live text and three saved copies fill the bound";
  }
  // The refused copy leaves slot 4's text empty.
  EXPECT_EQ(readSaveString(saveManager, 4, 3000005, kDefaultSavePrefix), "");
  // With three saved copies still waiting to be written and one live text, a second live text
  // finds no room.
  variableStore.writeLocationString(3000002, nullptr, text);
  EXPECT_TRUE(takeHeldTextRefusal()) << "saved texts waiting for the disk took the room";
  flushDirtySaves();
  variableStore.writeLocationString(3000002, nullptr, text);
  EXPECT_FALSE(takeHeldTextRefusal()) << "saves on disk still took the room";
  // The live text written after the flush is held in full.
  EXPECT_TRUE(variableStore.stringVariables[2] == text);
  for (int slot = 1; slot <= 3; ++slot)
    EXPECT_TRUE(readSaveString(saveManager, slot, 3000005, kDefaultSavePrefix) == text) << "slot " << slot;
  setHeldTextByteLimit(0);
}

TEST_F(SaveFileTest, NamesFollowThePrefixAndSlot) {
  // Slots are padded to two digits and get the .sav suffix; slot 100 simply grows to three digits.
  EXPECT_EQ(saveFileName("Save/SaveData", 7), "Save/SaveData07.sav");
  EXPECT_EQ(saveFileName("Save/SaveData", 100), "Save/SaveData100.sav");
  // Slot 0 uses the prefix as the whole name, with no number or suffix.
  EXPECT_EQ(saveFileName("Save/Extra.bin", 0), "Save/Extra.bin");
  EXPECT_EQ(saveFileName("Save/SaveData", -1), "Save/SaveData-01.sav");
  std::string p;
  // Each prefix leaves the game folder by parent steps, an absolute path or a drive letter; none
  // yields a path, a load, a save or a pending write.
  for (const char* bad : {"../x", "/etc/passwd", "Save/../../x", "C:/x"}) {
    EXPECT_FALSE(saveFilePath(bad, 0, p)) << bad;
    EXPECT_FALSE(loadSaveFile(saveManager, 0, false, false, bad)) << bad;
    EXPECT_FALSE(saveToSlot(0, bad)) << bad;
    writeSaveVariable(saveManager, 0, 2000005, 1, bad);
  }
  EXPECT_TRUE(saveManager.dirtyPaths.empty());
  // Not even the Save folder is created by the refused calls.
  EXPECT_FALSE(fs::exists(folder_ / "Save"));
}

TEST_F(SaveFileTest, WriteThenProbeGivesTheSameStateAndBytes) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(3, kDefaultSavePrefix));
  // A successful save records its slot as the last one saved.
  EXPECT_EQ(systemState.lastSaveSlot, 3);
  const std::vector<uint8_t> bytes = fileBytes(path(3));
  ASSERT_GT(bytes.size(), 30u);
  // Byte 6 holds the 0x55 marker that the hand-built files here also set.
  EXPECT_EQ(bytes[6], 0x55);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(saveManager.snapshots[path(3)].systemState.heldSaveData, 1);

  SaveManager other;
  // A separate manager has nothing cached, so the probe must read the file.
  ASSERT_TRUE(loadSaveFile(other, 3, false, false, kDefaultSavePrefix));
  EXPECT_TRUE(reports().empty());
  SaveSnapshot& read = other.snapshots[path(3)];
  // The read snapshot's variables point at its own systemState, not at the live one.
  EXPECT_EQ(read.variables.linkedSystemState, &read.systemState);
  EXPECT_EQ(read.variables.variableSets, variableStore.variableSets);
  EXPECT_EQ(read.variables.stringVariables[1], "名前");
  EXPECT_EQ(read.systemState.systemValue9, 77);
  EXPECT_EQ(read.systemState.bgmFile, "bgm/field.ogg");
  EXPECT_EQ(read.database.types[0].numbers(0)[0], 99);
  EXPECT_EQ(heroOf(read).graphicName, "hero$.png");
  EXPECT_EQ(heroOf(read).x, 6);
  EXPECT_EQ(read.systemState.heldSaveData, 1);

  // The same snapshot written again with the same seed is the same file.
  SaveSnapshot& written = saveManager.snapshots[path(3)];
  // Both builds use seed 42, so equal bytes show the snapshot read back holds everything the
  // written one did.
  const auto a = buildSaveFileBytes(written, 42);
  const auto b = buildSaveFileBytes(read, 42);
  EXPECT_EQ(a, b);

  // The seeds sit at bytes 0, 3 and 9, where saveHoldingPictures also puts them; running
  // scrambleDataFile with them from byte 20 to the end gives the plain body.
  const auto plain = [&] {
    auto copy = a;
    const uint8_t seeds[3] = {copy[0], copy[3], copy[9]};
    scrambleDataFile(copy, 20, copy.size(), 3, seeds, 0, nullptr, "");
    return copy;
  }();
  // The plain body starts with the 25 written before the title and ends with the closing 25; the
  // byte before that is the replay section's present flag.
  EXPECT_EQ(plain[20], 25);
  EXPECT_EQ(plain.back(), 25);
  EXPECT_EQ(plain[plain.size() - 2], 0) << "replay section: no record";
}

// The load takes the variables the file check read; every part of them,
// and the random state saved beside them, must still reach the running game.
TEST_F(SaveFileTest, LoadBringsBackEveryKindOfVariableAndTheRandomState) {
  fillLiveState();
  variableStore.writeLocationInt(1100001, 5);  // a self variable of this map's event 1
  ASSERT_FALSE(variableStore.commonSelfInts.empty());
  variableStore.commonSelfInts[0][3] = 31;
  // The state after seeding with 4242 is the one saved, and the load must bring it back over the 7
  // seeded later.
  nextRandom(2, 4242);
  const uint32_t saved = nextRandom(1);
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  // A full copy taken right after the save, compared with the store after the load.
  const VariableStore before = variableStore;
  variableStore.variableSets[1][2] = 0;
  variableStore.stringVariables[1] = "";
  variableStore.commonSelfInts[0][3] = 0;
  // Clearing the map self variables checks that they come back from the save and not from what the
  // store still held.
  variableStore.mapSelfVariables.clear();
  nextRandom(2, 7);
  // apply=true makes this a full load into the running game rather than a probe.
  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  EXPECT_EQ(nextRandom(1), saved);
  EXPECT_EQ(variableStore.variableSets, before.variableSets);
  EXPECT_EQ(variableStore.stringVariables, before.stringVariables);
  EXPECT_EQ(variableStore.commonSelfInts, before.commonSelfInts);
  EXPECT_EQ(variableStore.commonSelfStrings, before.commonSelfStrings);
  EXPECT_EQ(variableStore.mapSelfVariables, before.mapSelfVariables);
  // The loaded store must point at the live systemState, not at the copy inside the snapshot it
  // came from.
  EXPECT_EQ(variableStore.linkedSystemState, &systemState);
}

TEST_F(SaveFileTest, LoadMakesTheSaveTheRunningGameAndEmptiesTheCache) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  variableStore.variableSets[0][5] = 0;
  systemState.systemValue9 = 1;
  changeableDatabase.types[0].numbers(0)[0] = 0;
  // A full load, after the running game was changed in three places.
  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  EXPECT_EQ(variableStore.variableSets[0][5], 1234);
  EXPECT_EQ(variableStore.linkedSystemState, &systemState);
  EXPECT_EQ(systemState.systemValue9, 77);
  EXPECT_EQ(systemState.lastSaveSlot, 1);
  EXPECT_EQ(changeableDatabase.types[0].numbers(0)[0], 99);
  // The screen is told that the whole game state was replaced.
  EXPECT_EQ(screenState.stateReplaced, 1);
  // A full load also empties the snapshot cache.
  EXPECT_TRUE(saveManager.snapshots.empty());
}

// A load reads the User and System Databases as their files are at that
// moment, however little they changed since the load before, and takes the
// Changeable Database from the save.
TEST_F(SaveFileTest, ALoadReadsTheDatabaseFilesAsTheyAreNow) {
  std::string error;
  Database system;
  system.kind = kSystemDatabase;
  for (const char* name : {"Maps", "BGM", "BGS", "SE"}) addDatabaseType(system, name, {"File"}, {2000}, {{"x", {}, {"a"}}});
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kSystemDatabaseStem, system, {}, &error)) << error;
  Database user;
  user.kind = kUserDatabase;
  addDatabaseType(user, "Items", {"Price"}, {1000}, {{"Herb", {10}, {}}});
  ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, user, {}, &error)) << error;
  fillLiveState();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  setSaveLoadDatabaseReload(nullptr);

  // Both ways of rewriting the user file are tried: by another program and by this one.
  for (RewriteBy by : {RewriteBy::anotherProgram, RewriteBy::thisProgram}) {
    SCOPED_TRACE(by == RewriteBy::thisProgram ? "this program" : "another program");
    letFilesSettle();
    // Two loads in a row with nothing changed between them; each must still read the user file,
    // because the -1 written into its cell is gone both times.
    for (int load = 0; load < 2; ++load) {
      changeableDatabase.types[0].numbers(0)[0] = 0;
      setDatabaseInt(userDatabase, 0, 0, 0, -1);
      ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
      EXPECT_EQ(getDatabaseInt(userDatabase, 0, 0, 0), user.types[0].number(0, 0));
      EXPECT_EQ(getDatabaseDataCount(systemDatabase, 1), 11);
      // The Changeable Database comes from the save, so the 0 written before each load is replaced
      // by the saved 99.
      EXPECT_EQ(changeableDatabase.types[0].numbers(0)[0], 99);
    }
    // The price goes up by one; a new user file is written in a scratch folder and its bytes are
    // put over the live one with rewriteKeepingTime.
    user.types[0].numbers(0)[0] += 1;
    const std::string scratch = exeFolder + "Scratch/";
    ASSERT_TRUE(writeDatabaseFiles(scratch, kUserDatabaseStem, user, {}, &error)) << error;
    const std::vector<uint8_t> bytes = fileBytes(scratch + kUserDatabaseStem + ".dat");
    ASSERT_NO_FATAL_FAILURE(rewriteKeepingTime(dataPath + kUserDatabaseStem + ".dat", bytes, by));
    ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
    // Even this small change is seen by the next load.
    EXPECT_EQ(getDatabaseInt(userDatabase, 0, 0, 0), user.types[0].number(0, 0));
    EXPECT_EQ(changeableDatabase.types[0].numbers(0)[0], 99);
  }
}

// Everything a refused load must leave alone.
struct LiveFingerprint {
  std::vector<std::vector<int32_t>> sets;
  int32_t value9;
  int32_t dbCell;
  std::string hero;
  int32_t heroX;
  size_t followers;
  int32_t mapId;
  std::vector<int32_t> eventIds;
  // Reads the live globals when constructed, so a second fingerprint taken later can be compared
  // field by field.
  explicit LiveFingerprint()
      : sets(variableStore.variableSets),
        value9(systemState.systemValue9),
        dbCell(changeableDatabase.types[0].numbers(0)[0]),
        hero(player.graphicName),
        heroX(player.x),
        followers(player.followers.size()),
        mapId(mapState.mapId) {
    for (const Game_Event& event : mapState.events) eventIds.push_back(event.id);
  }
  // The defaulted comparison covers every field, event ids included.
  bool operator==(const LiveFingerprint&) const = default;
};

TEST_F(SaveFileTest, EveryTruncationAndEveryFlippedByteIsRefusedWithoutTouchingTheGame) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(2, kDefaultSavePrefix));
  // Slot 4 is a bystander: no refused load of slot 2 may change its file.
  ASSERT_TRUE(saveToSlot(4, kDefaultSavePrefix));
  const std::vector<uint8_t> good = fileBytes(path(2));
  const std::vector<uint8_t> other = fileBytes(path(4));
  variableStore.variableSets[0][5] = 555;  // the running game differs from the save
  const LiveFingerprint before;

  auto expectRefused = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    // Removes files renamed with .broken by earlier cases, so every case starts without them.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder_ / "Save")) {
      if (e.path().filename().string().find(".broken") != std::string::npos) fs::remove(e.path());
    }
    putFile(path(2), bytes);
    // Dropping the cached snapshot and the loaded mark makes both loads below read the new bytes.
    saveManager.snapshots.erase(path(2));
    saveManager.loadedPaths.erase(path(2));
    // Both the probe and the full load must refuse, and neither may touch the running game or the
    // other save.
    EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix)) << what;
    EXPECT_FALSE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix)) << what;
    EXPECT_TRUE(LiveFingerprint() == before) << what;
    EXPECT_EQ(fileBytes(path(4)), other) << what;
  };
  // Every prefix, from empty to one byte short of the full file.
  for (size_t length = 0; length < good.size(); ++length) {
    expectRefused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)),
                  "cut to " + std::to_string(length));
  }
  for (size_t at = 20; at < good.size(); ++at) {
    auto bad = good;
    bad[at] ^= 0x5A;
    expectRefused(bad, "flipped byte " + std::to_string(at));
  }
  auto badSum = good;
  // Byte 2 holds the checksum, where saveHoldingPictures also puts it.
  badSum[2] ^= 1;
  expectRefused(badSum, "checksum");
  // The checksum refusal renames the file with .broken.
  EXPECT_TRUE(fs::exists(path(2) + ".broken"));
  // No refusal changes the scene.
  EXPECT_EQ(screenState.sceneState, 1);
}

TEST_F(SaveFileTest, UpTo199BytesAfterTheTrailerAreTolerated) {
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  const auto good = fileBytes(path(1));
  // 199 zero bytes after the trailer are still accepted; 200 are refused.
  for (size_t extra : {size_t{199}, size_t{200}}) {
    auto bytes = good;
    bytes.resize(bytes.size() + extra, 0);
    putFile(path(1), bytes);
    // A fresh manager has nothing cached, so each probe reads the file.
    SaveManager fresh;
    EXPECT_EQ(loadSaveFile(fresh, 1, false, false, kDefaultSavePrefix), extra == 199) << extra;
  }
}

TEST_F(SaveFileTest, BrokenRenamesNeverReplaceAFile) {
  putFile(path(5), std::vector<uint8_t>(40, 0));  // plain, marker missing
  // A file already holds the .broken name, so the rename takes .brokenx and the earlier .broken
  // keeps its bytes.
  putFile(path(5) + ".broken", {1, 2, 3});
  EXPECT_FALSE(loadSaveFile(saveManager, 5, false, false, kDefaultSavePrefix));
  EXPECT_EQ(fileBytes(path(5) + ".broken"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(fs::exists(path(5) + ".brokenx"));
  ASSERT_FALSE(reports().empty());
}

// A plain file (all seeds 0) with the given title and version.
std::vector<uint8_t> handBuiltHeader(const std::string& title, int16_t version) {
  SaveBytes b;
  // Twenty header bytes with only the 0x55 marker set at byte 6, so every seed is 0.
  for (int i = 0; i < 20; ++i) b.u8(i == 6 ? 0x55 : 0);
  b.u8(25).text16(title).i16(version);
  // 300 zero bytes after the version.
  for (int i = 0; i < 300; ++i) b.u8(0);
  return b.bytes;
}

TEST_F(SaveFileTest, ForeignAndNewerSavesAreRenamedAnotherGame) {
  struct Case {
    std::string title;
    int16_t version;
  };
  for (const Case& c : {Case{"Quest", 140}, Case{"Other", 139}}) {
    reports().clear();
    putFile(path(6), handBuiltHeader(c.title, c.version));
    // An existing .anotherGame file sends the rename to .anotherGamex instead.
    putFile(path(6) + ".anotherGame", {9});
    EXPECT_FALSE(loadSaveFile(saveManager, 6, false, false, kDefaultSavePrefix));
    EXPECT_FALSE(fs::exists(path(6)));
    EXPECT_EQ(fileBytes(path(6) + ".anotherGame"), (std::vector<uint8_t>{9}));
    EXPECT_TRUE(fs::exists(path(6) + ".anotherGamex"));
    ASSERT_EQ(reports().size(), 1u);
    if (c.title == "Other") {
      // For the foreign title, the report's second line names that title.
      EXPECT_NE(reports()[0].line2.find("Other"), std::string::npos);
    }
    EXPECT_NE(saveManager.loadedPaths[path(6)], 1);
    // Undoes the rename and forgets the slot's missing mark, so the next case probes the slot
    // afresh.
    fs::remove(path(6) + ".anotherGamex");
    saveManager.missingPaths.clear();
  }
}

// 55 bytes: the title block, then a map section whose tile layers claim
// w x h cells. The product of such sizes once overflowed before its sign
// was tested.
TEST_F(SaveFileTest, LayerSizesThatOverflowAreADamagedSave) {
  SaveBytes b;
  for (int i = 0; i < 20; ++i) b.u8(i == 6 ? 0x55 : 0);
  b.u8(25).text16("Quest").i16(saveFormatVersion);
  // After the title block come six 32-bit fields; the two INT32_MAX fields are the claimed layer
  // sizes whose product passes any 32-bit range.
  b.i32(1).i32(0).i32(0).i32(INT32_MAX).i32(INT32_MAX).i32(0);
  // 20 + 1 + (2 + 5 + 1) + 2 + 6 × 4 = 55.
  ASSERT_EQ(b.bytes.size(), 55u);
  putFile(path(3), b.bytes);
  const LiveFingerprint before;
  // The probe renames the file to .broken; the full load, which comes second, finds that name
  // taken and uses .brokenx; the file is put back after each.
  for (bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "load" : "probe");
    reports().clear();
    EXPECT_FALSE(loadSaveFile(saveManager, 3, apply, false, kDefaultSavePrefix));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].line1.find("セーブデータが破損しています"), std::string::npos) << reports()[0].line1;
    EXPECT_TRUE(fs::exists(path(3) + (apply ? ".brokenx" : ".broken")));
    putFile(path(3), b.bytes);
  }
  EXPECT_TRUE(LiveFingerprint() == before);
  // Refusing must not allocate room for the claimed cells: the peak memory growth of a probe stays
  // under kRefusalMemoryLimit.
  EXPECT_LT(peakMemoryGrowth([&] { loadSaveFile(saveManager, 3, false, false, kDefaultSavePrefix); }),
            kRefusalMemoryLimit);
}

// The bytes `sections` writes: one pass counts them, the second writes.
template <typename Sections>
std::vector<uint8_t> writeSaveBytes(Sections sections) {
  beginSaveWrite(true);
  sections();
  const int32_t length = saveBuffer.position;
  beginSaveWrite(false, length);
  sections();
  // The data is moved out and the buffer cleared, so the global buffer keeps none of it.
  std::vector<uint8_t> bytes = std::move(saveBuffer.data);
  saveBuffer.data.clear();
  return bytes;
}

// A plain save of an older format, its sections written in that layout.
std::vector<uint8_t> handBuiltSave(int16_t version, SaveSnapshot& s) {
  auto sections = [&] {
    for (int i = 0; i < 20; ++i) saveWriteByte(i == 6 ? 0x55 : 0);
    saveWriteByte(25);
    saveWriteText16("Quest");
    saveWriteInt16(version);
    // Setting the buffer's version before the sections makes each section writer use that
    // version's layout.
    saveBuffer.version = version;
    writeSavedPart(savedMapPart, s.parts);
    writeSystemState(s.systemState);
    writeVariableStore(s.variables);
    writeSavedPart(savedPlayerPart, s.parts);
    writeSavedPart(savedPicturePart, s.parts);
    std::vector<uint8_t> db;
    writeDatabaseSection(db, s.database);
    saveWriteBytes(db.data(), static_cast<int32_t>(db.size()));
    // A replay present flag of 0, then the closing 25.
    saveWriteByte(0);
    saveWriteByte(25);
  };
  return writeSaveBytes(sections);
}

TEST_F(SaveFileTest, AnOlderFormatIsReadByItsOwnLayout) {
  fillLiveState();
  // The hero's pixel offset is set so the test can see that the version 138 layout carries it.
  player.pixelOffsetX = 5;
  SaveSnapshot snapshot;
  snapshot.variables = variableStore;
  snapshot.systemState = systemState;
  snapshot.parts[savedPlayerPart] = player;
  snapshot.database = changeableDatabase;
  // Points the copied variables at this snapshot's own systemState.
  snapshot.relink();
  putFile(path(1), handBuiltSave(138, snapshot));
  ASSERT_TRUE(loadSaveFile(saveManager, 1, false, false, kDefaultSavePrefix));
  SaveSnapshot& read = saveManager.snapshots[path(1)];
  EXPECT_EQ(read.variables.variableSets[0][5], 1234);
  EXPECT_EQ(heroOf(read).pixelOffsetX, 5);
  EXPECT_EQ(read.database.types[0].numbers(0)[0], 99);

  EXPECT_TRUE(reports().empty());
}

// The pictures' section read by a reader that cannot read records yet, as
// a part whose owner is older than the save would be.
bool refusePictureRecords() {
  int16_t count = 0;
  if (!saveReadInt16(count)) return false;
  // Any record marks the buffer unsupported; a count of 0 reads as success.
  if (count > 0) saveBuffer.unsupported = 1;
  return count == 0;
}

void readPicturesAsAnOlderPlayer(SavedPartOps& pictures) {
  // Both the snapshot reader and the live reader are replaced, so a probe and a full load meet the
  // same refusal.
  pictures.read = [](std::any&) { return refusePictureRecords(); };
  pictures.readLive = [] { return refusePictureRecords(); };
}

// A save of the running game whose pictures section holds two records of
// 90 bytes, scrambled with `seeds` (all 0: plain).
std::vector<uint8_t> saveHoldingPictures(const std::array<uint8_t, 3>& seeds) {
  SaveSnapshot s = snapshotOfLiveGame();
  auto sections = [&] {
    for (int i = 0; i < 20; ++i) saveWriteByte(0);
    saveWriteByte(25);
    writeSaveTitle();
    writeSavedPart(savedMapPart, s.parts);
    writeSystemState(s.systemState);
    writeVariableStore(s.variables);
    writeSavedPart(savedPlayerPart, s.parts);
    // A count of 2, then 90 bytes that the older reader never gets to.
    saveWriteInt16(2);
    for (int i = 0; i < 90; ++i) saveWriteByte(static_cast<uint8_t>(i * 7));
    std::vector<uint8_t> db;
    writeDatabaseSection(db, s.database);
    saveWriteBytes(db.data(), static_cast<int32_t>(db.size()));
    saveWriteByte(0);
    saveWriteByte(25);
  };
  std::vector<uint8_t> bytes = writeSaveBytes(sections);
  uint8_t checks[3] = {0, 0, 0};
  // Scrambles from byte 20 to the end and collects the check byte; the seeds then go to bytes 0, 3
  // and 9, the check to byte 2 and the marker to byte 6.
  scrambleDataFile(bytes, 20, bytes.size(), 3, seeds.data(), -1, checks, "");
  bytes[0] = seeds[0];
  bytes[3] = seeds[1];
  bytes[9] = seeds[2];
  bytes[2] = checks[0];
  bytes[6] = 0x55;
  return bytes;
}

TEST_F(SaveFileTest, ASaveHoldingAPartThatCannotBeReadYetIsRefusedButKept) {
  const SavedPartSwap olderReader(savedPicturePart, readPicturesAsAnOlderPlayer);
  const std::string refusal =
      "このセーブデータには、このバージョンのプレイヤーではまだ読み込めない内容が含まれています。ファイルはそのまま残しました";
  fillLiveState();
  for (const auto& seeds : {std::array<uint8_t, 3>{0x3C, 0x11, 0xA5}, std::array<uint8_t, 3>{0, 0, 0}}) {
    SCOPED_TRACE(seeds[0] == 0 ? "plain" : "scrambled");
    std::vector<uint8_t> bytes = saveHoldingPictures(seeds);
    // Up to 199 bytes may follow a save's trailer; the checksum ends there.
    if (seeds[0] != 0) bytes.resize(bytes.size() + 150, 0x19);
    putFile(path(2), bytes);
    variableStore.variableSets[0][5] = 555;
    const LiveFingerprint before;
    reports().clear();
    // A fresh manager, so no mark from the previous case carries over.
    saveManager = SaveManager();

    // The probe refuses with the unsupported-content message and names the file on the third line.
    EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].line2, refusal);
    EXPECT_EQ(reports()[0].line3, path(2));
    // Asked again, the probe answers from its mark without a second report.
    EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix));
    EXPECT_EQ(reports().size(), 1u);
    // Reading one value from the save gives 0, not the value it holds.
    EXPECT_EQ(readSaveVariable(saveManager, 2, 2000005, kDefaultSavePrefix), 0);
    // A value written into it must not make a new save in its place.
    writeSaveVariable(saveManager, 2, 2000005, 1, kDefaultSavePrefix);
    flushDirtySaves();

    // A full load and a replay load refuse as well, each with its own report: three in all.
    EXPECT_FALSE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix));
    EXPECT_FALSE(loadSaveFile(saveManager, 2, false, true, kDefaultSavePrefix));
    EXPECT_EQ(reports().size(), 3u);
    EXPECT_TRUE(LiveFingerprint() == before);
    EXPECT_EQ(screenState.sceneState, 1);
    EXPECT_EQ(replayPlayback, 0);
    EXPECT_NE(saveManager.loadedPaths[path(2)], 1);
    // The file keeps its bytes and its name, unlike a broken save.
    EXPECT_EQ(fileBytes(path(2)), bytes);
    EXPECT_FALSE(fs::exists(path(2) + ".broken"));

    // Saving the running game there replaces it as any save does.
    ASSERT_TRUE(saveToSlot(2, kDefaultSavePrefix));
    // Once replaced by a normal save, the slot probes again.
    EXPECT_TRUE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix));
  }
}

TEST_F(SaveFileTest, ASaveHoldingAPartThatCannotBeReadYetWithABadChecksumIsBroken) {
  const SavedPartSwap olderReader(savedPicturePart, readPicturesAsAnOlderPlayer);
  std::vector<uint8_t> bytes = saveHoldingPictures({0x3C, 0x11, 0xA5});
  // With the checksum wrong the file is treated as broken rather than unsupported: renamed and
  // left unmarked.
  bytes[2] ^= 0x40;
  putFile(path(2), bytes);
  EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix));
  EXPECT_FALSE(fs::exists(path(2)));
  EXPECT_TRUE(fs::exists(path(2) + ".broken"));
  EXPECT_NE(saveManager.unsupportedPaths[path(2)], 1);
}

TEST_F(SaveFileTest, EveryKindOfLoadLeavesNoInterpreterRunning) {
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  struct Kind {
    bool apply, replay;
  };
  EventInterpreter running;
  // A probe, a replay load and a full load each clear the running interpreter.
  for (const Kind& kind : {Kind{false, false}, Kind{false, true}, Kind{true, false}}) {
    SaveManager manager;
    screenState.runningInterpreter = &running;
    EXPECT_TRUE(loadSaveFile(manager, 1, kind.apply, kind.replay, kDefaultSavePrefix));
    EXPECT_EQ(screenState.runningInterpreter, nullptr) << kind.apply << kind.replay;
    // The replay load leaves playback on, so the state is reset before the next kind.
    replayPlayback = 0;
    screenState.sceneState = 1;
  }
  // A file that is not there was never loaded.
  SaveManager manager;
  screenState.runningInterpreter = &running;
  // A probe of a missing slot leaves the running interpreter in place.
  EXPECT_FALSE(loadSaveFile(manager, 9, false, false, kDefaultSavePrefix));
  EXPECT_EQ(screenState.runningInterpreter, &running);
  screenState.runningInterpreter = nullptr;
}

std::vector<std::string>& linkCalls() {
  // A function-local static, so the captureless link lambdas below can append to it.
  static std::vector<std::string> calls;
  return calls;
}

TEST_F(SaveFileTest, ALoadRunsTheStepsOfTheSubsystemsAboveIt) {
  // Five font slots, two of them named, so the calls show that empty names are passed on too.
  systemState.fontSlotNames = {"Gothic", "", "Mincho", "", ""};
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));

  // As the map world does them today.
  mapState.parallelCommons.assign(2, ParallelCommonEntry{});
  mapState.pageRefreshPending = 0;
  ASSERT_TRUE(loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix));
  EXPECT_TRUE(mapState.parallelCommons.empty());
  EXPECT_EQ(mapState.pageRefreshPending, 1);

  // In order, with what each is given; probes and replays ask none of them.
  const GameStateLinks kept = gameStateLinks;
  linkCalls().clear();
  gameStateLinks.clearParallelCommonEvents = [] { linkCalls().push_back("parallel common events"); };
  gameStateLinks.clearFontCache = [] { linkCalls().push_back("font cache"); };
  gameStateLinks.releaseListedSound = [](int kind, int32_t item) {
    linkCalls().push_back("listed sound " + std::to_string(kind) + " " + std::to_string(item));
  };
  gameStateLinks.clearPlayingSounds = [] { linkCalls().push_back("playing sounds"); };
  gameStateLinks.requestMapRefresh = [] { linkCalls().push_back("map refresh"); };
  gameStateLinks.setFontSlot = [](int32_t slot, const std::string& face) {
    linkCalls().push_back("font slot " + std::to_string(slot) + " " + face);
  };
  // Saved again, so the probes below read a file that matches the current state.
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  EXPECT_TRUE(loadSaveFile(saveManager, 1, false, false, kDefaultSavePrefix));
  SaveManager other;
  EXPECT_TRUE(loadSaveFile(other, 1, false, true, kDefaultSavePrefix));
  replayPlayback = 0;
  screenState.sceneState = 1;
  // Neither the probe nor the replay load called any link.
  EXPECT_TRUE(linkCalls().empty());
  const bool loaded = loadSaveFile(saveManager, 1, true, false, kDefaultSavePrefix);
  // The links are restored before the assertion, so a failed load does not leave the recording
  // links in place.
  gameStateLinks = kept;
  ASSERT_TRUE(loaded);
  // Both listed-sound kinds 0 and 1 are released with item -1, then each of the five font slots is
  // set, empty names included.
  const std::vector<std::string> expected = {
      "parallel common events", "font cache",  "listed sound 0 -1", "listed sound 1 -1",
      "playing sounds",         "map refresh", "font slot 0 Gothic", "font slot 1 ",
      "font slot 2 Mincho",     "font slot 3 ", "font slot 4 ",
  };
  EXPECT_EQ(linkCalls(), expected);
}

TEST_F(SaveFileTest, ProbeOfAMissingFileIsRememberedUntilWritten) {
  EXPECT_FALSE(loadSaveFile(saveManager, 8, false, false, kDefaultSavePrefix));
  // The failed probe marks the path missing; a save to that slot clears the mark.
  EXPECT_EQ(saveManager.missingPaths[path(8)], 1);
  ASSERT_TRUE(saveToSlot(8, kDefaultSavePrefix));
  EXPECT_EQ(saveManager.missingPaths[path(8)], 0);
  EXPECT_TRUE(loadSaveFile(saveManager, 8, false, false, kDefaultSavePrefix));
}

TEST_F(SaveFileTest, AFailedWriteKeepsThePreviousSave) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  const auto before = fileBytes(path(1));
  // The save folder becomes unwritable by turning its place into a file.
  fs::rename(folder_ / "Save", folder_ / "SaveKept");
  // A file now occupies the folder's name, so the save cannot be written there.
  putFile((folder_ / "Save").string(), {1});
  kitForgetPathCache();
  reports().clear();
  EXPECT_FALSE(saveToSlot(1, kDefaultSavePrefix));
  EXPECT_EQ(reports().size(), 1u);
  fs::remove(folder_ / "Save");
  fs::rename(folder_ / "SaveKept", folder_ / "Save");
  kitForgetPathCache();
  // The refused save left the earlier file exactly as it was.
  EXPECT_EQ(fileBytes(path(1)), before);
}

// A save folder, or one save, that is a link out of the game folder is
// neither read nor written: the files it points at stay as they were.
TEST_F(SaveFileTest, SavesBehindLinksOutOfTheGameFolderAreNeitherReadNorWritten) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  const std::vector<uint8_t> good = fileBytes(path(1));
  const fs::path outside = folder_.string() + "_outside";
  fs::remove_all(outside);
  fs::create_directories(outside);
  putFile((outside / "SaveData01.sav").string(), good);
  putFile((outside / "Target.sav").string(), good);
  // A save inside the Save folder that links to a file outside, and a folder inside the game
  // folder that links to the outside folder.
  fs::create_symlink(outside / "Target.sav", folder_ / "Save" / "SaveData02.sav");
  fs::create_directory_symlink(outside, folder_ / "Elsewhere");
  kitForgetPathCache();
  const std::string linkedFolder = "Elsewhere/SaveData";

  EXPECT_FALSE(loadSaveFile(saveManager, 1, false, false, linkedFolder));
  EXPECT_FALSE(loadSaveFile(saveManager, 2, false, false, kDefaultSavePrefix));
  EXPECT_FALSE(saveToSlot(1, linkedFolder));
  EXPECT_FALSE(saveToSlot(3, linkedFolder));
  EXPECT_FALSE(saveToSlot(2, kDefaultSavePrefix));
  EXPECT_EQ(fileBytes((outside / "SaveData01.sav").string()), good);
  EXPECT_EQ(fileBytes((outside / "Target.sav").string()), good);
  EXPECT_FALSE(fs::exists(outside / "SaveData03.sav"));
  // The link itself is left in place; it is neither followed nor replaced.
  EXPECT_TRUE(fs::is_symlink(folder_ / "Save" / "SaveData02.sav"));
  fs::remove_all(outside);
}

TEST_F(SaveFileTest, SnapshotsStayLinkedToTheirOwnSystemState) {
  SaveSnapshot a;
  a.systemState.lastSaveSlot = 9;
  SaveSnapshot copy(a);
  EXPECT_EQ(copy.variables.linkedSystemState, &copy.systemState);
  SaveSnapshot moved(std::move(copy));
  EXPECT_EQ(moved.variables.linkedSystemState, &moved.systemState);
  // 9000025 reads lastSaveSlot through the link, giving the 9 set on the source.
  EXPECT_EQ(moved.variables.readLocationInt(9000025), 9);
  SaveSnapshot assigned;
  assigned = a;
  EXPECT_EQ(assigned.variables.linkedSystemState, &assigned.systemState);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.variables.linkedSystemState, &assigned.systemState);
  // The source snapshot's heldSaveData is still 0 after being copied from.
  EXPECT_EQ(a.systemState.heldSaveData, 0);
}

TEST_F(SaveFileTest, SavingDuringReplayPlaybackWritesNothing) {
  replayPlayback = 1;
  // The save reports success but writes no file.
  EXPECT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  replayPlayback = 0;
  EXPECT_FALSE(fs::exists(path(1)));
}

TEST_F(SaveFileTest, ValuesWrittenIntoAMissingSaveReachTheFileOnFlush) {
  writeSaveVariable(saveManager, 7, 2000005, 321, kDefaultSavePrefix);
  writeSaveVariable(saveManager, 7, 2000006, 654, kDefaultSavePrefix);
  writeSaveVariable(saveManager, 7, 1100005, 1, kDefaultSavePrefix);  // relative: ignored
  EXPECT_TRUE(fs::exists(path(7)));
  // The file is created at once but stays empty; the values are held in the manager until a flush.
  EXPECT_EQ(fs::file_size(path(7)), 0u);
  EXPECT_EQ(readSaveVariable(saveManager, 7, 2000005, kDefaultSavePrefix), 321);
  // The write into a save leaves the running game's variables alone.
  EXPECT_EQ(variableStore.variableSets[0][5], 0) << "the running game is not touched";
  EXPECT_TRUE(flushDirtySaves());
  EXPECT_TRUE(saveManager.dirtyPaths.empty());
  EXPECT_GT(fs::file_size(path(7)), 0u);

  SaveManager fresh;
  // A fresh manager reads the flushed file, so these values come from disk.
  EXPECT_EQ(readSaveVariable(fresh, 7, 2000005, kDefaultSavePrefix), 321);
  EXPECT_EQ(readSaveVariable(fresh, 7, 2000006, kDefaultSavePrefix), 654);
  EXPECT_EQ(readSaveVariable(fresh, -1, 2000005, kDefaultSavePrefix), 0);
  EXPECT_FALSE(readSaveString(fresh, -1, 3000000, kDefaultSavePrefix).empty());
}

TEST_F(SaveFileTest, AValueWrittenIntoASaveIsThereAfterAFullLoad) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(2, kDefaultSavePrefix));
  SaveManager scripts;
  writeSaveVariable(scripts, 2, 2000007, 4242, kDefaultSavePrefix);
  writeSaveString(scripts, 2, 3000001, "changed", kDefaultSavePrefix);
  // The manager holding the pending writes becomes the global one, which is the one
  // flushDirtySaves writes out.
  saveManager = std::move(scripts);
  flushDirtySaves();
  ASSERT_TRUE(loadSaveFile(saveManager, 2, true, false, kDefaultSavePrefix));
  EXPECT_EQ(variableStore.variableSets[0][7], 4242);
  EXPECT_EQ(variableStore.stringVariables[1], "changed");
  // Values the write did not touch keep what the save held.
  EXPECT_EQ(variableStore.variableSets[0][5], 1234);
}

TEST_F(SaveFileTest, ADamagedSaveReadForOneValueDoesNotEndTheGame) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(3, kDefaultSavePrefix));
  auto bytes = fileBytes(path(3));
  bytes[2] ^= 0xFF;  // checksum
  putFile(path(3), bytes);
  SaveManager fresh;
  // A broken save reads as 0 for one value, is renamed, and the scene goes on.
  EXPECT_EQ(readSaveVariable(fresh, 3, 2000005, kDefaultSavePrefix), 0);
  EXPECT_TRUE(fs::exists(path(3) + ".broken"));
  EXPECT_EQ(screenState.sceneState, 1);
}

TEST_F(SaveFileTest, AReportDuringAReadDoesNotFlushThroughTheBusyBuffer) {
  writeSaveVariable(saveManager, 9, 2000005, 11, kDefaultSavePrefix);
  ASSERT_EQ(saveManager.dirtyPaths[path(9)], 1);
  // A foreign save in slot 6, whose probe makes one report.
  putFile(path(6), handBuiltHeader("Other", 139));
  static std::vector<bool> flushedDuringReport;
  flushedDuringReport.clear();
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) {
    // What the real report does before it shows.
    flushDirtySaves();
    // Records whether the file being read had no pending write after that flush.
    flushedDuringReport.push_back(saveManager.dirtyPaths.count(saveManager.currentFileName) == 0);
  });
  EXPECT_FALSE(loadSaveFile(saveManager, 6, false, false, kDefaultSavePrefix));
  // The fixture's usual report hook is put back.
  setErrorReportHook(&recordReport);
  EXPECT_EQ(flushedDuringReport.size(), 1u);
  EXPECT_EQ(saveManager.dirtyPaths[path(9)], 1) << "left for the next flush";
  // Slot 9's file is still empty, so the flush during the report wrote nothing.
  EXPECT_EQ(fs::file_size(path(9)), 0u);
  flushDirtySaves();
  // The next flush outside the read writes it.
  EXPECT_GT(fs::file_size(path(9)), 0u);
}


// The map, the hero and the pictures reach a save only through the parts
// their owners register; start-up registers each exactly once.
class SavedPartsTest : public SaveFileTest {
 protected:
  void TearDown() override {
    // Tests here clear the registered parts; installSubsystemLinks registers them again for the
    // tests that follow.
    clearSavedParts();
    installSubsystemLinks();
    SaveFileTest::TearDown();
  }
};

TEST_F(SavedPartsTest, ASecondOwnerOfAPartIsRefusedAndTheFirstStays) {
  const SavedPartOps* first = savedPart(savedPlayerPart);
  ASSERT_NE(first, nullptr);
  SavedPartOps other = *first;
  other.copyLive = [] { return std::any(Game_Player()); };
  // A second owner for a taken part is refused, and the first owner's copyLive stays.
  EXPECT_FALSE(registerSavedPart(savedPlayerPart, other));
  EXPECT_EQ(savedPart(savedPlayerPart)->copyLive, first->copyLive);
  // savedPartCount is past the last part, so registering there is refused.
  EXPECT_FALSE(registerSavedPart(savedPartCount, other));
  SavedPartOps incomplete = other;
  incomplete.readLive = nullptr;
  clearSavedParts();
  // An owner missing its readLive operation is refused even when the part has no owner.
  EXPECT_FALSE(registerSavedPart(savedPlayerPart, incomplete));
  EXPECT_EQ(savedPart(savedPlayerPart), nullptr);
}

TEST_F(SavedPartsTest, WithoutAnOwnerNoSaveIsWrittenAndTheSectionCannotBeRead) {
  fillLiveState();
  ASSERT_TRUE(saveToSlot(1, kDefaultSavePrefix));
  const std::vector<uint8_t> saved = fileBytes(path(1));

  clearSavedParts();
  // Only the map part gets an owner; the player and picture parts have none.
  registerSavedPart(savedMapPart, {
      [] { return std::any(MapState()); },
      [] { return std::any(mapState); },
      [](const std::any& r) {
        writeMapState(std::any_cast<const MapState&>(r));
        return true;
      },
      [](std::any& r) { return readMapState(std::any_cast<MapState&>(r), false); },
      [] {},
      [] { return readMapState(mapState, true); },
  });
  // Without the hero's owner the save fails and the earlier file keeps its bytes.
  EXPECT_FALSE(saveToSlot(1, kDefaultSavePrefix));
  EXPECT_EQ(fileBytes(path(1)), saved);

  // Only owned parts get an empty record, so the player part holds no value.
  SavedPartRecords records = makeEmptySavedParts();
  EXPECT_TRUE(records[savedMapPart].has_value());
  EXPECT_FALSE(records[savedPlayerPart].has_value());
  beginSaveRead(std::vector<uint8_t>(16, 0), saveFormatVersion, true);
  // Reading a part with no owner fails with overrun set.
  EXPECT_FALSE(readSavedPart(savedPlayerPart, records));
  EXPECT_EQ(saveBuffer.overrun, 1);
}

}  // namespace
