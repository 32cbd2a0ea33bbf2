/*
 * Tests writing the Changeable Database section of a save and reading it back with
 * readChangeableDatabase. installGameChangeable writes the demo System and User databases and the
 * given game database to the data folder, then loads them. According to its comment, this builds
 * the template that reads are checked against. The fixture copies changeableFieldClasses,
 * changeableFieldDefaults and changeableEntryCounts in SetUp and restores them in TearDown, before
 * the base fixture's own TearDown runs.
 */
#include <gtest/gtest.h>

#include "core/embedded_blocks.h"

#include "core/text_encoding.h"
#include "data/data_file_buffer.h"
#include "data/database_save.h"
#include "database_test_support.h"

namespace {

class DatabaseSaveTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    savedClasses_ = changeableFieldClasses;
    savedDefaults_ = changeableFieldDefaults;
    savedCounts_ = changeableEntryCounts;
  }
  void TearDown() override {
    changeableFieldClasses = savedClasses_;
    changeableFieldDefaults = savedDefaults_;
    changeableEntryCounts = savedCounts_;
    DatabaseTest::TearDown();
  }

  // Writes the game's Changeable Database files and loads them as start-up
  // does, which also builds the save template.
  void installGameChangeable(const Database& game, DatabaseFileOptions options = {}) {
    std::string error;
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kSystemDatabaseStem, makeDemoSystemDatabase(), {}, &error));
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kUserDatabaseStem, makeDemoUserDatabase(), {}, &error));
    ASSERT_TRUE(writeDatabaseFiles(dataPath, kChangeableDatabaseStem, game, options, &error));
    loadDatabases(false);
  }

  // Takes the database by value because writing pads a type in place, as the padding test shows;
  // the caller's copy stays as it was.
  std::vector<uint8_t> section(Database db) {
    std::vector<uint8_t> out;
    writeDatabaseSection(out, db);
    return out;
  }

 private:
  std::vector<std::vector<int32_t>> savedClasses_, savedDefaults_;
  std::vector<int32_t> savedCounts_;
};

TEST_F(DatabaseSaveTest, SectionRoundTrips) {
  Database game = smallDatabase(kChangeableDatabase, 3);
  // This text holds a comma and quotes, so the round trip checks them byte for byte.
  game.types[0].setText(2, 0, "セーブ, \"text\"");
  game.types[0].dataNameMode = 30000;
  installGameChangeable(game);

  std::vector<uint8_t> bytes = section(game);
  EXPECT_EQ(bytes[0], kDatabaseSectionMarker);
  EXPECT_EQ(databaseUsesSaveBuffer, 0);
  // The reader starts at position 0 with no overrun.
  SaveSectionReader in{bytes, 0, false, 139, true};
  Database read;
  ASSERT_TRUE(readChangeableDatabase(in, read));
  EXPECT_FALSE(in.overrun);
  // Reading must consume exactly the bytes that were written.
  EXPECT_EQ(in.position, bytes.size());
  EXPECT_EQ(databaseUsesSaveBuffer, 0);
  EXPECT_EQ(read.types, game.types);
  EXPECT_EQ(read.definitions, game.definitions);
  EXPECT_TRUE(quiet());
}

TEST_F(DatabaseSaveTest, WritingPadsEntriesThatLackCells) {
  Database db = smallDatabase(kChangeableDatabase, 1);
  // The type is reshaped to a single entry with no cells, so writing has to pad it.
  db.types[0].reshape(1, 0);
  db.types[0].numbers(0)[0] = 5;
  db.types[0].formatValue = -7;
  std::vector<uint8_t> out;
  writeDatabaseType(out, db.types[0]);
  // Writing changes formatValue from -7 to -2 and pads the entry to two numbers and one empty
  // text, matching the three fields.
  EXPECT_EQ(db.types[0].formatValue, -2);
  EXPECT_EQ(db.types[0].entry(0).numbers, (std::vector<int32_t>{5, 0}));
  EXPECT_EQ(db.types[0].entry(0).strings, (std::vector<std::string>{""}));
  // -2, mode, K = 3, kinds, E = 1, two numbers, one empty text.
  EXPECT_EQ(out.size(), 4u * 10 + 1);
}

