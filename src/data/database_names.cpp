#include "data/database_names.h"

#include <algorithm>

#include "data/database_access.h"
#include "data/database_files.h"
#include "i18n/language.h"
#include "i18n/translate.h"

std::array<DatabaseNameMap, 3> databaseTypeNameMaps;
std::array<std::vector<DatabaseNameMap>, 3> databaseDataNameMaps;
std::array<std::vector<DatabaseNameMap>, 3> databaseFieldNameMaps;

namespace {

constexpr int kMaxNameReferrals = 50;

std::string noData() { return translateUtf8(u"×NoData"); }

int32_t modeOf(const Database& database, int t) {
  return t >= 0 && t < database.typeCount() ? database.types[static_cast<size_t>(t)].dataNameMode : 0;
}

size_t dataNameCount(const Database& database, int t) {
  const TypeDefinition* definition = database.definitionOf(t);
  return definition ? definition->dataNames.size() : 0;
}

}  // namespace

Database& databaseOfSelector(int selector) {
  switch (selector) {
    case kSelectSystem: return systemDatabase;
    case kSelectUser: return userDatabase;
    default: return changeableDatabase;
  }
}

std::string getDatabaseTypeName(const Database& database, int t) {
  const TypeDefinition* definition = database.definitionOf(t);
  return definition ? definition->name : noData();
}

std::string getDatabaseFieldName(const Database& database, int t, int f) {
  const TypeDefinition* definition = database.definitionOf(t);
  if (!definition || f < 0 || static_cast<size_t>(f) >= definition->fieldNames.size()) return noData();
  return definition->fieldNames[static_cast<size_t>(f)];
}

std::string getDatabaseDataName(const Database& database, int t, int d, int depth) {
  if (depth > kMaxNameReferrals) return translateUtf8(u"×LoopError");
  if (t < 0 || d < 0 || static_cast<size_t>(d) >= dataNameCount(database, t)) return noData();
  const int32_t mode = modeOf(database, t);
  if (mode == 0) return std::string(database.definitions[static_cast<size_t>(t)].dataNames[static_cast<size_t>(d)]);
  if (mode == 1) {
    if (t >= database.typeCount()) return {};
    const DatabaseType& type = database.types[static_cast<size_t>(t)];
    if (static_cast<size_t>(d) >= type.entryCount() || type.textCells() == 0) return {};
    return std::string(type.text(static_cast<size_t>(d), 0));
  }
  if (mode == 2) {
    int source = t - 1;
    while (source >= 0 && modeOf(database, source) == 2) --source;
    if (source < 0 || static_cast<size_t>(d) >= dataNameCount(database, source)) return noData();
    return getDatabaseDataName(database, source, d, depth + 1);
  }
  if (mode >= 10000 && mode < 40000) {
    const Database* target = mode < 20000 ? database.systemDb : mode < 30000 ? database.userDb : database.changeableDb;
    if (!target) return {};
    const int source = mode % 10000;
    if (source < static_cast<int>(target->definitions.size()) &&
        static_cast<size_t>(d) < dataNameCount(*target, source) && modeOf(*target, source) != mode)
      return getDatabaseDataName(*target, source, d, depth + 1);
    return noData();
  }
  return {};
}

namespace {

// Fills `map` from `count` names, the lowest index of a repeated name
// winning, unless it holds exactly that already: a load reads the same
// files again, and checking a name costs less than storing it anew.
template <class NameOf>
void fillNameMap(DatabaseNameMap& map, int count, NameOf nameOf) {
  count = std::max(count, 0);
  size_t firsts = 0;
  bool same = map.size() <= static_cast<size_t>(count);
  for (int i = 0; same && i < count; ++i) {
    const std::string name = nameOf(i);
    const auto found = map.find(name);
    if (found == map.end()) {
      same = false;
    } else if (found->second == i) {
      ++firsts;
    } else {
      // Only an earlier index of the same name may stand in its place.
      same = found->second >= 0 && found->second < i && nameOf(found->second) == name;
    }
  }
  if (same && firsts == map.size()) return;
  map.clear();
  map.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) map.try_emplace(nameOf(i), i);
}

}  // namespace

namespace {

// The databases the maps were last built from, when they were fresh copies
// of the game's files; and whether the maps were changed since.
DatabaseSources mapsBuiltFrom{};
int mapsLanguage = -1;
uint64_t loadsAtLastBuild = 0;

}  // namespace

void buildDatabaseNameMaps() {
  linkDatabases();
  // Straight after a load that made the databases copies of the same file
  // reads as last time, the maps would come out as they are: a load of a
  // save reads the files again and nothing in them has changed.
  const DatabaseSources sources = databaseSourcesAsLoaded();
  const bool freshLoad = databaseLoadsSoFar() != loadsAtLastBuild;
  loadsAtLastBuild = databaseLoadsSoFar();
  if (freshLoad && sources != DatabaseSources{} && sources == mapsBuiltFrom && mapsLanguage == currentLanguage.load())
    return;
  mapsBuiltFrom = sources;
  mapsLanguage = currentLanguage.load();
  for (int s = 0; s < 3; ++s) {
    const Database& database = databaseOfSelector(s);
    const int typeCount = database.typeCount();
    DatabaseNameMap& typeMap = databaseTypeNameMaps[static_cast<size_t>(s)];
    std::vector<DatabaseNameMap>& dataMaps = databaseDataNameMaps[static_cast<size_t>(s)];
    std::vector<DatabaseNameMap>& fieldMaps = databaseFieldNameMaps[static_cast<size_t>(s)];
    dataMaps.resize(static_cast<size_t>(typeCount));
    fieldMaps.resize(static_cast<size_t>(typeCount));
    fillNameMap(typeMap, typeCount, [&](int t) { return getDatabaseTypeName(database, t); });
    for (int t = 0; t < typeCount; ++t) {
      fillNameMap(dataMaps[static_cast<size_t>(t)], getDatabaseDataCount(database, t),
                  [&](int d) { return getDatabaseDataName(database, t, d, 0); });
      fillNameMap(fieldMaps[static_cast<size_t>(t)], getDatabaseFieldCount(database, t),
                  [&](int f) { return getDatabaseFieldName(database, t, f); });
    }
  }
}

void shiftDatabaseNameIndices(int selector, int t, int position, int delta) {
  if (selector < 0 || selector > 2 || delta == 0) return;
  mapsBuiltFrom = DatabaseSources{};
  std::vector<DatabaseNameMap>& maps = databaseDataNameMaps[static_cast<size_t>(selector)];
  if (t < 0 || static_cast<size_t>(t) >= maps.size()) return;
  const int64_t removedEnd = delta < 0 ? int64_t{position} - delta : position;
  for (auto& [name, value] : maps[static_cast<size_t>(t)]) {
    if (value < position) continue;
    if (delta > 0) {
      value = static_cast<int>(int64_t{value} + delta);
    } else if (value >= removedEnd) {
      value = static_cast<int>(int64_t{value} + delta);
    } else {
      value = -1;
    }
  }
}
