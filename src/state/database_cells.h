#pragma once
// Storage locations of database cells (1,000,000,000 and above): the User,
// Changeable and System Database ranges. `changeable`, when not null,
// stands for the live Changeable Database (a save snapshot's copy).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/database_access.h"  // DatabaseAppend

struct Database;

struct DatabaseCellCode {
  int32_t kind = 0;  // DatabaseKind of the range
  int32_t type = 0;
  int32_t data = 0;
  int32_t field = 0;
};
// The cell a code names, or none outside the three ranges.
std::optional<DatabaseCellCode> decodeDatabaseCell(int32_t code);

// Reads give 0 / "<<ERROR>>" for codes of 1,000,000,000 or more outside
// the ranges. The live Changeable Database grows to the data index read.
int32_t readDatabaseCellInt(int32_t code, Database* changeable);
// The same read of a cell whose numbers are already at hand.
int32_t readDatabaseCellInt(const DatabaseCellCode& cell, Database* changeable);
std::string readDatabaseCellString(int32_t code, Database* changeable);
// False when the code lies outside the three ranges (nothing done).
bool writeDatabaseCellInt(int32_t code, int32_t value, Database* changeable);
bool writeDatabaseCellString(int32_t code, Database* changeable, const std::string& text);
// Adds `text` to a text cell of the live databases that exists already, at
// the cost of what it adds (appendDatabaseString); missing, nothing done,
// for a code that names no such cell (the general read and write then give
// their reports and growth).
DatabaseAppend appendDatabaseCellString(int32_t code, std::string_view text);
// True for a number field of an existing type of the live database.
bool isNumericDatabaseCell(const DatabaseCellCode& cell);
