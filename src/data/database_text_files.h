#pragma once
// Database types as comma-separated text: one row per data entry, a header
// row of field names, every cell followed by a comma, texts in double
// quotes (a quote inside doubled), UTF-8 with a byte-order mark. The reader also takes quoted fields with doubled
// quotes, line breaks inside quotes and texts in the game's code page.
//
// Paths are relative to the game folder and must stay inside it.

#include <cstdint>
#include <string>

#include "data/database_model.h"

// Appends the CSV text of entries first ... first + count - 1 of `type`.
// Entries that do not exist give the reports and fallback values of the
// cell reads. False, nothing appended, when the type does not exist.
bool buildDatabaseCsv(const Database& database, std::string& out, int type, int first, int count);

// Writes that text to the file at `path` (below the game folder; its
// folders must exist). False, without a report, when the type does not
// exist, the path leaves the game folder or the file cannot be written.
bool writeDatabaseTextFile(const Database& database, const std::string& path, int type, int first, int count);

// Why a parse stopped early.
enum class CsvParseError { none, badEmbeddedBlock };

// Reads at most `maxRows` data rows of `text` (cut at its first zero) into
// entries first, first + 1, ... of `type` when `store` is set, and gives
// the number of rows the text supplies. Only entries that exist are
// written; the caller grows the type first. An embedded block whose length
// would not move forward stops the parse (`error` says so).
int32_t parseDatabaseCsv(Database& database, const std::string& text, int type, int first, int maxRows, bool store,
                         CsvParseError* error = nullptr);

// Reads the file at `path` through the file layer and parses it. A file
// that cannot be opened, or a path outside the game folder, is reported
// and gives 0; a damaged file is reported and gives the rows read before
// the damage.
int32_t readDatabaseTextFile(Database& database, const std::string& path, int type, int first, int maxRows,
                             bool store);
