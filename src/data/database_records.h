#pragma once
// The type and entry records, read alike from a database file and from a
// save file. A source gives readInt32, expect(count, itemBytes) (false, and
// its overrun flag set, when that many items cannot follow), an `overrun`
// flag, and readDatabaseText(source) for one stored text. A source may
// also give readInt32s(values, count), and readDatabaseTextInto(source,
// text) to fill a text in place; both read exactly what the plain calls do.
//
// Every count is checked against the bytes left before anything is sized
// by it, so a damaged count cannot make a reader allocate without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/data_file_buffer.h"
#include "data/database_model.h"

// A database file's text: the bytes as the file's header says they are.
inline void readDatabaseTextInto(DataFileBuffer& in, std::string& text) { in.readStringInto(text); }

// Why a record was refused.
enum class DatabaseRecordError { none, truncated, badFieldCount, badFieldKinds, badEntryCount };

template <class Source>
DatabaseRecordError readDatabaseEntryFrom(Source& in, DatabaseEntry& entry, int numberCount, int textCount) {
  if (!in.expect(numberCount, 4)) return DatabaseRecordError::truncated;
  entry.numbers.resize(static_cast<size_t>(numberCount));
  if constexpr (requires(int32_t* values, size_t count) { in.readInt32s(values, count); })
    in.readInt32s(entry.numbers.data(), entry.numbers.size());
  else
    for (int32_t& number : entry.numbers) number = in.readInt32();
  entry.strings.resize(static_cast<size_t>(textCount));
  for (std::string& text : entry.strings) {
    if constexpr (requires { readDatabaseTextInto(in, text); })
      readDatabaseTextInto(in, text);
    else
      text = readDatabaseText(in);
    if (in.overrun) return DatabaseRecordError::truncated;
  }
  return in.overrun ? DatabaseRecordError::truncated : DatabaseRecordError::none;
}

// Each kind 1000 + i or 2000 + i must name a cell the entries hold.
inline bool fieldKindsAreConsistent(const DatabaseType& type, int numberCount, int textCount) {
  for (int32_t kind : type.fieldKinds) {
    if (isNumberKind(kind) && kind - kFirstNumberKind >= numberCount) return false;
    if (isTextKind(kind) && kind - kFirstTextKind >= textCount) return false;
  }
  return true;
}

template <class Source>
DatabaseRecordError readDatabaseTypeFrom(Source& in, DatabaseType& type) {
  int32_t lead = in.readInt32();
  int32_t fieldCount = lead;
  if (lead < 0) {
    if (lead <= -2) type.dataNameMode = in.readInt32();
    type.formatValue = lead;
    fieldCount = in.readInt32();
  }
  if (in.overrun) return DatabaseRecordError::truncated;
  if (fieldCount < 0 || fieldCount > kMaxDatabaseFields) return DatabaseRecordError::badFieldCount;
  if (!in.expect(fieldCount, 4)) return DatabaseRecordError::truncated;
  type.fieldKinds.resize(static_cast<size_t>(fieldCount));
  for (int32_t& kind : type.fieldKinds) kind = in.readInt32();
  const int numberCount = type.numberCount();
  const int textCount = type.textCount();
  if (!fieldKindsAreConsistent(type, numberCount, textCount)) return DatabaseRecordError::badFieldKinds;

  int32_t entryCount = in.readInt32();
  if (in.overrun) return DatabaseRecordError::truncated;
  const int64_t entryBytes = 4 * int64_t{numberCount + textCount};
  if (entryCount < 0 || (entryBytes == 0 && entryCount > kMaxCellessEntries))
    return DatabaseRecordError::badEntryCount;
  if (!in.expect(entryCount, entryBytes)) return DatabaseRecordError::truncated;
  // Each entry is made at its final size, so reading it allocates nothing
  // more than its two lists.
  type.entries.clear();
  type.entries.reserve(static_cast<size_t>(entryCount));
  for (int32_t e = 0; e < entryCount; ++e) {
    DatabaseEntry& entry = type.entries.emplace_back(DatabaseEntry{
        std::vector<int32_t>(static_cast<size_t>(numberCount)), std::vector<std::string>(static_cast<size_t>(textCount))});
    DatabaseRecordError error = readDatabaseEntryFrom(in, entry, numberCount, textCount);
    if (error != DatabaseRecordError::none) return error;
  }
  return DatabaseRecordError::none;
}
