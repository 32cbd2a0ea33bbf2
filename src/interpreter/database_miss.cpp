/*
 * Reads and then zeroes the shared databaseAccessFailed count; a count below 1 means no failure.
 */
#include "interpreter/database_miss.h"

#include "data/database_access.h"

bool takeDatabaseAccessFailure() {
  if (databaseAccessFailed < 1) return false;
  databaseAccessFailed = 0;
  return true;
}