TEST_F(DatabaseSaveTest, OlderSavesGainTheGamesNewTypesAndFields) {
  Database game = smallDatabase(kChangeableDatabase, 2);
  addDatabaseType(game, "Later", {"x"}, {1000}, {{"a", {1}, {}}, {"b", {2}, {}}});
  installGameChangeable(game);

  // The save's type 0 has only its first field, a number; no type 1.
  Database saved;
  addDatabaseType(saved, "Things", {"Count"}, {1000}, {{"", {41}, {}}, {"", {42}, {}}});
  std::vector<uint8_t> bytes = section(saved);
  SaveSectionReader in{bytes, 0, false, 139, true};
  Database read;
  ASSERT_TRUE(readChangeableDatabase(in, read));
  ASSERT_EQ(read.types.size(), 2u);
  // The read type takes the game's three field kinds. Entry 1 keeps the saved 42, and "Score" gets
  // -3, the default smallDatabase gives it.
  EXPECT_EQ(read.types[0].fieldKinds, (std::vector<int32_t>{1000, 2000, 1001}));
  EXPECT_EQ(read.types[0].entry(1).numbers, (std::vector<int32_t>{42, -3}));
  EXPECT_EQ(read.types[0].entry(1).strings, (std::vector<std::string>{""}));
  // Type 1, which the save lacks, is read as an empty DatabaseType.
  EXPECT_EQ(read.types[1], DatabaseType{});
  EXPECT_EQ(read.definitions[1].dataNames.size(), 1u);
  EXPECT_EQ(getDatabaseInt(read, 0, 0, 2), -3);
}

TEST_F(DatabaseSaveTest, ASectionWithoutTypesLeavesTheDatabaseEmpty) {
  installGameChangeable(smallDatabase(kChangeableDatabase, 2));
  std::vector<uint8_t> bytes = section(Database{});
  SaveSectionReader in{bytes, 0, false, 139, true};
  Database read;
  ASSERT_TRUE(readChangeableDatabase(in, read));
  EXPECT_TRUE(read.types.empty());
  // Reading from an empty database produces one report.
  getDatabaseInt(read, 0, 0, 0);
  EXPECT_EQ(reportLines().size(), 1u);
}

TEST_F(DatabaseSaveTest, TextsFollowTheSaveBeingReadNotTheFileReadLast) {
  Database game = smallDatabase(kChangeableDatabase, 1);
  game.definitions[0].name = "可変";
  DatabaseFileOptions options;
  options.version = 0xC0;  // the short layout
  options.utf8 = false;
  installGameChangeable(game, options);

  // Another database read since then left other settings behind.
  Database other;
  // The global version after loading is 0xC1, not the 0xC0 this file was written with. Together
  // with the UTF-8 flag set next, this checks that reads follow the save, not these globals.
  EXPECT_EQ(databaseDataVersion, 0xC1);
  dataFileBuffer.utf8 = true;

  Database saved = game;
  // The text is stored in code page 932 form and holds the older block marker.
  saved.types[0].setText(0, 0, utf8ToCodePage("古い\x01\x07\x14x", "jpn_jpn.932"));
  std::vector<uint8_t> bytes = section(saved);
  // The old two-byte block marker becomes a current block header.
  const std::string upgraded = upgradeEmbeddedBlocks("古い\x01\x07\x14x");
  ASSERT_NE(upgraded, "古い\x01\x07\x14x");

  // With these reader settings the text is converted and its block is upgraded. The name and field
  // names come from the loaded game, not from the save.
  SaveSectionReader old{bytes, 0, false, 124, false};
  Database read;
  ASSERT_TRUE(readChangeableDatabase(old, read));
  EXPECT_EQ(read.types[0].text(0, 0), upgraded);
  EXPECT_EQ(read.definitions[0].name, "可変");
  EXPECT_EQ(read.definitions[0].fieldNames, game.definitions[0].fieldNames);
  EXPECT_TRUE(quiet());

  // With these settings the text comes back exactly as written, with no conversion.
  SaveSectionReader current{bytes, 0, false, 125, true};
  ASSERT_TRUE(readChangeableDatabase(current, read));
  EXPECT_EQ(read.types[0].text(0, 0), saved.types[0].text(0, 0));
}

TEST_F(DatabaseSaveTest, TruncatedSectionsAtEveryLengthEndWithOverrun) {
  installGameChangeable(smallDatabase(kChangeableDatabase, 3));
  std::vector<uint8_t> bytes = section(smallDatabase(kChangeableDatabase, 3));
  for (size_t length = 0; length < bytes.size(); ++length) {
    // Every proper prefix of the section must fail and mark an overrun.
    SaveSectionReader in{std::span<const uint8_t>(bytes.data(), length), 0, false, 139, true};
    Database read;
    // Four preset types let the test check that a failed read leaves the target's type count as it
    // was.
    read.types.resize(4);
    EXPECT_FALSE(readChangeableDatabase(in, read)) << length;
    EXPECT_TRUE(in.overrun) << length;
    EXPECT_EQ(read.types.size(), 4u) << length;
    EXPECT_EQ(databaseUsesSaveBuffer, 0);
  }
}

}  // namespace
