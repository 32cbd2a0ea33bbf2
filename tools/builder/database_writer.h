#pragma once
// The two files of a database (stem + ".dat" and stem + ".project") from
// Database records, and the demo game's three databases.

#include <cstdint>
#include <string>
#include <vector>

#include "builder/byte_writer.h"
#include "builder/data_file_options.h"
#include "data/database_model.h"

struct DatabaseFileOptions : DataFileOptions {
  uint8_t version = 0xC2;  // 0xC0 writes the short ".project" layout
  uint8_t trailer = 0;     // 0: the same as `version`
  // Type records start with the field count alone (no format value, no
  // name mode), as the oldest files do.
  bool shortTypeRecords = false;
};

// A type record as the ".dat" file and save files hold it.
void writeDatabaseTypeRecord(ByteWriter& out, const DatabaseType& type, bool shortRecord);

std::vector<uint8_t> buildDatabaseDat(const Database& database, const DatabaseFileOptions& options = {});
std::vector<uint8_t> buildDatabaseProject(const Database& database, const DatabaseFileOptions& options = {});

// Writes dataFolder + stem + ".dat" and ".project", creating folders.
bool writeDatabaseFiles(const std::string& dataFolder, const std::string& stem, const Database& database,
                        const DatabaseFileOptions& options, std::string* error);

// A type with the given field kinds and entries; its definition gets the
// names and defaults. Entry cells are given in field order as numbers and
// texts (a number field takes the next of `numbers`, a text field the
// next of `texts`).
struct DemoEntry {
  std::string name;
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
};
void addDatabaseType(Database& database, const std::string& name, const std::vector<std::string>& fieldNames,
                     const std::vector<int32_t>& kinds, const std::vector<DemoEntry>& entries,
                     const std::vector<int32_t>& defaults = {});

// The demo game's databases. The System Database holds the 24 types that
// start-up and the title pass read: 0 map settings (map 0 is the demo
// map), 1 to 3 sound lists (BGM 0 the theme, SE 0 the decide chime), 4 to
// 6 variable names, 7 positions (entry 0 the start: map 0, x 3, y 3), 9
// shadows, 10 window images, 11 transition rules, 12 the text palette, 13
// panoramas, 14 the normal variables (100), 15 to 23 the spare variable
// sets.
Database makeDemoSystemDatabase();
Database makeDemoUserDatabase();
Database makeDemoChangeableDatabase();

// Writes the three databases of the demo into gameFolder + "Data/".
bool addDemoDatabases(const std::string& gameFolder, bool scrambled, std::string* error);

// A large User Database: 100 types x 1,000 entries x 20 fields (15
// numbers, 5 texts), about 14.8 MB in its two files; what the load and
// start-up benchmarks read.
Database makeLargeUserDatabase();

// Replaces the User Database under gameFolder + "Data/" with the large one.
bool addLargeUserDatabase(const std::string& gameFolder, bool scrambled, std::string* error);
