#pragma once
// The type and entry records, read alike from a database file and from a
// save file. A source gives readInt32, expect(count, itemBytes) (false, and
// its overrun flag set, when that many items cannot follow), an `overrun`
// flag, and readDatabaseText(source) for one stored text. A source may
// also give readInt32s(values, count), and appendDatabaseText(source,
// store) to put a text straight into a text store; both read exactly what
// the plain calls do.
//
// Every count is checked against the bytes left before anything is sized
// by it, so a damaged count cannot make a reader allocate without bound.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "data/data_file_buffer.h"
#include "data/data_file_pieces.h"
#include "data/database_model.h"

// A database file's text goes into the store as stored (the store cuts it
// at its first zero when read) unless it needs converting from the game's
// code page.
inline void appendDatabaseText(DataFileBuffer& in, DatabaseTextStore& store) {
  if (!in.utf8) {
    std::string text;
    in.readStringInto(text);
    store.appendStored(text.data(), text.size());
    return;
  }
  const int32_t length = in.readInt32();
  if (!in.expect(length, 1)) {
    in.position = in.size();
    store.appendStored("", 0);
    return;
  }
  store.appendStored(reinterpret_cast<const char*>(in.bytes.data() + in.position), static_cast<size_t>(length));
  in.position += static_cast<size_t>(length);
}

// Why a record was refused.
enum class DatabaseRecordError { none, truncated, badFieldCount, badFieldKinds, badEntryCount };

