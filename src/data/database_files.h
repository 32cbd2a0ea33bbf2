#pragma once
// Reading a database from its two files: stem + ".dat" (the values, maybe
// scrambled) and stem + ".project" (the definitions).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/database_model.h"
#include "data/database_records.h"

struct DataFileBuffer;

// The database file stems below the data folder.
inline constexpr char kSystemDatabaseStem[] = "BasicData/SysDataBase";
inline constexpr char kUserDatabaseStem[] = "BasicData/DataBase";
inline constexpr char kChangeableDatabaseStem[] = "BasicData/CDataBase";

// .dat header: seeds at 0, 3 and 9, check bytes at 2, 6 and 8, the plain
// letters at 1, 4, 5, 7 and 8, the UTF-8 marker at 6, the version at 10.
inline constexpr size_t kDatabaseHeaderLength = 10;

// A text of a database file, converted by the buffer's UTF-8 flag.
std::string readDatabaseText(DataFileBuffer& in);

// One record from the data-file buffer. False when the record is damaged:
// it leads past the end of the file, has more than 100 fields, a field
// kind naming a cell the entries do not hold, or an impossible entry count.
bool readDatabaseType(DataFileBuffer& in, DatabaseType& type);
// One definition in the layout of `version` (0xC0: the short layout).
// False when it leads past the end of the file.
bool readTypeDefinition(DataFileBuffer& in, TypeDefinition& definition, int32_t version);
// The same, the entry names left looking at the buffer's bytes until the
// caller shares them with the names (DatabaseTextStore::shareView).
bool readTypeDefinitionViewing(DataFileBuffer& in, TypeDefinition& definition, int32_t version);

// The format the Changeable Database's own ".dat" file had when it was last
// loaded; its ".project" is read again in that layout when a save is read.
struct DatabaseFileFormat {
  bool known = false;
  int32_t version = kDatabaseVersionDefault;
  bool utf8 = false;
  bool operator==(const DatabaseFileFormat&) const = default;
};
extern DatabaseFileFormat changeableFileFormat;

// All that a read of a save's Changeable Database takes besides the save's
// bytes: two reads that find these equal give the same database.
struct ChangeableReadInputs {
  uint64_t projectFilesParsed = 0;  // ".project" files read from disk so far
  uint64_t templateChanges = 0;     // times the Changeable template changed
  DatabaseFileFormat format;
  int32_t dataVersion = 0;  // these two only while the format is unknown
  bool bufferUtf8 = false;
  bool operator==(const ChangeableReadInputs&) const = default;
};
ChangeableReadInputs changeableReadInputs();

// Which read of the game's database files each of the three databases is
// a copy of (System, User, Changeable; two numbers each), while they are
// as the last loadDatabases(false) left them; all zero when any is not
// such a copy or any database has changed wholesale since. Equal nonzero
// answers straight after two loads mean equal databases.
using DatabaseSources = std::array<uint64_t, 6>;
DatabaseSources databaseSourcesAsLoaded();
// How many times loadDatabases has run.
uint64_t databaseLoadsSoFar();

// Whether what database files give is kept for the next load (on at start);
// a benchmark of the reading itself turns it off. Off forgets what was kept.
void keepDatabaseFileReads(bool keep);

// Reads dataPath + stem + ".project" in the given layout into the
// definitions, then makes sure every type has one (fresh ones for types
// the file does not describe, reported as damage when
// `reportMissingDefinitions`). An unopenable file is fatal
// (showDatabaseFileMissing); a damaged one is reported and leaves fresh
// definitions. 1 read, 0 otherwise. The slots of the entry names come
// from `arena` while it has room, else from an arena of their own.
int loadDatabaseProject(Database& database, const std::string& stem, int32_t version, bool utf8,
                        bool reportMissingDefinitions = true, const std::shared_ptr<LoadArena>& arena = {});

// Reads both files of `stem` into the database. 1 on success; 0 for a
// wrong version byte (silently), a damaged file (after its message) or a
// checksum mismatch that did not end the program.
int loadDatabase(Database& database, const std::string& stem);

// Replaces and reads the System and User Databases and, unless
// `keepChangeable`, the Changeable Database and its save template.
void loadDatabases(bool keepChangeable);

// What ends the program after a database file could not be opened;
// std::exit by default (after the kit is closed). Tests install a hook that
// returns, and the reader then gives 0.
using DatabaseExitHook = void (*)(int exitCode);
void setDatabaseExitHook(DatabaseExitHook hook);

// The fatal stop for a database file that cannot be opened.
void showDatabaseFileMissing(const std::string& path);
// The message for a damaged or too old database file.
void showDatabaseFileDamaged(const std::string& stem);
