#pragma once
// Names in the databases: of types, fields and data entries by number, and
// the maps from those names back to numbers that the database commands and
// text codes use.

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/database_model.h"

// Database selectors of the name maps and the database commands.
enum DatabaseSelector : int { kSelectChangeable = 0, kSelectSystem = 1, kSelectUser = 2 };

// Looked up by name only: a load rebuilds them all, a thousand names a type.
using DatabaseNameMap = std::unordered_map<std::string, int>;

// Indexed by DatabaseSelector; the per-type lists hold one map per type.
extern std::array<DatabaseNameMap, 3> databaseTypeNameMaps;
extern std::array<std::vector<DatabaseNameMap>, 3> databaseDataNameMaps;
extern std::array<std::vector<DatabaseNameMap>, 3> databaseFieldNameMaps;

// The global database a selector names.
Database& databaseOfSelector(int selector);

// The type's name, or the translated "×NoData" when it has none.
std::string getDatabaseTypeName(const Database& database, int type);
std::string getDatabaseFieldName(const Database& database, int type, int field);
// The entry's name as its type's name mode forms it; callers pass depth 0.
// References to other types are followed at most 50 times ("×LoopError").
std::string getDatabaseDataName(const Database& database, int type, int data, int depth = 0);

// Links the databases and rebuilds every name map. Where names repeat, the
// lowest index wins.
void buildDatabaseNameMaps();

// Renumbers one type's data-name map after `delta` entries were inserted
// (delta > 0) or removed (delta < 0) at `position`; removed entries map to -1.
void shiftDatabaseNameIndices(int selector, int type, int position, int delta);
