#pragma once
// Reading and writing database cells by (type, data, field) number, the
// counts of a database, and the changes of a type's length.
//
// Reads of cells that do not exist are reported (through reportError) and
// give a fallback value; see getDatabaseInt.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/refused_writes.h"
#include "data/database_model.h"

// Set to 1 after every report of the cell operations; the interpreter reads
// and clears it after each command.
extern int32_t databaseAccessFailed;

inline constexpr char kDatabaseErrorText[] = "<<ERROR>>";

// The processing-location text that reports carry (which event, which
// line). Until the interpreter installs its own, the text is empty.
using DatabaseLocationSource = std::string (*)();
void setDatabaseLocationSource(DatabaseLocationSource source);
std::string databaseProcessingLocation();

// The translated name of a database in reports ("User DB" ...).
std::string databaseDisplayName(const Database& database);

// The number cell, or on a missing cell a report and 0 (the field's
// default for a missing data index); a text field gives 0 silently.
int32_t getDatabaseInt(const Database& database, int type, int data, int field);
// The text cell, or on a missing cell a report and "<<ERROR>>"; a number
// field gives "<<ERROR>>" silently. `copyTo` receives the text on success.
std::string getDatabaseString(const Database& database, int type, int data, int field,
                              std::string* copyTo = nullptr);
// Store into an existing cell of the right kind: true. A field of another
// kind: false. A Changeable Database without types: reported, true. A cell
// that does not exist is not written: false.
bool setDatabaseInt(Database& database, int type, int data, int field, int32_t value);
// A text past kMaxTextBytes, the longest a command makes, is not stored:
// the cell keeps its text and kDatabaseTextTooLong is set in refusedWrites
// (true returned): the interpreter reports it for the command that made
// it, as a string operation's result past the limit, and ends the script.
bool setDatabaseString(Database& database, int type, int data, int field, const std::string& text);

// Adds `text` to the end of an existing text cell, costing what it adds
// rather than a copy of the cell. A missing cell or one of another kind:
// missing, nothing done or reported. A text past kMaxTextBytes: tooLong,
// the cell as it was, kDatabaseTextTooLong set. A close asked during a long
// append leaves the cell as it was (stopped).
enum class DatabaseAppend { done, missing, tooLong, stopped };
DatabaseAppend appendDatabaseString(Database& database, int type, int data, int field, std::string_view text);
// The address of a number cell, or null; never reports.
int32_t* findDatabaseIntCell(Database& database, int type, int data, int field);

// The entry count; -1 when the type does not exist or has no entries.
int32_t getDatabaseDataCount(const Database& database, int type);
// The number of field kinds; 0 for a type that does not exist.
int32_t getDatabaseFieldCount(const Database& database, int type);

// Gives the type exactly `count` entries (new ones with the field
// defaults, new data names empty). A missing type is reported and nothing
// changes; a negative count changes nothing.
void resizeDatabaseType(Database& database, int type, int count);
// Resets one entry of `changeableDatabase` to its defaults.
void resetDatabaseEntry(int type, int data);
// Inserts `count` fresh entries before `position` into a type of
// `changeableDatabase`, growing the type to `position` first when it is
// shorter. False, and nothing changes, for negative arguments, a missing
// type, or when the type would then hold more than 10,000 entries (the
// last case is reported).
bool insertDatabaseEntries(int type, int position, int count);
// Removes entries position ... position + count - 1 (cut at the type's end)
// of a type of `changeableDatabase`, with their data names; later entries
// move down. False, and nothing changes, for negative arguments, a missing
// type, a type without entries or a position not below its count.
bool removeDatabaseEntries(int type, int position, int count);
// Entry `target` of a type of `changeableDatabase` becomes a copy of entry
// `source` (numbers and texts); a type of no more than `target` entries is
// first grown to target + 1. False, and nothing changes, for a missing
// type, a target outside 0 .. 9,999 or a source that is not an entry.
bool copyDatabaseEntry(int type, int target, int source);
