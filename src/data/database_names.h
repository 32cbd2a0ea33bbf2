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
extern std::array<std::vector<DatabaseNameMap>, 3> databaseFieldNameMaps;

// The map of the names of a type's entries, null for a selector or type
// the last build did not see. A build keeps only a copy of each type's
// names (a large game has a hundred thousand, and few of its types are
// ever looked up by name): the map is made from that copy at its first
// use, so it holds the names as they stood at the build, as if it had been
// made then.
DatabaseNameMap* databaseDataNameMap(int selector, int type);
// Every map of a selector's entry names, made first where still waiting.
std::vector<DatabaseNameMap> databaseDataNameMaps(int selector);
// Puts these maps in place of a selector's entry-name maps, dropping any
// names still waiting for their map.
void setDatabaseDataNameMaps(int selector, std::vector<DatabaseNameMap> maps);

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