// Reads the cells of every entry of a type that startEntries has sized,
// one text after another.
template <class Source>
DatabaseRecordError readDatabaseEntriesOneByOne(Source& in, DatabaseType& type) {
  const size_t numberCount = static_cast<size_t>(type.numberCells());
  const size_t textCount = static_cast<size_t>(type.textCells());
  DatabaseTextStore& texts = type.textStore();
  texts.reserve(type.entryCount() * textCount, 0);
  int32_t* const block = type.makeNumberBlock();
  for (size_t e = 0; e < type.entryCount(); ++e) {
    if (!in.expect(static_cast<int64_t>(numberCount), 4)) break;
    int32_t* numbers = block + e * numberCount;
    if constexpr (requires(int32_t* values, size_t count) { in.readInt32s(values, count); })
      in.readInt32s(numbers, numberCount);
    else
      for (size_t i = 0; i < numberCount; ++i) numbers[i] = in.readInt32();
    for (size_t i = 0; i < textCount; ++i) {
      if constexpr (requires { appendDatabaseText(in, texts); }) {
        appendDatabaseText(in, texts);
      } else {
        const std::string text = readDatabaseText(in);
        texts.appendStored(text.data(), text.size());
      }
    }
    if (in.overrun) break;
  }
  if (!in.overrun) return DatabaseRecordError::none;
  // A refused type still holds a value for every cell.
  std::fill_n(block, type.entryCount() * numberCount, 0);
  texts.resize(type.entryCount() * textCount);
  return DatabaseRecordError::truncated;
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
DatabaseRecordError readDatabaseEntriesFrom(Source& in, DatabaseType& type, DataFileArrival* /*arriving*/ = nullptr) {
  return readDatabaseEntriesOneByOne(in, type);
}

// Whether readDatabaseEntriesFrom reads the entries where they lie, which
// alone can follow a file still coming in.
inline bool readsEntriesInPlace(const DataFileBuffer& in) {
  return in.utf8 && std::endian::native == std::endian::little;
}

// A database file of UTF-8 texts: the numbers and texts stay where they
// lie in the file's bytes, which the type only looks at
// (DatabaseType::viewNumbers, DatabaseTextStore::viewStored) until the
// caller hands them over with shareFileBytes or ownFileBytes; the type
// keeps where each entry's numbers begin, the store where its texts begin.
// An entry's numbers are stepped over by their known size with one bound
// check that also covers the first text's length; each text then needs
// one check for its bytes and the next length. With `arriving`, the bytes
// may still be coming in: a check that fails waits for more before it
// counts as the end of the file.
inline DatabaseRecordError readDatabaseEntriesFrom(DataFileBuffer& in, DatabaseType& type,
                                                   DataFileArrival* arriving = nullptr) {
  if (!readsEntriesInPlace(in)) return readDatabaseEntriesOneByOne(in, type);
  const size_t numberCount = static_cast<size_t>(type.numberCells());
  const size_t textCount = static_cast<size_t>(type.textCells());
  const size_t entries = type.entryCount();
  DatabaseTextStore& texts = type.textStore();
  const uint8_t* const base = in.bytes.data();
  const uint8_t* const first = base + in.position;
  // What has come in so far.
  const uint8_t* end = base + (arriving ? std::min(in.size(), arriving->waitFor(in.position)) : in.size());
  const uint8_t* p = first;
  // True when `need` bytes from `at` are in, waiting for them if they are
  // still coming.
  const auto reaches = [&](const uint8_t* at, size_t need) {
    if (arriving == nullptr) return false;
    end = base + std::min(in.size(), arriving->waitFor(static_cast<size_t>(at - base) + need));
    return static_cast<size_t>(end - at) >= need;
  };
  const size_t numberBytes = 4 * numberCount;
  // An entry's numbers and the length of its first text.
  const size_t leadBytes = numberBytes + (textCount > 0 ? 4 : 0);
  uint32_t* numberPlace = numberCount > 0 ? type.viewNumbers(first) : nullptr;
  uint32_t* record = textCount > 0 ? texts.appendRecords(entries, textCount) : nullptr;
  bool overrun = false;
  for (size_t e = 0; e < entries; ++e) {
    if (static_cast<size_t>(end - p) < leadBytes && !reaches(p, leadBytes)) {
      overrun = true;
      break;
    }
    if (numberPlace) *numberPlace++ = static_cast<uint32_t>(p - first);
    p += numberBytes;
    if (textCount == 0) continue;
    *record++ = static_cast<uint32_t>(p - first);
    // Four bytes of length at p are known to be there.
    for (size_t i = 0;;) {
      const auto length = static_cast<int32_t>(littleEndian32(p));
      p += 4;
      const size_t after = ++i < textCount ? 4 : 0;
      if (length < 0 || (static_cast<size_t>(end - p) < static_cast<size_t>(length) + after &&
                         !reaches(p, static_cast<size_t>(length) + after))) {
        overrun = true;
        break;
      }
      p += length;
      if (after == 0) break;
    }
    if (overrun) break;
  }
  if (overrun) {
    in.overrun = true;
    in.position = in.size();
    // A refused type still holds a value for every cell; the block's
    // memory may come from an earlier load, so it is cleared.
    std::fill_n(type.makeNumberBlock(), entries * numberCount, 0);
    // The rows read so far point into bytes the store never got.
    texts = DatabaseTextStore();
    texts.resize(entries * textCount);
    return DatabaseRecordError::truncated;
  }
  in.position = static_cast<size_t>(p - in.bytes.data());
  if (textCount > 0) texts.viewStored(reinterpret_cast<const char*>(first), static_cast<size_t>(p - first));
  return DatabaseRecordError::none;
}

// With an arena, the type's blocks come from it.
// With `arriving`, the entries may still be coming in (see
// readDatabaseEntriesFrom); the caller waits for the type's head.
template <class Source>
DatabaseRecordError readDatabaseTypeFrom(Source& in, DatabaseType& type, const std::shared_ptr<LoadArena>& arena = {},
                                         DataFileArrival* arriving = nullptr) {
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
  type.startEntries(numberCount, textCount, static_cast<size_t>(entryCount), arena);
  return readDatabaseEntriesFrom(in, type, arriving);
}

// The most bytes a type's head takes before its entries: a format value,
// a name mode, a field count, the fields' kinds and an entry count.
inline constexpr size_t kMostTypeHeadBytes = 4 * (3 + size_t{kMaxDatabaseFields} + 1);
