/*
 * Writes the changeable database into a save section and reads such sections back.
 * SaveSectionReader gives readDatabaseTypeFrom the source calls it expects: each read is bounded,
 * and a short read sets `overrun` and yields zero or an empty text instead of reading past the
 * end. writeDatabaseSection emits a marker, a type count, then each type as format value -2, name
 * mode, field kinds, entry count and cells. readChangeableDatabase reads that layout into a new
 * list, replaces the database's types only when every type was read whole, then reloads the
 * ".project" definitions and widens each type to the game's field classes. SaveFlagScope keeps
 * databaseUsesSaveBuffer at 1 for the duration of a section read or write.
 */
#include "data/database_save.h"

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/text_encoding.h"
#include "data/data_file_buffer.h"
#include "data/database_access.h"
#include "core/embedded_blocks.h"
#include "data/database_files.h"
#include "data/database_records.h"

namespace {

// Low byte first, e.g. -2 becomes FE FF FF FF, the order readInt32 reassembles.
void appendInt32(std::vector<uint8_t>& out, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Clears the save flag on every way out of a section read or write.
struct SaveFlagScope {
  SaveFlagScope() { databaseUsesSaveBuffer = 1; }
  ~SaveFlagScope() { databaseUsesSaveBuffer = 0; }
  SaveFlagScope(const SaveFlagScope&) = delete;
  SaveFlagScope& operator=(const SaveFlagScope&) = delete;
};

// Fewest bytes of a type record: a field count of 0 and an entry count.
constexpr int64_t kMinSavedTypeBytes = 8;

}  // namespace

bool SaveSectionReader::expect(int64_t count, int64_t itemBytes) {
  // Dividing the remaining bytes avoids overflowing count * itemBytes; e.g. with 10 bytes left and
  // 4-byte items, 2 fit and 3 do not. A zero item size fits any count that is not negative.
  bool fits = count >= 0 && itemBytes >= 0 &&
              (itemBytes == 0 || count <= static_cast<int64_t>(remaining()) / itemBytes);
  if (!fits) overrun = true;
  return fits;
}

uint8_t SaveSectionReader::readByte() {
  // Position stays put on a short read, so later reads fail too.
  if (remaining() < 1) {
    overrun = true;
    return 0;
  }
  return bytes[position++];
}

int32_t SaveSectionReader::readInt32() {
  if (remaining() < 4) {
    overrun = true;
    return 0;
  }
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[position + static_cast<size_t>(i)]) << (8 * i);
  position += 4;
  return static_cast<int32_t>(value);
}

void SaveSectionReader::readInt32s(int32_t* values, size_t count) {
  // When not all values fit, the values are read one at a time: those that fit are read and the
  // rest become 0 with `overrun` set.
  if (count > remaining() / 4) {
    for (size_t i = 0; i < count; ++i) values[i] = readInt32();
    return;
  }
  decodeInt32s(bytes.data() + position, values, count);
  position += 4 * count;
}

std::string SaveSectionReader::readRawString() {
  // The length counts the trailing zero writeDatabaseEntry adds; the text is cut at its first
  // zero, but the whole length is stepped over.
  int32_t length = readInt32();
  // A negative or overlong length gives an empty text with `overrun` set.
  if (overrun || !expect(length, 1)) return {};
  const char* start = reinterpret_cast<const char*>(bytes.data() + position);
  const void* zero = std::memchr(start, 0, static_cast<size_t>(length));
  size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : static_cast<size_t>(length);
  position += static_cast<size_t>(length);
  return std::string(start, textLength);
}

std::string readDatabaseText(SaveSectionReader& in) {
  std::string text = in.readRawString();
  // Code-page texts are converted before older embedded blocks are upgraded.
  if (!in.utf8Strings && !text.empty()) text = codePageToUtf8KeepingBlocks(text, gameLocaleName());
  if (in.version < kSaveVersionCurrentBlocks) text = upgradeEmbeddedBlocks(text);
  return text;
}

void appendDatabaseText(SaveSectionReader& in, DatabaseTextStore& store) {
  // Only current UTF-8 saves store the bytes as they lie; the store cuts them at the stored zero
  // when read.
  if (!in.utf8Strings || in.version < kSaveVersionCurrentBlocks) {
    const std::string text = readDatabaseText(in);
    store.appendStored(text.data(), text.size());
    return;
  }
  const int32_t length = in.readInt32();
  if (in.overrun || !in.expect(length, 1)) {
    // A failed text still takes its cell, keeping every entry at the same number of texts.
    store.appendStored("", 0);
    return;
  }
  store.appendStored(reinterpret_cast<const char*>(in.bytes.data() + in.position), static_cast<size_t>(length));
  in.position += static_cast<size_t>(length);
}

