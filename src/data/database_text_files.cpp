/*
 * Writes a database type's entries as comma-separated text and reads such text back into entries.
 * buildDatabaseCsv makes a header row of field names and one row per entry, and
 * writeDatabaseTextFile saves that text below the game folder. parseDatabaseCsv skips the header
 * line, then feeds each byte to a small state machine held in CsvReader, which stores every
 * finished field by its column's class. readDatabaseTextFile loads a file, parses it and reports a
 * missing file or a damaged embedded block.
 */
#include "data/database_text_files.h"

#include <climits>
#include <span>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/long_work.h"
#include "core/path_helpers.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/data_file_buffer.h"
#include "data/database_access.h"
#include "data/database_names.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/files.h"

namespace {

// The number at the start of a field, read as the C library's atoi does
// (leading blanks, a sign, digits up to the first other byte); values past
// the 32-bit range are clamped instead of being undefined.
int32_t fieldLeadingNumber(const std::string& field) {
  // Example: " -12x" skips the blank, takes the sign and the digits 1 and 2, stops at 'x' and
  // gives -12.
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Stopping just past INT32_MAX + 1 keeps the int64 from overflowing on a long run of digits
    // while still letting "-2147483648" reach INT32_MIN exactly; anything larger is clamped below.
    if (value > int64_t{INT32_MAX} + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Parse state of one CSV text. state_ is -1 before the header line ends, 0 at the start of a
// field, 1 inside quotes, 2 in an unquoted field and 3 after a closing quote.
class CsvReader {
 public:
  CsvReader(Database& database, int type, int first, bool store, bool utf8)
      : database_(database), type_(type), dataIndex_(first), store_(store), utf8_(utf8) {
    // A type that does not exist leaves classes_ empty, so no column is stored and only rows are
    // counted.
    if (type >= 0 && type < database.typeCount()) {
      for (int32_t kind : database.types[static_cast<size_t>(type)].fieldKinds) classes_.push_back(kind / kKindRange);
    }
  }

  void storeField() {
    if (!store_) return;
    // Columns past the type's fields, and fields of a class other than 1 or 2, are dropped; field_
    // is cleared in every case.
    if (column_ < static_cast<int>(classes_.size())) {
      int32_t fieldClass = classes_[static_cast<size_t>(column_)];
      if (fieldClass == 1) setDatabaseInt(database_, type_, dataIndex_, column_, fieldLeadingNumber(field_));
      if (fieldClass == 2)
        setDatabaseString(database_, type_, dataIndex_, column_,
                          utf8_ || field_.empty() ? field_ : codePageToUtf8(field_, nullptr, gameLocaleName()));
    }
    field_.clear();
  }

  // True when the row limit is reached.
  bool endRow(int maxRows) {
    // When the limit is reached, dataIndex_ and completed_ have already moved on, and the column
    // and state are left as they were. A maxRows of 0 or less is never equalled after the
    // increment, so it sets no limit.
    ++dataIndex_;
    ++completed_;
    if (completed_ == maxRows) return true;
    column_ = 0;
    state_ = 0;
    field_.clear();
    return false;
  }

  Database& database_;
  int type_;
  int dataIndex_;
  bool store_;
  bool utf8_;
  std::vector<int32_t> classes_;
  std::string field_;
  int state_ = -1;
  int column_ = 0;
  int completed_ = 0;
};

}  // namespace

bool buildDatabaseCsv(const Database& database, std::string& out, int t, int first, int count) {
  if (t < 0 || t >= database.typeCount()) return false;
  const DatabaseType& type = database.types[static_cast<size_t>(t)];
  const TypeDefinition* definition = database.definitionOf(t);
  const int fieldCount = static_cast<int>(type.fieldKinds.size());
  out += kUtf8ByteOrderMark;
  for (int i = 0; i < fieldCount; ++i) {
    out += '"';
    if (definition && static_cast<size_t>(i) < definition->fieldNames.size())
      out += definition->fieldNames[static_cast<size_t>(i)];
    out += "\",";
  }
  out += "\r\n";
  // Counted in 64 bits so that first + count cannot overflow int.
  for (int64_t d = first; d < int64_t{first} + count; ++d) {
    const int data = static_cast<int>(d);
    for (int i = 0; i < fieldCount; ++i) {
      int32_t fieldClass = type.fieldKinds[static_cast<size_t>(i)] / kKindRange;
      if (fieldClass == 1) {
        out += intToText(getDatabaseInt(database, t, data, i));
        out += ',';
      } else if (fieldClass == 2) {
        // Quotes inside a text are doubled, so that reading the file back
        // gives the text as it was.
        out += '"';
        for (char c : getDatabaseString(database, t, data, i)) {
          out += c;
          if (c == '"') out += '"';
        }
        out += "\",";
      } else {
        // A field without a cell keeps its column (empty), so that the
        // columns of the file still match the fields when it is read back.
        out += ',';
      }
    }
    out += "\r\n";
  }
  return true;
}

bool writeDatabaseTextFile(const Database& database, const std::string& path, int t, int first, int count) {
  if (path.empty() || !isSafeGamePath(path, 1)) return false;
  std::string text;
  if (!buildDatabaseCsv(database, text, t, first, count)) return false;
  return kitWriteFileSafely(exeFolder + path,
                            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int32_t parseDatabaseCsv(Database& database, const std::string& fullText, int t, int first, int maxRows, bool store,
                         CsvParseError* error) {
  if (store) noteDatabaseChange();
  if (error) *error = CsvParseError::none;
  // The view ends at the first zero byte, so anything after it is never parsed.
  const std::string_view text(fullText.c_str());
  size_t i = 0;
  bool utf8 = false;
  // Without a byte-order mark, the whole text is taken as UTF-8 only when it is valid UTF-8;
  // otherwise texts are converted from the game's code page in storeField.
  if (text.size() >= 3 && text.substr(0, 3) == kUtf8ByteOrderMark) {
    utf8 = true;
    i = 3;
  } else {
    utf8 = isValidUtf8(text.data());
  }
  CsvReader reader(database, t, first, store, utf8);

  // Skips the header line. state_ becomes 0 only when its newline is found, so a text without one
  // never enters the main loop.
  while (i < text.size()) {
    if (text[i++] == '\n') {
      reader.state_ = 0;
      break;
    }
  }

  // A file of many megabytes looks for a close between pieces of it.
  size_t nextLook = i + kLongWorkPieceBytes;
  while (i < text.size()) {
    if (i >= nextLook) {
      if (longWorkMustStop()) return reader.completed_;
      nextLook = i + kLongWorkPieceBytes;
    }
    const char c = text[i];
    if (c == '\x01') {
      // An embedded block: 0x01, a length byte L, L - 1 more bytes.
      const int length = i + 1 < text.size() ? static_cast<int8_t>(text[i + 1]) : 1;
      // A length byte of 0, or of 0x80 or more (negative as int8_t), would not move i forward.
      if (length < 1) {
        if (error) *error = CsvParseError::badEmbeddedBlock;
        return reader.completed_;
      }
      const size_t end = std::min(text.size(), i + static_cast<size_t>(length) + 1);
      if (store) {
        // The block is copied whole into the field, starting an unquoted field if needed; after a
        // closing quote it is dropped.
        if (reader.state_ == 0) reader.state_ = 2;
        if (reader.state_ == 1 || reader.state_ == 2) reader.field_.append(text.substr(i, end - i));
      }
      i = end;
      continue;
    }
    ++i;
    switch (c) {
      // Every carriage return is skipped, even inside quotes; a line break inside quotes is stored
      // as "\r\n".
      case '\r': break;
      case '\n':
        if (reader.state_ == 1) {
          if (store) reader.field_ += "\r\n";
          break;
        }
        // A field closed by a quote was already stored. In state 0, right after a comma, nothing
        // is stored, so the trailing comma of each row leaves no empty cell.
        if (reader.state_ == 2) reader.storeField();
        if (reader.endRow(maxRows)) return reader.completed_;
        break;
      case '"':
        if (reader.state_ == 0) {
          reader.state_ = 1;
        } else if (reader.state_ == 1) {
          if (i < text.size() && text[i] == '"') {
            if (store) reader.field_ += '"';
            ++i;
          } else {
            reader.storeField();
            reader.state_ = 3;
          }
        }
        break;
      case ',':
        if (reader.state_ == 1) {
          if (store) reader.field_ += ',';
          break;
        }
        // In state 0 an empty field is stored (0 or empty text); state 3 was stored at its closing
        // quote.
        if (reader.state_ == 0 || reader.state_ == 2) reader.storeField();
        ++reader.column_;
        reader.state_ = 0;
        break;
      default:
        // When not storing, an unquoted field never leaves state 0, since its bytes are not kept.
        if (!store || reader.state_ == 3) break;
        if (reader.state_ == 0) reader.state_ = 2;
        reader.field_ += c;
        break;
    }
  }
  // Example: first = 5 and two rows each ended by a newline give dataIndex_ 7 and rows 3, and the
  // empty third row (state 0, column 0) brings it back to 2. A last row without a newline is
  // counted.
  int32_t rows = reader.dataIndex_ - first + 1;
  if (reader.state_ == 0 && reader.column_ == 0) --rows;
  return rows;
}

int32_t readDatabaseTextFile(Database& database, const std::string& path, int t, int first, int maxRows, bool store) {
  DataFileBuffer buffer;
  if (path.empty() || !isSafeGamePath(path, 1) || !loadDataFile(exeFolder + path, buffer)) {
    reportError(true, translateUtf8(u"読み込みエラー"),
                formatMessage(translateUtf8(u"データファイル %s がありません"), path), databaseProcessingLocation());
    return 0;
  }
  std::string text(buffer.bytes.begin(), buffer.bytes.end());
  // The file's bytes are released once copied, so they are not held twice during the parse.
  buffer.release();
  CsvParseError error = CsvParseError::none;
  int32_t rows = parseDatabaseCsv(database, text, t, first, maxRows, store, &error);
  // Rows read before the damaged block are still returned.
  if (error == CsvParseError::badEmbeddedBlock) {
    reportError(true,
                formatMessage(translateUtf8(u"データファイル %s の埋め込みブロックの長さが不正です"),
                              path),
                databaseProcessingLocation(), "");
  }
  return rows;
}
