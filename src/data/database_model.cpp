/*
 * Holds the shared format globals, the Changeable save template and the three global databases.
 * Constructing any Database bumps databaseGeneration and resets the version and save-buffer flags.
 * linkDatabases points every global at all three, and completeDefinitions pads definitions up to
 * the type count.
 */
#include "data/database_model.h"

#include <algorithm>

int32_t databaseDataVersion = kDatabaseVersionDefault;
uint8_t databaseUsesSaveBuffer = 0;
uint32_t databaseGeneration = 0;

std::vector<std::vector<int32_t>> changeableFieldClasses;
std::vector<std::vector<int32_t>> changeableFieldDefaults;
std::vector<int32_t> changeableEntryCounts;

Database userDatabase;
Database changeableDatabase;
Database systemDatabase;

Database::Database() {
  noteDatabaseChange();
  databaseDataVersion = kDatabaseVersionDefault;
  databaseUsesSaveBuffer = 0;
}

void linkDatabases() {
  for (Database* database : {&systemDatabase, &userDatabase, &changeableDatabase}) {
    database->systemDb = &systemDatabase;
    database->userDb = &userDatabase;
    database->changeableDb = &changeableDatabase;
  }
}

bool completeDefinitions(Database& database) {
  if (database.definitions.size() >= database.types.size()) return true;
  // With 3 definitions and 5 types, definitions 3 and 4 are appended, each with as many entry
  // names as its type has entries, and false is returned.
  for (size_t t = database.definitions.size(); t < database.types.size(); ++t) {
    TypeDefinition& definition = database.definitions.emplace_back();
    definition.dataNames = DatabaseNameList(database.types[t].entryCount());
  }
  return false;
}