void writeDatabaseEntry(std::vector<uint8_t>& out, const DatabaseType& type, size_t d) {
  for (int i = 0; i < type.numberCells(); ++i) appendInt32(out, type.number(d, static_cast<size_t>(i)));
  for (int i = 0; i < type.textCells(); ++i) {
    const std::string_view text = type.text(d, static_cast<size_t>(i));
    // Length is size + 1 so the reader finds the zero it cuts at.
    appendInt32(out, static_cast<int32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
}

void writeDatabaseType(std::vector<uint8_t>& out, DatabaseType& type) {
  // The type itself is marked -2, the lead readDatabaseTypeFrom takes as carrying a name mode.
  type.formatValue = -2;
  appendInt32(out, -2);
  appendInt32(out, type.dataNameMode);
  appendInt32(out, static_cast<int32_t>(type.fieldKinds.size()));
  for (int32_t kind : type.fieldKinds) appendInt32(out, kind);
  // Every entry holds the cells its kinds name, as a reader expects.
  type.reshape(type.numberCount(), type.textCount());
  appendInt32(out, static_cast<int32_t>(type.entryCount()));
  for (size_t d = 0; d < type.entryCount(); ++d) writeDatabaseEntry(out, type, d);
}

void writeDatabaseSection(std::vector<uint8_t>& out, Database& database) {
  SaveFlagScope flag;
  out.push_back(kDatabaseSectionMarker);
  appendInt32(out, static_cast<int32_t>(database.types.size()));
  for (DatabaseType& type : database.types) writeDatabaseType(out, type);
}

bool readDatabaseType(SaveSectionReader& in, DatabaseType& type) {
  return readDatabaseTypeFrom(in, type) == DatabaseRecordError::none;
}

// Kinds are rebuilt from `classes`: class 1 takes the next number kind, class 2 the next text
// kind, and any other class leaves the field's kind as it was (0 for new fields). For example,
// classes {1, 2, 1} give kFirstNumberKind, kFirstTextKind, kFirstNumberKind + 1.
void extendDatabaseTypeFields(Database& database, int t, const int32_t* classes, int count,
                              const std::vector<int32_t>& defaults) {
  if (t < 0 || t >= database.typeCount() || count < 0) return;
  count = std::min(count, kMaxDatabaseFields);
  DatabaseType& type = database.types[static_cast<size_t>(t)];
  const size_t old = type.fieldKinds.size();
  const size_t n = static_cast<size_t>(count);
  type.fieldKinds.resize(n, 0);
  if (TypeDefinition* definition = database.definitionOf(t)) {
    definition->fieldNames.resize(n);
    definition->fieldTextLists.resize(n);
    definition->fieldValueLists.resize(n);
    definition->fieldTexts.resize(n);
    definition->fieldDefaults.resize(n, 0);
  }
  int32_t nextNumber = kFirstNumberKind;
  int32_t nextText = kFirstTextKind;
  for (size_t i = 0; i < n; ++i) {
    if (classes[i] == 1) type.fieldKinds[i] = nextNumber++;
    if (classes[i] == 2) type.fieldKinds[i] = nextText++;
  }
  // A saved field whose class differs from the game's would leave a kind
  // without its cell; every entry keeps exactly the cells its kinds name,
  // the new number cells holding their fields' defaults.
  const int oldNumberCells = type.numberCells();
  type.reshape(nextNumber - kFirstNumberKind, nextText - kFirstTextKind);
  // Only fields added past the old count whose number cell did not exist before receive defaults;
  // a missing default becomes 0.
  for (size_t i = old; i < n; ++i) {
    const int cell = type.fieldKinds[i] - kFirstNumberKind;
    if (!isNumberKind(type.fieldKinds[i]) || cell < oldNumberCells) continue;
    const int32_t value = i < defaults.size() ? defaults[i] : 0;
    for (size_t d = 0; d < type.entryCount(); ++d) type.numbers(d)[cell] = value;
  }
}

bool readChangeableDatabase(SaveSectionReader& in, Database& database) {
  // Noted before any read, so even a refused section counts as a change.
  noteDatabaseChange();
  bool intact = true;
  int32_t count = 0;
  {
    SaveFlagScope flag;
    if (in.remaining() < 1) {
      in.overrun = true;
      return false;
    }
    in.readByte();  // the marker; its value is not tested
    if (in.remaining() < 4) {
      in.overrun = true;
      return false;
    }
    count = in.readInt32();
    // Read into a separate list: on any failure the database keeps its old types.
    std::vector<DatabaseType> types;
    // Each type needs at least 8 bytes, so a damaged count cannot size the list beyond what the
    // section holds.
    if (in.expect(count, kMinSavedTypeBytes)) {
      types.resize(static_cast<size_t>(count));
      for (DatabaseType& type : types) {
        if (!(intact = readDatabaseType(in, type))) break;
      }
    } else {
      intact = false;
    }
    if (!intact) return false;
    database.types = std::move(types);
  }

  // The ".project" is read as the game's own CDataBase.dat said, not as
  // whatever file was read last.
  const DatabaseFileFormat format = changeableFileFormat.known
                                        ? changeableFileFormat
                                        : DatabaseFileFormat{true, databaseDataVersion, dataFileBuffer.utf8};
  // Definitions are dropped and read again to match the types now in place.
  database.definitions.clear();
  loadDatabaseProject(database, kChangeableDatabaseStem, format.version, format.utf8, false);

  // An empty saved section is kept as is, without padding or widening.
  if (database.types.empty()) return true;
  const size_t definitionCount = database.definitions.size();
  // Definitions beyond the saved types get a blank type and definition, sized to one entry.
  for (size_t t = database.types.size(); t < definitionCount; ++t) {
    database.types.emplace_back();
    database.definitions.emplace_back();
    resizeDatabaseType(database, static_cast<int>(database.types.size()) - 1, 1);
  }
  for (size_t e = 0; e < definitionCount && e < changeableFieldClasses.size(); ++e) {
    const std::vector<int32_t>& template_ = changeableFieldClasses[e];
    if (database.types[e].fieldKinds.size() >= template_.size()) continue;
    int32_t classes[kMaxDatabaseFields] = {};
    const int n = static_cast<int>(std::min<size_t>(template_.size(), kMaxDatabaseFields));
    // Each template value reduced by kKindRange gives the field's class; only types with fewer
    // kinds than their template are widened.
    for (int i = 0; i < n; ++i) classes[i] = template_[static_cast<size_t>(i)] % kKindRange;
    static const std::vector<int32_t> kNoDefaults;
    extendDatabaseTypeFields(database, static_cast<int>(e), classes, n,
                             e < changeableFieldDefaults.size() ? changeableFieldDefaults[e] : kNoDefaults);
  }
  return true;
}
