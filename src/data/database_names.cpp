#include "data/database_names.h"

#include <algorithm>

#include "data/database_access.h"
#include "data/database_files.h"
#include "i18n/language.h"
#include "i18n/translate.h"

std::array<DatabaseNameMap, 3> databaseTypeNameMaps;
std::array<std::vector<DatabaseNameMap>, 3> databaseFieldNameMaps;

namespace {

constexpr int kMaxNameReferrals = 50;

std::string noData() { return translateUtf8(u"×NoData"); }
std::string loopError() { return translateUtf8(u"×LoopError"); }

// A data name where it lies, or which translated stand-in takes its place:
// a build copies a hundred thousand of them, and making a text of each
// would cost more than the copy.
struct DataNameView {
  enum class StandIn { none, noData, loopError };
  std::string_view text;
  StandIn standIn = StandIn::none;
};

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

namespace {

DataNameView dataNameView(const Database& database, int t, int d, int depth) {
  using StandIn = DataNameView::StandIn;
  if (depth > kMaxNameReferrals) return {{}, StandIn::loopError};
  if (t < 0 || d < 0 || static_cast<size_t>(d) >= dataNameCount(database, t)) return {{}, StandIn::noData};
  const int32_t mode = modeOf(database, t);
  if (mode == 0) return {database.definitions[static_cast<size_t>(t)].dataNames[static_cast<size_t>(d)]};
  if (mode == 1) {
    if (t >= database.typeCount()) return {};
    const DatabaseType& type = database.types[static_cast<size_t>(t)];
    if (static_cast<size_t>(d) >= type.entryCount() || type.textCells() == 0) return {};
    return {type.text(static_cast<size_t>(d), 0)};
  }
  if (mode == 2) {
    int source = t - 1;
    while (source >= 0 && modeOf(database, source) == 2) --source;
    if (source < 0 || static_cast<size_t>(d) >= dataNameCount(database, source)) return {{}, StandIn::noData};
    return dataNameView(database, source, d, depth + 1);
  }
  if (mode >= 10000 && mode < 40000) {
    const Database* target = mode < 20000 ? database.systemDb : mode < 30000 ? database.userDb : database.changeableDb;
    if (!target) return {};
    const int source = mode % 10000;
    if (source < static_cast<int>(target->definitions.size()) &&
        static_cast<size_t>(d) < dataNameCount(*target, source) && modeOf(*target, source) != mode)
      return dataNameView(*target, source, d, depth + 1);
    return {{}, StandIn::noData};
  }
  return {};
}

}  // namespace

std::string getDatabaseDataName(const Database& database, int t, int d, int depth) {
  const DataNameView name = dataNameView(database, t, d, depth);
  switch (name.standIn) {
    case DataNameView::StandIn::noData: return noData();
    case DataNameView::StandIn::loopError: return loopError();
    case DataNameView::StandIn::none: break;
  }
  return std::string(name.text);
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

// A type's entry names as a build saw them, all in one block, until its
// map is made from them.
struct WaitingNames {
  bool waiting = false;
  std::string bytes;
  // Where each name ends in `bytes`.
  std::vector<uint32_t> ends;

  std::string_view name(size_t i) const {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

struct DataNameMaps {
  std::vector<DatabaseNameMap> maps;
  std::vector<WaitingNames> waiting;
};

std::array<DataNameMaps, 3> dataNameMaps;

void copyDataNames(const Database& database, int t, int count, WaitingNames& names, std::string& noDataText,
                   std::string& loopErrorText) {
  names.waiting = true;
  names.bytes.clear();
  names.ends.clear();
  names.ends.reserve(static_cast<size_t>(count));
  int d = 0;
  // Most types name their entries themselves: those names are taken in a
  // row, without asking each entry how its name is formed.
  if (modeOf(database, t) == 0 && t < static_cast<int>(database.definitions.size())) {
    const DatabaseNameList& list = database.definitions[static_cast<size_t>(t)].dataNames;
    const int named = static_cast<int>(std::min(list.size(), static_cast<size_t>(count)));
    for (; d < named; ++d) {
      names.bytes.append(list[static_cast<size_t>(d)]);
      names.ends.push_back(static_cast<uint32_t>(names.bytes.size()));
    }
  }
  for (; d < count; ++d) {
    const DataNameView name = dataNameView(database, t, d, 0);
    switch (name.standIn) {
      case DataNameView::StandIn::none: names.bytes.append(name.text); break;
      case DataNameView::StandIn::noData:
        if (noDataText.empty()) noDataText = noData();
        names.bytes.append(noDataText);
        break;
      case DataNameView::StandIn::loopError:
        if (loopErrorText.empty()) loopErrorText = loopError();
        names.bytes.append(loopErrorText);
        break;
    }
    names.ends.push_back(static_cast<uint32_t>(names.bytes.size()));
  }
}

// The databases the maps were last built from, when they were fresh copies
// of the game's files; and whether the maps were changed since.
DatabaseSources mapsBuiltFrom{};
int mapsLanguage = -1;
uint64_t loadsAtLastBuild = 0;

}  // namespace

DatabaseNameMap* databaseDataNameMap(int selector, int t) {
  if (selector < 0 || selector > 2 || t < 0) return nullptr;
  DataNameMaps& all = dataNameMaps[static_cast<size_t>(selector)];
  if (static_cast<size_t>(t) >= all.maps.size()) return nullptr;
  DatabaseNameMap& map = all.maps[static_cast<size_t>(t)];
  WaitingNames& names = all.waiting[static_cast<size_t>(t)];
  if (names.waiting) {
    fillNameMap(map, static_cast<int>(names.ends.size()),
                [&names](int d) { return std::string(names.name(static_cast<size_t>(d))); });
    names = WaitingNames();
  }
  return &map;
}

std::vector<DatabaseNameMap> databaseDataNameMaps(int selector) {
  if (selector < 0 || selector > 2) return {};
  const size_t count = dataNameMaps[static_cast<size_t>(selector)].maps.size();
  for (size_t t = 0; t < count; ++t) databaseDataNameMap(selector, static_cast<int>(t));
  return dataNameMaps[static_cast<size_t>(selector)].maps;
}

void setDatabaseDataNameMaps(int selector, std::vector<DatabaseNameMap> maps) {
  if (selector < 0 || selector > 2) return;
  DataNameMaps& all = dataNameMaps[static_cast<size_t>(selector)];
  all.waiting.assign(maps.size(), WaitingNames());
  all.maps = std::move(maps);
  mapsBuiltFrom = DatabaseSources{};
}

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
  std::string noDataText, loopErrorText;
  for (int s = 0; s < 3; ++s) {
    const Database& database = databaseOfSelector(s);
    const int typeCount = database.typeCount();
    DatabaseNameMap& typeMap = databaseTypeNameMaps[static_cast<size_t>(s)];
    DataNameMaps& data = dataNameMaps[static_cast<size_t>(s)];
    std::vector<DatabaseNameMap>& fieldMaps = databaseFieldNameMaps[static_cast<size_t>(s)];
    data.maps.resize(static_cast<size_t>(typeCount));
    data.waiting.resize(static_cast<size_t>(typeCount));
    fieldMaps.resize(static_cast<size_t>(typeCount));
    fillNameMap(typeMap, typeCount, [&](int t) { return getDatabaseTypeName(database, t); });
    for (int t = 0; t < typeCount; ++t) {
      copyDataNames(database, t, std::max(getDatabaseDataCount(database, t), 0), data.waiting[static_cast<size_t>(t)],
                    noDataText, loopErrorText);
      fillNameMap(fieldMaps[static_cast<size_t>(t)], getDatabaseFieldCount(database, t),
                  [&](int f) { return getDatabaseFieldName(database, t, f); });
    }
  }
}

void shiftDatabaseNameIndices(int selector, int t, int position, int delta) {
  if (selector < 0 || selector > 2 || delta == 0) return;
  mapsBuiltFrom = DatabaseSources{};
  DatabaseNameMap* map = databaseDataNameMap(selector, t);
  if (!map) return;
  const int64_t removedEnd = delta < 0 ? int64_t{position} - delta : position;
  for (auto& [name, value] : *map) {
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
