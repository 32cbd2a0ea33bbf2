#pragma once
// The Changeable Database's section of a save file: marker byte 111, the
// type count, then the type records as in the ".dat" file (texts with an
// int32 length).
//
// The save file owner hands its bytes in and takes the position and the
// overrun flag back, so these work on any save buffer.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/database_model.h"

inline constexpr uint8_t kDatabaseSectionMarker = 111;
// Save files older than this store embedded blocks in the old two-byte form.
inline constexpr int kSaveVersionCurrentBlocks = 125;

// Reads a save file's bytes with bounds. The version and the text encoding
// are those of the save being read.
struct SaveSectionReader {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  bool overrun = false;
  int version = 0;           // save-format version of the file
  bool utf8Strings = true;   // the file stores texts in UTF-8

  size_t remaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
  bool expect(int64_t count, int64_t itemBytes);
  uint8_t readByte();
  int32_t readInt32();
  // `count` readInt32 calls in one.
  void readInt32s(int32_t* values, size_t count);
  // An int32 length counting the terminating zero, then the bytes; the text
  // ends at the first zero.
  std::string readRawString();
};

// A text of the section: converted from the game's code page (keeping
// embedded blocks) unless the save is UTF-8, then upgraded to the current
// block form for saves older than version 125.
std::string readDatabaseText(SaveSectionReader& in);
// readDatabaseText into a text store: a text that needs no conversion goes
// in as stored (the store cuts it at its first zero, as the read does).
void appendDatabaseText(SaveSectionReader& in, DatabaseTextStore& store);

// Appends the records; `formatValue` becomes -2, and a type whose kinds
// name more cells than its entries hold is reshaped in memory as in the
// file.
void writeDatabaseEntry(std::vector<uint8_t>& out, const DatabaseType& type, size_t d);
void writeDatabaseType(std::vector<uint8_t>& out, DatabaseType& type);
// The whole section: marker, type count, types.
void writeDatabaseSection(std::vector<uint8_t>& out, Database& database);

// Record readers; false when the save ends early (the reader's overrun is
// then set) or the record is damaged.
bool readDatabaseType(SaveSectionReader& in, DatabaseType& type);

// Reads the section into `database` and completes it from the game's
// Changeable Database ".project" (read in the layout and encoding of the
// game's own CDataBase.dat) and the Changeable template. False when the
// section's head is missing (overrun set) or a type record is damaged.
bool readChangeableDatabase(SaveSectionReader& in, Database& database);

// Gives type `type` `count` fields of the given classes (1 number, 2 text;
// at most 100), renumbers its kinds in field order and gives every entry
// the new cells (numbers from `defaults`, texts empty).
void extendDatabaseTypeFields(Database& database, int type, const int32_t* classes, int count,
                              const std::vector<int32_t>& defaults);
