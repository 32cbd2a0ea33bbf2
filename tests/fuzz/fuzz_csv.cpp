/*
 * Parses the fuzz bytes as database CSV text into a copy of a seed database built on the first
 * call, so every input starts from the same entries.
 */
#include "builder/fuzz_seeds.h"
#include "data/database_text_files.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"

bool fuzzCsv(const uint8_t* data, size_t size) {
  static const Database fresh = makeFuzzDatabase();
  FuzzGame game;
  Database database = fresh;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CsvParseError error = CsvParseError::none;
  // Counting first, then storing into the entries that exist.
  const int32_t rows = parseDatabaseCsv(database, text, 0, 0, 1000, false, &error);
  parseDatabaseCsv(database, text, 0, 1, 1000, true, &error);
  // Success means the counting pass found at least one row.
  return rows > 0;
}
